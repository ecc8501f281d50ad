/*
 * Keeps a text field as tall as its wrapped text. A text change or a new width leads to a fresh
 * measurement, which goes to the shared growth helper that also answers the layout's height
 * questions. The length limit is enforced on the way: text set by code is cut before it is shown,
 * typed text just after.
 */
#include "TSTTextGrowth.h"

#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace {

// Room below the last line, so a growing field never looks full.
constexpr int kBottomRoom = 5;

} // namespace

TSTTextGrowth::TSTTextGrowth(QWidget *parent, int lines)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The document margin is on both sides and may be fractional, so it is rounded up.
    const int margins = 2 * frameWidth() + int(std::ceil(2 * document()->documentMargin()));
    m_growth.setOriginalHeight(std::max(1, lines) * fontMetrics().lineSpacing() + margins + kBottomRoom);
    connect(this, &QTextEdit::textChanged, this, &TSTTextGrowth::textDidChange);
}

QString TSTTextGrowth::cutToMaxLength(const QString &text) const
{
    return m_maxLength > 0 ? text.left(m_maxLength) : text;
}

void TSTTextGrowth::setStringValue(const QString &text)
{
    setPlainText(cutToMaxLength(text));
}

void TSTTextGrowth::setMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    // A lower limit cuts the text already shown at once, not at the next edit.
    if (m_maxLength > 0 && toPlainText().size() > m_maxLength)
        setStringValue(toPlainText());
}

int TSTTextGrowth::measuredHeight(int width) const
{
    const qreal textWidth = std::max(1, width - 2 * frameWidth());
    qreal height = 0;
    if (qFuzzyCompare(document()->textWidth(), textWidth)) {
        // The shown document is already laid out at that width.
        height = document()->size().height();
    } else {
        // Another width is tried on a copy, so a layout query leaves the shown document's wrapping
        // alone.
        const std::unique_ptr<QTextDocument> measure(document()->clone());
        measure->setDefaultFont(font());
        measure->setTextWidth(textWidth);
        height = measure->size().height();
    }
    return int(std::ceil(height)) + 2 * frameWidth() + kBottomRoom;
}

int TSTTextGrowth::heightForWidth(int width) const
{
    return m_growth.heightFor(measuredHeight(width));
}

QSize TSTTextGrowth::sizeHint() const
{
    const int width = QTextEdit::sizeHint().width();
    // Before the first layout the width may be 0, so the base class's hint stands in.
    return {width, heightForWidth(this->width() > 0 ? this->width() : width)};
}

QSize TSTTextGrowth::minimumSizeHint() const
{
    return {QTextEdit::minimumSizeHint().width(), m_growth.originalHeight()};
}

void TSTTextGrowth::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    // A new width wraps the lines anew.
    if (event->size().width() != m_measuredWidth) {
        m_measuredWidth = event->size().width();
        m_growth.adjust(*this, measuredHeight(m_measuredWidth));
    }
}

void TSTTextGrowth::textDidChange()
{
    if (m_maxLength > 0 && toPlainText().size() > m_maxLength) {
        // Without the blocker, setPlainText would send textChanged and enter this method again.
        const QSignalBlocker blocker(this);
        setPlainText(cutToMaxLength(toPlainText()));
        // setPlainText puts the cursor at the start; typing goes on from the end.
        moveCursor(QTextCursor::End);
    }
    m_growth.adjust(*this, measuredHeight(width()));
}
