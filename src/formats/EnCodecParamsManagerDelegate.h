#pragma once

#include "EncFormatMgr.h"
#include "FormatItem.h"

#include <QString>

#include <optional>

// What the owner of an EnCodecParamsManager (the format picker) hears from it. Every method has a
// default that does nothing; the two FourCC questions answer "no forced codec" by default.
class EnCodecParamsManagerDelegate
{
public:
    virtual ~EnCodecParamsManagerDelegate() = default;

    // Around the settings sheet of a custom format (the picker keeps itself open in between).
    virtual void beginAddCustomFormat() { }
    virtual void endAddCustomFormat() { }
    // Codecs forced on the parameters being edited (FourCC texts); nothing for none.
    virtual std::optional<QString> defaultVideoFourCC() { return std::nullopt; }
    virtual std::optional<QString> defaultAudeoFourCC() { return std::nullopt; }
    virtual void changedCurrentForamt(const FormatItemPtr &format) { Q_UNUSED(format); }
    virtual void changedCurrentParam(const FormatItemPtr &format) { Q_UNUSED(format); }
    // A delegate that takes the new custom format's ID answers true here; only then is the format
    // also made the most recently used one.
    virtual bool implementsAddCustomFormatSuccessed() const { return false; }
    virtual void addCustomFormatSuccessed(int newFormatID) { Q_UNUSED(newFormatID); }
    virtual void addCustomFormatFailed(const EncFormatError &error) { Q_UNUSED(error); }
};
