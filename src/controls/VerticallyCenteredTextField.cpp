/*
 * Replaces the line edit's caret: a proxy style reports a caret width of zero, and paintEvent then
 * fills a one-pixel bar over the base class's drawing.
 */
#include "VerticallyCenteredTextField.h"

#include <QPainter>
#include <QProxyStyle>

namespace {

// Hides the platform's caret so that the field can draw its own in its own colour.
class NoCaretStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

VerticallyCenteredTextField::VerticallyCenteredTextField(QWidget *parent)
    : QLineEdit(parent)
{
    auto *proxy = new NoCaretStyle;
    // setStyle does not take ownership, so the field is made the parent that deletes the proxy.
    proxy->setParent(this);
    setStyle(proxy);
}

void VerticallyCenteredTextField::setInsertionPointColor(const QColor &color)
{
    caret_ = color;
    update();
}

void VerticallyCenteredTextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus() || hasSelectedText() || isReadOnly())
        return;
    QPainter p(this);
    const QRect r = cursorRect();
    // The bar takes the middle column of the cursor rectangle: with left 10 and width 9 it stands
    // at x 14.
    p.fillRect(QRect(r.center().x(), r.top(), 1, r.height()), caret_);
}
