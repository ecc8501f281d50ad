#pragma once

#include <QString>

#include <optional>

// The owner of a DVD load offer (the main window controller). Every method has a default.
class AutoLoadDVDCtrDelegate
{
public:
    virtual ~AutoLoadDVDCtrDelegate() = default;
    // Whether a DVD may be offered for that module now; nullopt (the default) lets the offer go on.
    virtual std::optional<bool> shouldLoadDvd(int /*module*/) { return std::nullopt; }
    // The user accepted loading the DVD at path into the module.
    virtual void dvdAutoLoadDVDCtrAutoLoadDVDpath(const QString & /*path*/, int /*module*/) { }
    // A DVD left its drive.
    virtual void dvdAutoLoadDVDCtrDidDetectDVDQuit(const QString & /*path*/) { }
};
