#pragma once

#include <QString>

#include <optional>

class MediaItemViewCtr;

// What a conversion row asks of its owner, the conversion list. Every message is optional: the
// defaults do nothing, and the questions answer std::nullopt ("the owner does not answer"), in which
// case the row goes on as if nobody were listening.
class MediaItemViewCtrDelegate
{
public:
    virtual ~MediaItemViewCtrDelegate() = default;

    // Buttons of the row.
    virtual void mediaItemStartConverter(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemwillPause(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemwillResume(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemwillCancel(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemWillDelete(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemwillPlay(MediaItemViewCtr &row) { (void)row; }
    // 0 trim, 1 crop, 2 effect, 3 subtitle.
    virtual void mediaItemwillEditType(MediaItemViewCtr &row, int type)
    {
        (void)row;
        (void)type;
    }
    virtual void mediaItemWillChangeFormat(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemWillSearchMetaDataInfo(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemWillCompress(MediaItemViewCtr &row) { (void)row; }

    // The row's output changed (format parameters, tracks, VR mode, merge on): a finished row may
    // become ready again.
    virtual void mediaItemWillResetWhenFinish(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemDidChangeSubtitle(MediaItemViewCtr &row) { (void)row; }
    virtual void mediaItemTrackDidChange(MediaItemViewCtr &row) { (void)row; }

    // Title editing: whether it may end now, and whether the owner accepts the new title.
    virtual std::optional<bool> mediaitemShouldChange(MediaItemViewCtr &row)
    {
        (void)row;
        return std::nullopt;
    }
    virtual std::optional<bool> mediaitemDidChangeDisplayName(MediaItemViewCtr &row, const QString &title)
    {
        (void)row;
        (void)title;
        return std::nullopt;
    }
    // A title no other row uses.
    virtual std::optional<QString> getUnUsedName(const QString &title)
    {
        (void)title;
        return std::nullopt;
    }
    virtual std::optional<QString> getUnUsedTitleForMediaItemViewCtr(const QString &title, const MediaItemViewCtr &row)
    {
        (void)title;
        (void)row;
        return std::nullopt;
    }
};
