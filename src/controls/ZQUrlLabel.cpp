/*
 * Turns a text label into a link by testing the pointer against textFrame_, the rectangle that
 * decides both hover and clicks. Mouse moves feed setOver, which keeps mouseOver_ and swaps
 * colour, cursor and frame; paintEvent reads that flag to draw the hover underlay, and a press
 * inside the frame emits clicked and opens the address. textFrame_ starts empty, and an empty
 * frame contains no point, so one of the reset methods or setTextFrame has to run before the link
 * reacts, and again after the text, size or alignment changes.
 */
#include "ZQUrlLabel.h"

#include "LinkHover.h"
#include "LinkOpener.h"
#include "ThemeColor.h"
#include "UrlLabelLayout.h"

#include <QMouseEvent>
#include <QPainter>

ZQUrlLabel::ZQUrlLabel(QWidget *parent, ControlOrigin origin)
    : QLabel(parent)
{
    // Without tracking, move events arrive only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setTextFormat(Qt::PlainText);
    // The colours given are WindowText's. Without a role of its own a label takes its text role from its
    // parents' background role, and inside a list's viewport (Base) draws with Text instead.
    setForegroundRole(QPalette::WindowText);
    if (origin == ControlOrigin::FromLayout) {
        enableClick_ = true;
        // This only stores the colour; the palette takes it on when resetAttributedString runs.
        normalColor_ = ThemeColor::linkColor();
    }
}

void ZQUrlLabel::setEnableClick(bool enable)
{
    enableClick_ = enable;
    if (!enable)
        unsetCursor();
}

void ZQUrlLabel::setNormalForegroundColor(const ColorRef &color)
{
    normalColor_ = color;
    QPalette pal = palette();
    // An unset colour falls back to the palette's current one, so the text keeps its look.
    pal.setColor(QPalette::WindowText, color.resolveOr(pal.color(QPalette::WindowText)));
    setPalette(pal);
}

void ZQUrlLabel::setStringValue(const QString &text)
{
    setText(text.isNull() ? QStringLiteral("") : text);
}

qreal ZQUrlLabel::styledTextWidth() const
{
    QFont f = font();
    // The width is measured with the underlined font even if restyle has not yet set it on the
    // label.
    f.setUnderline(true);
    return QFontMetricsF(f).horizontalAdvance(text());
}

void ZQUrlLabel::restyle(const QColor &color)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    // An invalid colour, as from an unset ColorRef or from resetAttributedStringEx, leaves the
    // palette alone and changes only the font.
    if (color.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, color);
        setPalette(pal);
    }
}

void ZQUrlLabel::resetAttributedString()
{
    restyle(normalColor_.resolve());
    textFrame_ = UrlLabelLayout::normalTextFrame(rect(), styledTextWidth(), alignment());
}

void ZQUrlLabel::resetMoveOverAttributedString()
{
    restyle(moveOverColor_.resolve());
    textFrame_ = UrlLabelLayout::hoverTextFrame(rect(), styledTextWidth());
}

void ZQUrlLabel::resetAttributedStringEx()
{
    restyle(QColor());
    textFrame_ = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

void ZQUrlLabel::setOver(bool over)
{
    // Every mouse move ends up here, so only a real change goes on to restyle the label.
    if (over == mouseOver_)
        return;
    mouseOver_ = over;
    // The repaint comes before the colour check because the hover underlay is drawn even without a
    // mouse-over colour.
    update();
    if (!moveOverColor_.isSet())
        return;
    if (over) {
        setCursor(Qt::PointingHandCursor);
        resetMoveOverAttributedString();
    } else {
        setCursor(Qt::ArrowCursor);
        resetAttributedString();
    }
}

void ZQUrlLabel::mouseMoveEvent(QMouseEvent *event)
{
    const bool inText = textFrame_.contains(event->position());
    // With a mouse-over colour set, setOver looks after the cursor instead.
    if (enableClick_ && !moveOverColor_.isSet()) {
        if (inText)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    setOver(inText);
    QLabel::mouseMoveEvent(event);
}

void ZQUrlLabel::leaveEvent(QEvent *event)
{
    setOver(false);
    QLabel::leaveEvent(event);
}

void ZQUrlLabel::paintEvent(QPaintEvent *event)
{
    // The underlay has to be painted before QLabel draws, or it would cover the text.
    if (mouseOver_ && enableClick_ && isEnabled()) {
        QPainter p(this);
        const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        LinkHover::paintUnderlay(p, {QRectF(fontMetrics().boundingRect(r, int(alignment()), text()))},
                                 palette().color(QPalette::WindowText));
    }
    QLabel::paintEvent(event);
}

void ZQUrlLabel::mousePressEvent(QMouseEvent *event)
{
    if (!enableClick_ || event->button() != Qt::LeftButton || !textFrame_.contains(event->position())) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    // Directly connected slots run before url_ is read, so a slot that calls setUrl changes what
    // opens.
    Q_EMIT clicked(this);
    if (!url_.isEmpty())
        LinkOpener::open(QUrl(url_));
}

void ZQUrlLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click does nothing.
    QLabel::mousePressEvent(event);
}
