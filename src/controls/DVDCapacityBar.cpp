/*
 * Fills a background, a used part and an over-capacity part, then writes the capacity text at the
 * right end. Both setters only store a number and ask for a repaint; bars and text are derived
 * from the same two numbers, so they stay in step. Colours are resolved during painting.
 */
#include "DVDCapacityBar.h"

#include "ProgressGeometry.h"
#include "ThemeColor.h"
#include "ThemePalette.h"
#include "YUp.h"

#include <QPainter>

DVDCapacityBar::DVDCapacityBar(QWidget *parent)
    : QWidget(parent)
    , capacityColor_(ThemeColor::accentColor())
    , overColor_(ThemeColor::errorColor())
    , bgColor_(ThemeColor::slotColor())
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
    const QRectF used = YUp::toQt(bars.used, B.height());
    p.fillRect(used, capacityColor_.resolve());
    const QRectF over = bars.over.isNull() ? QRectF() : YUp::toQt(bars.over, B.height());
    if (!over.isNull())
        p.fillRect(over, overColor_.resolve());
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    const QString text = capacityText();
    // Measured with the same 10-pixel font that draws the text, so the box fits it.
    const QFontMetricsF fm(f);
    const QSizeF ts = fm.size(Qt::TextSingleLine, text);
    // The text ends 6 pixels before the right edge: in a bar 200 wide, a text 40 wide starts at
    // 154.
    const QRectF textRect = YUp::toQt(QRectF(B.width() - 1 - 5 - ts.width(), 0, ts.width(), ts.height()), B.height());
    // The label sits on whichever fill reaches its middle: it takes the text colour readable there.
    const QPointF mid = textRect.center();
    // The over part is tested first because it is painted last and covers the used part where they
    // overlap.
    const QColor under = over.contains(mid) ? overColor_.resolve()
        : used.contains(mid)                ? capacityColor_.resolve()
                                            : bgColor_.resolve();
    p.setPen(ThemePalette::readableTextColor(under));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
}
