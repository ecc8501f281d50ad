/*
 * Asks a scroll bar's own style for its part rectangles, for the part under a point and for a
 * drawing of chosen parts. Each call fills a new style option from the bar, so the answers follow
 * the bar's present range, position and size.
 */
#include "ScrollerParts.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace {

// initStyleOption is protected; a scroll bar subclass can reach it for any bar.
class OptionReader : public QScrollBar
{
public:
    // Naming the member through OptionReader satisfies the protected access rule, while the
    // pointer's type is that of the declaring base class, so it applies to a plain QScrollBar
    // without a cast.
    static void read(const QScrollBar &bar, QStyleOptionSlider &opt) { (bar.*(&OptionReader::initStyleOption))(&opt); }
};

} // namespace

ScrollerParts ScrollerParts::of(const QScrollBar &bar)
{
    QStyleOptionSlider opt;
    OptionReader::read(bar, opt);
    const QStyle *s = bar.style();
    ScrollerParts parts;
    parts.decrement = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, &bar);
    parts.increment = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, &bar);
    parts.knob = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar);
    parts.slot = s->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarGroove, &bar);
    return parts;
}

QStyle::SubControl ScrollerParts::hitTest(const QScrollBar &bar, const QPoint &pos)
{
    QStyleOptionSlider opt;
    OptionReader::read(bar, opt);
    return bar.style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, &bar);
}

void ScrollerParts::drawStandard(const QScrollBar &bar, QPainter &painter, QStyle::SubControls which)
{
    QStyleOptionSlider opt;
    OptionReader::read(bar, opt);
    // Replaces the set that initStyleOption filled in, so that the style is asked for the
    // requested parts alone.
    opt.subControls = which;
    bar.style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, &bar);
}
