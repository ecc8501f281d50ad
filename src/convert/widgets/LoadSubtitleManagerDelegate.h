#pragma once

// Told by a LoadSubtitleManager after each change of its item's subtitle choice.
class LoadSubtitleManagerDelegate
{
public:
    virtual ~LoadSubtitleManagerDelegate() = default;
    virtual void loadSubTitleDidChange() { }
};
