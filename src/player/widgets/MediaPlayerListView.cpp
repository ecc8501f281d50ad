/*
 * Lays out the rows in reloadData and lets hit testing and painting read the stored frames.
 * m_titles and m_frames stay parallel, one frame per title, which is why the loops index both with
 * the same number. A click goes out as a signal, while hovering changes m_focus and repaints.
 */
#include "MediaPlayerListView.h"

#include "Localizer.h"
#include "ThemeColor.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QFont listViewFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

MediaPlayerListView::MediaPlayerListView(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events just while a button is held, and hovering would not
    // highlight.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(Localizer::string(QStringLiteral("Menu")));
    reloadData({});
}

void MediaPlayerListView::reloadData(const QStringList &titles)
{
    m_titles = titles;
    m_frames.clear();
    // The hovered row is dropped because its index may mean another title now; m_selected is left
    // for the owner to set.
    m_focus = -1;
    const QFontMetricsF metrics(listViewFont());
    double y = 10;
    double widest = 0;
    for (const QString &title : titles) {
        const double w = metrics.horizontalAdvance(title) + 32;
        // Titles "A", "-", "B" start at y 10, 43 and 59.5 and end at 92.5, so the view is 103
        // high.
        const double h = isSeparator(title) ? 16.5 : 33;
        m_frames << QRectF(20, y, w, h);
        y += h;
        widest = std::max(widest, w);
    }
    if (titles.isEmpty())
        setFixedSize(40, 20);
    else
        setFixedSize(int(std::ceil(widest + 40)), int(std::ceil(y + 10)));
    update();
}

int MediaPlayerListView::rowForClick(const QPointF &point) const
{
    for (int i = 0; i < m_frames.size(); ++i) {
        if (isSeparator(m_titles.at(i)))
            continue;
        QRectF area = m_frames.at(i);
        // Frames are as wide as their own titles; widening them lets a click to the right of a
        // short title count.
        area.setWidth(width() - 40);
        if (area.contains(point))
            return i;
    }
    return -1;
}

int MediaPlayerListView::rowForHover(const QPointF &point) const
{
    for (int i = 0; i < m_frames.size(); ++i) {
        QRectF area = m_frames.at(i);
        // setLeft keeps the right edge and so alters the width, hence the width is set after it.
        // Separators can be hovered too, but painting gives them no highlight.
        area.setLeft(0);
        area.setWidth(width());
        if (area.contains(point))
            return i;
    }
    return -1;
}

void MediaPlayerListView::clickRow(int row)
{
    if (row >= 0 && row < m_titles.size() && !isSeparator(m_titles.at(row)))
        Q_EMIT itemDidClicked(row);
}

void MediaPlayerListView::mousePressEvent(QMouseEvent *event)
{
    const int row = rowForClick(event->position());
    if (row >= 0)
        Q_EMIT itemDidClicked(row);
}

void MediaPlayerListView::mouseMoveEvent(QMouseEvent *event)
{
    // Empty panel space keeps the last row highlighted until the pointer leaves the view.
    const int row = rowForHover(event->position());
    if (row >= 0 && row != m_focus) {
        m_focus = row;
        update();
    }
}

void MediaPlayerListView::leaveEvent(QEvent *)
{
    m_focus = -1;
    update();
}

void MediaPlayerListView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.8);
    const QRectF panel = QRectF(rect()).adjusted(0.5, 0.5, -10.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(panel, 5, 5);
    p.fillPath(path, QColor(97, 97, 97));
    p.setPen(Qt::white);
    p.drawPath(path);
    const QColor orange = ThemeColor::orangeLineHighliteColor().resolvedThemeColor();
    p.setFont(listViewFont());
    for (int i = 0; i < m_frames.size(); ++i) {
        const QRectF row = m_frames.at(i);
        if (isSeparator(m_titles.at(i))) {
            p.fillRect(QRectF(20, row.y(), width() - 40, 1), QColor(104, 104, 104));
            continue;
        }
        if (i == m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(orange);
            p.drawEllipse(QRectF(row.x() + 11, row.y() + (row.height() - 10) / 2, 10, 10));
        }
        p.setPen(i == m_selected || i == m_focus ? orange : QColor(Qt::white));
        // The shift of 32 clears the dot and matches the 32 added to each frame's width.
        p.drawText(row.translated(32, 0), Qt::AlignLeft | Qt::AlignVCenter, m_titles.at(i));
    }
}
