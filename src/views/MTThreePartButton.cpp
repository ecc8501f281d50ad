/*
 * Draws a button from pictures composed in advance. The image setters render three parts into one
 * picture using the size, orientation and pixel ratio of that moment, and painting stretches the
 * result over the current rectangle. Set the size and orientation first, and pass the parts again
 * after changing them to get a fresh picture.
 */
#include "MTThreePartButton.h"

#include "ViewDrawing.h"
#include "WindowPlacement.h"

#include <QFontMetricsF>
#include <QPainter>

MTThreePartButton::MTThreePartButton(QWidget *parent)
    : QAbstractButton(parent)
    , textFont_(ViewDrawing::systemFont(13))
{
}

void MTThreePartButton::setTitle(const QString &title)
{
    setText(title);
    update();
}

QImage MTThreePartButton::render(const QImage &head, const QImage &body, const QImage &tail) const
{
    const qreal dpr = devicePixelRatioF();
    // The buffer is in device pixels, while its ratio lets the painter work in logical units: a
    // 100 x 24 button at ratio 2 gets 200 x 48 pixels.
    QImage image(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ViewDrawing::drawThreePartImage(p, QRectF(QPointF(0, 0), QSizeF(size())), head, body, tail, vertical_);
    return image;
}

void MTThreePartButton::setHeadImgBodyImgTailImg(const QImage &head, const QImage &body, const QImage &tail)
{
    normal_ = render(head, body, tail);
    update();
}

void MTThreePartButton::setAlterHeadAlterBodyAlterTail(const QImage &head, const QImage &body, const QImage &tail)
{
    alternate_ = render(head, body, tail);
    update();
}

void MTThreePartButton::scaleToFitTitle(const QString &title, int orientation, int gap)
{
    // This tests the title already set, not the argument, so a button needs some title before it
    // can be fitted.
    if (text().isEmpty())
        return;
    const qreal titleWidth = QFontMetricsF(textFont_).horizontalAdvance(title);
    setGeometry(WindowPlacement::fitTitleFrame(QRectF(geometry()), titleWidth, orientation, gap).toRect());
    setTitle(title);
}

QSize MTThreePartButton::sizeHint() const
{
    const QSizeF text = QFontMetricsF(textFont_).size(Qt::TextSingleLine, this->text());
    // A title 60 wide and 16 high gives 72 x 24, since 16 + 6 is below the minimum height.
    return QSize(int(text.width()) + 12, std::max(24, int(text.height()) + 6));
}

void MTThreePartButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QImage &image = (isDown() || isChecked()) && !alternate_.isNull() ? alternate_ : normal_;
    if (!image.isNull())
        p.drawImage(QRectF(rect()), image);
    // Set after the picture is drawn, so only the title and its background fade when disabled.
    if (!isEnabled())
        p.setOpacity(0.5);
    if (text().isEmpty())
        return;
    p.setFont(textFont_);
    // Measured with the same font and alignment as the drawing below, so the background lies right
    // behind the title.
    const QRectF textRect = QFontMetricsF(textFont_).boundingRect(QRectF(rect()), int(textAlignment_), text());
    if (backColor_.alpha() > 0)
        p.fillRect(textRect, backColor_);
    p.setPen(foreColor_);
    p.drawText(QRectF(rect()), int(textAlignment_), text());
}
