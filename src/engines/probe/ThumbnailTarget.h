#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

// What a thumbnail request answers, on the main thread, once the picture is made or could not be:
// first onGetThumbnail (null image when none could be made), then onThumbnailEnd. Both have empty
// defaults. The reported time and program are the ones of the request (-1 for the defaults), the keys
// pickThumbnailWithMediaPath takes.
//
// Lifetime: the thumbnail center does not own its targets; a target destroyed before its answer is
// simply not called.
class ThumbnailTarget
{
public:
    ThumbnailTarget() = default;
    ThumbnailTarget(const ThumbnailTarget &) { }
    ThumbnailTarget &operator=(const ThumbnailTarget &) { return *this; }
    virtual ~ThumbnailTarget() = default;

    virtual void onGetThumbnail(const QImage & /*image*/, const QString & /*mediaPath*/, const QSize & /*picSize*/) { }
    virtual void onThumbnailEnd(const QString & /*mediaPath*/, double /*thumbnailTime*/, int /*programID*/) { }
    // A target that logs the files without a picture itself (one line for a whole import) answers true;
    // the center then does not log them one by one. Asked when the request is made.
    virtual bool reportsMissingPictures() const { return false; }

    std::weak_ptr<const void> lifetimeToken() const { return m_alive; }

private:
    std::shared_ptr<const void> m_alive = std::make_shared<int>(0);
};
