/*
 * Paints a progress bar from two images and a rate that is worked out when a value is set, not
 * when painting. Set the maximum before the value: 50 of 100 gives 0.5, and raising the maximum to
 * 200 keeps 0.5 until setValue runs again.
 */
#include "CustomerProgressView.h"

#include "ProgressBarPainter.h"
#include "ProgressGeometry.h"

#include <QPainter>

CustomerProgressView::CustomerProgressView(QWidget *parent)
    : QWidget(parent)
{
}

void CustomerProgressView::setBgImage(const ImageRef &image)
{
    bgImage_ = image;
    update();
}

void CustomerProgressView::setFillImage(const ImageRef &image)
{
    fillImage_ = image;
    update();
}

void CustomerProgressView::setValue(float value)
{
    // The value is stored unlimited: 150 of 100 gives a rate of 1.5.
    value_ = value;
    // A zero maximum would make the rate infinite; such a bar shows no progress.
    progressRate_ = maxValue_ != 0 ? value_ / maxValue_ : 0;
    update();
}

void CustomerProgressView::setRedianLength(float length)
{
    redianLength_ = length;
    update();
}

void CustomerProgressView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal F = ProgressGeometry::rateFillWidth(progressRate_, width());
    ProgressBarPainter::draw(p, size(), bgImage_.image(), fillImage_.image(), redianLength_, F);
}
