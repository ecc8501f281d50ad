/*
 * Paints a clickable tile by hand and turns mouse and keyboard input into button clicks. The
 * setters and the enter and leave handlers store state and ask for a repaint; paintEvent() then
 * picks the panel's fill from the pressed and entered state. textFrames() measures both texts in
 * the same fonts they are drawn in. Its result depends on the current size, icon and texts, so it
 * is worked out anew at each paint and not kept.
 */
#include "ToolBoxItemView.h"

#include "CommonFunUI.h"
#include "FocusMark.h"
#include "ThemeColor.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kMargin = 16; // left of the icon, right of the texts
constexpr int kIconGap = 10;
constexpr int kTextGap = 4; // between title and subtitle
constexpr int kMinTop = 4;

} // namespace

ToolBoxItemView::ToolBoxItemView(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void ToolBoxItemView::setFavicon(const QImage &icon)
{
    m_favicon = icon;
    update();
}

void ToolBoxItemView::setTitle(const QString &title)
{
    // The title is kept as the base button's text, which text() gives back for measuring and
    // painting; setText() asks for the repaint itself.
    setText(title);
}

void ToolBoxItemView::setSubTitle(const QString &subTitle)
{
    m_subTitle = subTitle;
    setAccessibleDescription(subTitle);
    update();
}

void ToolBoxItemView::enterEvent(QEnterEvent *event)
{
    m_isEntered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ToolBoxItemView::leaveEvent(QEvent *event)
{
    m_isEntered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ToolBoxItemView::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter press the tile as Space does.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, so that one is masked out; with Shift, Ctrl
    // or Alt held, the key goes to the base class.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (returnKey && modifiers == Qt::NoModifier) {
        // A held key repeats: the first press clicks, and the repeats are swallowed so that they
        // don't travel on to the parent widget.
        if (!event->isAutoRepeat() && isEnabled())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QFont ToolBoxItemView::titleFont() const
{
    QFont titleFont = font();
    titleFont.setPixelSize(12);
    return titleFont;
}

QFont ToolBoxItemView::subTitleFont() const
{
    QFont subFont = font();
    const QString language = CommonFunUI::localLanguage();
    subFont.setPixelSize(language == QLatin1String("fr") || language == QLatin1String("es") ? 10 : 11);
    return subFont;
}

ToolBoxItemView::TextFrames ToolBoxItemView::textFrames() const
{
    int textX = kMargin;
    if (!m_favicon.isNull())
        textX = kMargin + m_favicon.deviceIndependentSize().toSize().width() + kIconGap;
    // With a 48 wide icon in a 240 wide tile, textX is 16 + 48 + 10 = 74 and the texts get 240 -
    // 74 - 16 = 150. The floor of 10 keeps the width positive in a very narrow tile.
    const int textWidth = std::max(10, width() - textX - kMargin);
    // A long subtitle wraps onto three lines: the block takes the height its lines need, not a fixed
    // half of the tile, so no line is cut off at the bottom.
    const auto heightOf = [textWidth](const QFont &font, const QString &text) {
        if (text.isEmpty())
            return 0;
        return QFontMetrics(font)
            .boundingRect(QRect(0, 0, textWidth, 10000), Qt::AlignLeft | Qt::TextWordWrap, text)
            .height();
    };
    const int titleHeight = heightOf(titleFont(), text());
    const int subHeight = heightOf(subTitleFont(), m_subTitle);
    const int gap = titleHeight > 0 && subHeight > 0 ? kTextGap : 0;
    // In an 88 high tile, a title of 15 and a subtitle of 39 give (88 - 15 - 4 - 39) / 2 = 15.
    // Texts taller than the tile start at kMinTop and run over at the bottom, not at the top.
    const int top = std::max(kMinTop, (height() - titleHeight - gap - subHeight) / 2);
    TextFrames frames;
    frames.title = QRect(textX, top, textWidth, titleHeight);
    frames.subTitle = QRect(textX, top + titleHeight + gap, textWidth, subHeight);
    return frames;
}

void ToolBoxItemView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // The half pixel inset puts the one pixel outline on pixel centres, so its straight edges stay
    // sharp under antialiasing.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (isDown())
        painter.fillPath(panel, QColor(ThemeColor::toolBoxItemViewColor()));
    else if (m_isEntered)
        painter.fillPath(panel, QColor(ThemeColor::darkerBoxContentColor()));
    painter.setPen(QColor(ThemeColor::splitterLineColor()));
    painter.drawPath(panel);

    if (!m_favicon.isNull()) {
        const QSize icon = m_favicon.deviceIndependentSize().toSize();
        painter.drawImage(QPoint(kMargin, (height() - icon.height()) / 2), m_favicon);
    }
    const TextFrames frames = textFrames();
    painter.setPen(QColor(ThemeColor::commonTextColor()));
    painter.setFont(titleFont());
    painter.drawText(frames.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    painter.setFont(subTitleFont());
    painter.drawText(frames.subTitle, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_subTitle);
    FocusMark::paint(painter, *this, QRectF(rect()), 4);
}
