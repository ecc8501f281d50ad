#include "DVDCapacityBar.h"

#include "ProgressGeometry.h"
#include "ThemeColor.h"
#include "YUp.h"

#include <QPainter>

DVDCapacityBar::DVDCapacityBar(QWidget *parent)
    : QWidget(parent)
{
}

void DVDCapacityBar::setValue(float bytes)
{
    value_ = bytes;
    update();
}

void DVDCapacityBar::setOverValue(float bytes)
{
    overValue_ = bytes;
    update();
}

QString DVDCapacityBar::capacityText() const
{
    return ProgressGeometry::capacityText(value_, overValue_);
}

void DVDCapacityBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF B = size();
    p.fillRect(rect(), bgColor_.resolve());
    const ProgressGeometry::Capacity bars = ProgressGeometry::capacityBars(B, value_, overValue_);
    p.fillRect(YUp::toQt(bars.used, B.height()), capacityColor_.resolve());
    if (!bars.over.isNull())
        p.fillRect(YUp::toQt(bars.over, B.height()), overColor_.resolve());
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const QString text = capacityText();
    const QFontMetricsF fm(f);
    const QSizeF ts = fm.size(Qt::TextSingleLine, text);
    p.setPen(ThemeColor::color_B1B1B1().resolvedThemeColor());
    p.drawText(YUp::toQt(QRectF(B.width() - 1 - 5 - ts.width(), 0, ts.width(), ts.height()), B.height()),
               Qt::AlignLeft | Qt::AlignTop, text);
}
