#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>

class FlyingThumbnail;

// A transparent window over part of the screen in which thumbnails fly from one place to another
// (from a file browser to the list they were added to, say). The first flight shows the window; when
// a flight ends the window closes itself and is deleted, so make it with new and let it go.
// Rectangles are in the window's own coordinates. It takes no clicks.
class TransAnimationWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TransAnimationWindow(const QRect &screenArea);

    // One flight per request: "thumbnail" (QImage), "fromRect" and "toRect" (QRectF or QRect; a
    // missing one is the empty rectangle at the origin).
    void animateImages(const QList<QVariantMap> &requests);
    void animateImage(const QImage &image, const QRectF &from, const QRectF &to);

    const QList<FlyingThumbnail *> &flights() const { return m_flights; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animationDidStop();

    QList<FlyingThumbnail *> m_flights;
    bool m_closing = false;
};
