#pragma once

struct tagEncodeParamEx;

// The owner of the format picker (the convert page, the downloader page): it makes itself the
// picker's delegate before each show. Not owned by the picker; an owner that goes away first calls
// FormatSelector::forgetDelegate.
class FormatSelectorDelegate
{
public:
    virtual ~FormatSelectorDelegate() = default;
    // The user chose a format.
    virtual void formatSelectorDidSelectItem(int formatID) { (void)formatID; }
    // The user changed a format's parameters in the settings sheet and confirmed them without making
    // a new format: the format is chosen with those parameters instead of its defaults. An owner that
    // keeps no parameters of its own takes it as a choice of the format.
    virtual void formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param)
    {
        (void)param;
        formatSelectorDidSelectItem(formatID);
    }
    // Before the picker fades out, and after its window closed.
    virtual void formatSelectorWillDismiss() { }
    virtual void formatSelectorDidClose() { }
};
