/*
 * Fits the thumbnail center to the capture interface of the queue. A request hands the center the
 * current Target; when the center calls it back, the Target picks the picture and passes its path
 * to the report handler.
 */
#include "ThumbnailCenterCapture.h"

#include "ThumbnailCenter.h"
#include "ThumbnailTarget.h"

class ThumbnailCenterCapture::Target : public ThumbnailTarget
{
public:
    explicit Target(ThumbnailCenterCapture &owner)
        : m_owner(owner)
    {
    }

    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override
    {
        const QString picture = m_owner.center().pickThumbnailWithMediaPath(mediaPath, thumbnailTime, programID);
        // Must stay the last step: the report can lead back to stop(), which destroys this Target
        // while it is still running.
        if (m_owner.m_report)
            m_owner.m_report(picture, mediaPath);
    }

private:
    ThumbnailCenterCapture &m_owner;
};

ThumbnailCenterCapture::ThumbnailCenterCapture(ThumbnailCenter *center, QSize size)
    : m_center(center)
    , m_size(size)
    , m_target(std::make_unique<Target>(*this))
{
}

// Defined here because the unique_ptr can only delete Target where the class is complete.
ThumbnailCenterCapture::~ThumbnailCenterCapture() = default;

void ThumbnailCenterCapture::setReportHandler(Report report)
{
    m_report = std::move(report);
}

void ThumbnailCenterCapture::establishConnection()
{
    // The center lives in process and is always ready.
}

void ThumbnailCenterCapture::captureThumbnail(const QString &videoPath)
{
    center().thumbnailWithMediaPath(videoPath, m_target.get(), m_size);
}

void ThumbnailCenterCapture::stop()
{
    m_target = std::make_unique<Target>(*this);
}

ThumbnailCenter &ThumbnailCenterCapture::center() const
{
    return m_center ? *m_center : ThumbnailCenter::defaultThumbnailCenter();
}
