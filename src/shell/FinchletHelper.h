#pragma once

#include <QString>

// The bridge to the in-house analytics SDK library. That library does not exist on Linux and
// nothing calls the bridge, so no library is loaded: sharedInstance() logs once that the SDK is not
// there and answers null, exactly as a missing library would leave the bridge.
class FinchletHelper
{
public:
    FinchletHelper(const FinchletHelper &) = delete;
    FinchletHelper &operator=(const FinchletHelper &) = delete;

    // Always null on this system.
    static FinchletHelper *sharedInstance();

private:
    FinchletHelper() = default;
};
