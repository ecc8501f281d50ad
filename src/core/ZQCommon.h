#pragma once

#include "SleepInhibitor.h"

#include <memory>

// Keeps the display awake during playback. One shared instance; main thread only.
class ZQCommon
{
public:
    ZQCommon();
    ~ZQCommon();
    ZQCommon(const ZQCommon &) = delete;
    ZQCommon &operator=(const ZQCommon &) = delete;

    static ZQCommon &share();

    // false: asks the power manager to keep the system awake ("Player is in playback."), once
    // however often it is called; true: lets the system sleep again.
    void enablePowerSave(bool enable);
    bool isKeepingAwake() const { return m_inhibitor != nullptr; }

private:
    std::unique_ptr<SleepInhibitor> m_inhibitor;
};
