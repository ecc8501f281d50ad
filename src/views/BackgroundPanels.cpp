// Drawing of the plain panels: round, box, image, clickable image, notched border and three-image
// backgrounds.

#include "ATBorderView.h"
#include "BackGroundFrameView.h"
#include "BackgroundGeometry.h"
#include "ClickImageView.h"
#include "CustomBox.h"
#include "GradientBackgroundBox.h"
#include "IM_Logger.h"
#include "ImageBackgroundView.h"
#include "RoundBackgroundView.h"
#include "ThemeColor.h"
#include "ViewDrawing.h"
#include "ZQTextFieldURL.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QWheelEvent>

using namespace BackgroundGeometry;

RoundBackgroundView::RoundBackgroundView(QWidget *parent)
    : QWidget(parent)
{
}

// An unset colour is looked up at each call and not stored, so the next paint picks up whatever
// the theme then gives.
QColor RoundBackgroundView::bordColor() const
{
    return bordColor_ ? *bordColor_ : ThemeColor::titleBarColor().resolvedThemeColor();
}

QColor RoundBackgroundView::bgColor() const
{
    return bgColor_ ? *bgColor_ : ThemeColor::titleBarColor().resolvedThemeColor();
}

void RoundBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    // A stroke is centred on its path, so the clip cuts off the outer half: a border value of 2
    // shows as 1 point inside the edge.
    p.setClipPath(path);
    p.fillPath(path, bgColor());
    p.strokePath(path, QPen(bordColor(), bordValue_));
}

CustomBox::CustomBox(QWidget *parent)
    : QWidget(parent)
{
}

QColor CustomBox::backgroundColor() const
{
    return backgroundColor_ ? *backgroundColor_ : ThemeColor::backgroundColor().resolvedThemeColor();
}

void CustomBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    const QRectF b(QPointF(0, 0), QSizeF(size()));
    const QColor fill = backgroundColor();
    // Without a mask the corner radius is ignored and the box is a plain rectangle.
    if (boundsToMask_ == 0) {
        p.fillRect(b, fill);
    } else {
        // The radius in effect is written back to the field, so after the first masked paint
        // cornerRadius() may return another value than the one set.
        cornerRadius_ = effectiveCornerRadius(cornerRadius_);
        QPainterPath rounded;
        rounded.addRoundedRect(b, cornerRadius_, cornerRadius_);
        p.fillPath(rounded, fill);
        // The second fill has the same colour and covers the corners to be squared, so it merges
        // with the rounded shape. The rectangle comes with y upwards and must be mirrored first.
        if (const auto s = squaringRect(b, boundsToMask_, cornerRadius_, true))
            p.fillRect(toWidgetRect(*s, h), fill);
    }
    // An invalid colour, the default, means no line. With y upwards the top edge lies at the full
    // height, hence the offset from b.height() before mirroring.
    if (topLineColor_.isValid())
        p.fillRect(toWidgetRect(QRectF(b.x() + 0.5, b.y() + b.height() - 1 + 0.5, b.width(), 1), h), topLineColor_);
}

// Asks hasOwnBackgroundColor() first because backgroundColor() alone would fall back to the
// theme's general background instead of the banner colour. The whole rectangle is filled, without
// rounded corners or lines.
void GradientBackgroundBox::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(
        rect(), hasOwnBackgroundColor() ? backgroundColor() : ThemeColor::bannerGroundColor().resolvedThemeColor());
}

ImageBackgroundView::ImageBackgroundView(QWidget *parent)
    : QWidget(parent)
{
}

void ImageBackgroundView::setBackgroundImage(const QImage &image)
{
    backgroundImage_ = image;
    update();
}

void ImageBackgroundView::setIsThreePartMode(bool threePart)
{
    threePart_ = threePart;
    update();
}

void ImageBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF b = rect();
    if (backgroundColor_.isValid())
        p.fillRect(b, backgroundColor_);
    // This mode ends the painting here, so a background image that is also set stays undrawn; the
    // background colour still shows beneath the three parts.
    if (threePart_) {
        ViewDrawing::drawThreePartImage(p, b, left_, middle_, right_);
        return;
    }
    if (backgroundImage_.isNull())
        return;
    // With sourceOver_ the image is stretched over the whole view, whatever its proportions.
    // Otherwise it is centred by its point size: 40 wide in a view of 100 starts at x 30, and 140
    // wide starts at -20.
    if (sourceOver_) {
        p.drawImage(b, backgroundImage_);
    } else {
        const QSizeF s = ViewDrawing::pointSize(backgroundImage_);
        ViewDrawing::drawImageAt(p, QPointF((b.width() - s.width()) / 2, (b.height() - s.height()) / 2),
                                 backgroundImage_);
    }
}

ClickImageView::ClickImageView(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickImageView::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void ClickImageView::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF s = ViewDrawing::pointSize(image_);
    // Only shrinks, never enlarges: 200 by 100 in a 100 by 100 view becomes 100 by 50 and is drawn
    // from y 25.
    if (s.width() > width() || s.height() > height())
        s.scale(size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s), image_);
}

void ClickImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must happen inside the view, so dragging off before letting go cancels the
    // click. fromUserInput also takes an address typed without a scheme.
    if (!url_.isEmpty() && rect().contains(event->position().toPoint()))
        ZQTextFieldURL::openUrl(QUrl::fromUserInput(url_));
    QWidget::mouseReleaseEvent(event);
}

ATBorderView::ATBorderView(QWidget *parent)
    : QWidget(parent)
{
    // Keeps Qt from filling the background first, so the area outside the notched path stays
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

void ATBorderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The path is built with y upwards; this maps y to height - y, so in a view 50 high a point at
    // 10 lands at 40.
    const QTransform flip(1, 0, 0, -1, 0, height());
    p.fillPath(flip.map(notchedPanelPath(QRectF(rect()))), ThemeColor::tableViewcommon_Color().resolvedThemeColor());
}

void ATBorderView::wheelEvent(QWheelEvent *event)
{
    IM_Logger::info(QStringLiteral("ATBorderView scroll wheel: delta %1, %2")
                        .arg(event->angleDelta().x())
                        .arg(event->angleDelta().y()));
    // Accepting ends the event here, so scrolling over the panel does not reach its parent.
    event->accept();
}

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
    // threeImagePieces needs the sizes of all three images, so a single null image leaves the view
    // without any piece.
    if (!left_.isNull() && !right_.isNull() && !middle_.isNull()) {
        QPainter p(this);
        // Pieces refer to their image by position in this array, so it has to stay in step with
        // the argument order below.
        const QImage *images[] = {&left_, &right_, &middle_};
        const QList<Piece> pieces = threeImagePieces(QRectF(rect()), ViewDrawing::pointSize(left_),
                                                     ViewDrawing::pointSize(right_), ViewDrawing::pointSize(middle_));
        for (const Piece &piece : pieces) {
            const QImage &image = *images[piece.image];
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
