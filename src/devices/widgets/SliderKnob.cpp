#include "SliderKnob.h"

#include <QPainter>

SliderKnob::SliderKnob(QWidget *parent)
    : QWidget(parent)
{
    // The slider handles the mouse; the knob only shows where the value is.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SliderKnob::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void SliderKnob::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!image_.isNull()) {
        p.drawImage(QRectF(rect()), image_);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.0471f, 0.2627f, 0.1412f));
    p.drawEllipse(QRectF(rect()));
}
