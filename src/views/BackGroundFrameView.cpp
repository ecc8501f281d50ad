/*
 * Paints a stretchable background by giving the point sizes of its three images to
 * threeImagePieces and drawing the pieces that come back. The setters only store an image and
 * request a repaint, so they can be called in any order; clearing one of the images stops the
 * drawing again.
 */
#include "BackGroundFrameView.h"

#include "BackgroundGeometry.h"
#include "ViewDrawing.h"

#include <QPainter>

using namespace BackgroundGeometry;

BackGroundFrameView::BackGroundFrameView(QWidget *parent)
    : QWidget(parent)
{
}

void BackGroundFrameView::setLeftImage(const QImage &image)
{
    left_ = image;
    update();
}

void BackGroundFrameView::setRightImage(const QImage &image)
{
    right_ = image;
    update();
}

void BackGroundFrameView::setMiddleImage(const QImage &image)
{
    middle_ = image;
    update();
}

void BackGroundFrameView::paintEvent(QPaintEvent *event)
{
    if (!left_.isNull() && !right_.isNull() && !middle_.isNull()) {
        QPainter p(this);
        // The order matters: piece.image indexes this array, with 0 for left, 1 for right and 2
        // for middle.
        const QImage *images[] = {&left_, &right_, &middle_};
        const QList<Piece> pieces = threeImagePieces(QRectF(rect()), ViewDrawing::pointSize(left_),
                                                     ViewDrawing::pointSize(right_), ViewDrawing::pointSize(middle_));
        for (const Piece &piece : pieces) {
            const QImage &image = *images[piece.image];
            // With a ratio of 2, a source at x 5 that is 10 wide covers pixels 10 to 30.
            const qreal dpr = image.devicePixelRatio();
            // Source rectangles are in the image's points; the image's own pixels are dpr times that.
            const QRectF source(piece.source.x() * dpr, piece.source.y() * dpr, piece.source.width() * dpr,
                                piece.source.height() * dpr);
            if (piece.target.width() > 0)
                p.drawImage(piece.target, image, source);
        }
    }
    QWidget::paintEvent(event);
}
