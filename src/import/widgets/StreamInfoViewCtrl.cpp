/*
 * Shows one stream as a titled block of label and value rows under a thin divider. The constructor
 * fixes the stream kind and creates the rows from an empty stream; afterwards only the title and
 * the value texts change. Positions are set in resizeEvent alone, so they follow the panel's
 * width. The text for copying is read back from the labels, which makes it follow whatever is
 * shown.
 */
#include "StreamInfoViewCtrl.h"

#include "BackgroundView.h"
#include "MediaInfoLook.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "ZQStreamInfo.h"

#include <QLabel>

using MediaInfomationText::Line;

StreamInfoViewCtrl::StreamInfoViewCtrl(MediaInfomationText::StreamKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    m_splitLine1 = new BackgroundView(this);
    m_streamLabel = new QLabel(this);
    QFont bold = m_streamLabel->font();
    bold.setBold(true);
    m_streamLabel->setFont(bold);
    // The labels of the kind, with empty values until a stream is given.
    const QList<Line> lines = MediaInfomationText::streamLines(kind, ZQStreamInfo());
    // Appends to both lists in step; the code below relies on label i and value i belonging
    // together.
    for (const Line &line : lines) {
        m_labels << new QLabel(line.label, this);
        auto *value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_values << value;
    }
    // The children get their places in resizeEvent, which Qt delivers at the latest when the panel
    // is first shown.
    resize(MediaInfoLook::kContentWidth, MediaInfomationText::panelHeight(kind));
    applyTheme();
    // Comes after the widgets exist, since the callback touches all of them.
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
}

void StreamInfoViewCtrl::applyTheme()
{
    m_splitLine1->setBackgroundColor(ThemeColor::splitterLineColor());
    MediaInfoLook::setTextColour(*m_streamLabel);
    for (QLabel *label : std::as_const(m_labels))
        MediaInfoLook::setTextColour(*label);
    for (QLabel *value : std::as_const(m_values))
        MediaInfoLook::setTextColour(*value);
}

void StreamInfoViewCtrl::setStreamInfoIndex(int index)
{
    m_streamLabel->setText(MediaInfomationText::panelTitle(m_kind, index));
}

void StreamInfoViewCtrl::setStreamInfo(const ZQStreamInfo &stream)
{
    const QList<Line> lines = MediaInfomationText::streamLines(m_kind, stream);
    // The kind never changes, so the lines keep the order of the rows made in the constructor. The
    // double bound ignores surplus lines and leaves values without a line as they were.
    for (qsizetype i = 0; i < lines.size() && i < m_values.size(); ++i)
        m_values[i]->setText(lines[i].value);
}

QString StreamInfoViewCtrl::title() const
{
    return m_streamLabel->text();
}

QList<Line> StreamInfoViewCtrl::shownLines() const
{
    QList<Line> lines;
    for (qsizetype i = 0; i < m_labels.size(); ++i)
        lines.append({m_labels[i]->text(), m_values[i]->text()});
    return lines;
}

QString StreamInfoViewCtrl::getStreamInfo() const
{
    // Reflects the last title and values set; setStreamInfoIndex and setStreamInfo have to come
    // first for the text to describe a stream.
    return MediaInfoLook::logged("getStreamInfo", "streamInfo", MediaInfomationText::panelText(title(), shownLines()));
}

void StreamInfoViewCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_splitLine1->setGeometry(MediaInfoLook::kMargin, 0, width() - 2 * MediaInfoLook::kMargin, 1);
    m_streamLabel->setGeometry(MediaInfoLook::kMargin, 12, width() - 2 * MediaInfoLook::kMargin,
                               MediaInfoLook::kRowHeight);
    // The title starts at 12 and is 24 high; a gap of 6 puts the first row at 42. A panel 460 wide
    // gets a divider of 460 - 2 * 20 = 420.
    MediaInfoLook::layoutRows(m_labels, m_values, 12 + MediaInfoLook::kRowHeight + 6, width());
}
