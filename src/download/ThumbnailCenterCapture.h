#pragma once

#include "ThumbnailCapture.h"

#include <QSize>

#include <memory>

class ThumbnailCenter;

// Thumbnails of the thumbnail queue made by the probe engine's shared thumbnail center (frames
// decoded in process, on the center's own thread). The pictures are PNG files in the center's private
// folder; a receiver that keeps one copies it.
class ThumbnailCenterCapture : public ThumbnailCapture
{
public:
    // center: null for the shared one, looked up at each capture.
    explicit ThumbnailCenterCapture(ThumbnailCenter *center = nullptr, QSize size = QSize(240, 135));
    ~ThumbnailCenterCapture() override;

    void setReportHandler(Report report) override;
    void establishConnection() override;
    void captureThumbnail(const QString &videoPath) override;
    void stop() override;

private:
    class Target;
    ThumbnailCenter &center() const;

    ThumbnailCenter *m_center;
    QSize m_size;
    Report m_report;
    // Replaced on stop: the center does not answer a target that no longer exists.
    std::unique_ptr<Target> m_target;
};
