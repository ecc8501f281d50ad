#pragma once

#include "FormatItem.h"
#include "tagEncodeParamEx.h"

#include <QString>

#include <functional>

// The encoding-settings sheet as the parameters manager drives it: the widget layer implements it
// (a window-modal dialog), tests use a scripted one.
class EncSettingSheet
{
public:
    // What runModal() returns when the user confirmed the settings.
    static constexpr int kConfirmCode = -1000;

    // Asked before the sheet ends by storing a custom format: whether that name may be used for the
    // format being edited. Without it the sheet cannot store a custom format.
    using NameCheck = std::function<bool(const QString &title, const FormatItemPtr &format)>;

    virtual ~EncSettingSheet() = default;

    virtual void setNameCheck(NameCheck check) { Q_UNUSED(check); }

    // Whether the sheet makes a new custom format from a template ("Create Custom") rather than edits the
    // settings of the format given (a format's modify button); said before setFormatItem.
    virtual void setCreating(bool creating) { Q_UNUSED(creating); }
    // The format whose settings are edited and the record to start from (copied by the sheet).
    virtual void setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param) = 0;
    // Shows the sheet until the user closes it; kConfirmCode when confirmed.
    virtual int runModal() = 0;
    // True when the user ended the sheet by storing the settings as a custom format ("Create" or
    // "Save"), so that a custom format is to be made of them under title().
    virtual bool hasCustomInput() const = 0;
    // The name the user gave the custom format.
    virtual QString title() const = 0;
    // The edited record.
    virtual const tagEncodeParamEx &encodeParam() const = 0;
};
