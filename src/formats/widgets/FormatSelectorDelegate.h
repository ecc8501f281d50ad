#pragma once

// The owner of the format picker (the convert page, the downloader page): it makes itself the
// picker's delegate before each show. Not owned by the picker; an owner that goes away first calls
// FormatSelector::forgetDelegate.
class FormatSelectorDelegate
{
public:
    virtual ~FormatSelectorDelegate() = default;
    // The user chose a format.
    virtual void formatSelectorDidSelectItem(int formatID) { (void)formatID; }
    // Before the picker fades out, and after its window closed.
    virtual void formatSelectorWillDismiss() { }
    virtual void formatSelectorDidClose() { }
};
