#pragma once

#include "IM_MediaItem.h"

#include <QImage>
#include <QRectF>
#include <QWidget>

// The cover panel of the preview for items whose output has no video: the cover with its reflection
// and, beside it, the output name and the kept duration. Nothing is drawn unless the panel is to be
// shown and has an item whose output drops the video (or that has none), and a cover.
class MusicCoverImageView : public QWidget
{
    Q_OBJECT
public:
    explicit MusicCoverImageView(QWidget *parent = nullptr);

    // What the player's cover view holds: whether to show, and the item.
    void setShouldDisplay(bool display);
    void setMediaItem(const IM_MediaItemPtr &item);
    // Whether the item's encoding parameters drop the video (their VideoDisable field).
    void setOutputVideoDisabled(bool disabled);
    QImage musicCoverImg() const { return cover_; }
    void setMusicCoverImg(const QImage &image) { cover_ = image; }
    // The area last covered by cover, reflection and text.
    QRectF regionRect() const { return regionRect_; }
    // The two text lines ("Name: ..." and "Duration: ...").
    QString nameLine() const;
    QString durationLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool shouldDisplay_ = false;
    IM_MediaItemPtr item_;
    bool videoDisabled_ = false;
    QImage cover_;
    QRectF regionRect_;
};
