// The small views of the timeline: trim and move markers, the drop place and the play head.
#include "DragFlagView.h"
#include "MarkDstView.h"
#include "SeekTimePositionView.h"
#include "SliceAssistant.h"
#include "SlicesManager.h"

#include <QPainter>

DragFlagView::DragFlagView(int dragFlagType, qint64 trackType, QWidget *parent)
    : QWidget(parent)
    , m_dragFlagType(dragFlagType)
    , m_trackType(trackType)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DragFlagView::~DragFlagView()
{
    delete m_markDstView; // off the screen with its marker
}

QString DragFlagView::trimBorderImageName() const
{
    return m_trackType == 0 || m_trackType == 1 ? QStringLiteral("DragFlagView_BG_") : QString();
}

int DragFlagView::narrowLimit() const
{
    return m_trackType == 0 || m_trackType == 1 ? 15 : 7;
}

void DragFlagView::setMarkDstView(MarkDstView *view)
{
    if (m_markDstView == view)
        return;
    delete m_markDstView;
    m_markDstView = view;
}

void DragFlagView::paintEvent(QPaintEvent *)
{
    const QString name = trimBorderImageName();
    if (name.isEmpty())
        return;
    QPainter painter(this);
    const QImage slice = SlicesManager::defaultManager().sliceNamed(name, QStringLiteral("MainSlice"));
    if (slice.isNull()) {
        // Without the skin: a light frame, so the marker still shows.
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
        painter.setBrush(QColor(255, 255, 255, m_dragFlagType == MoveFlag ? 60 : 30));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
        return;
    }
    if (width() <= narrowLimit())
        painter.drawImage(rect(), slice);
    else
        SliceAssistant::draw3PartImage(painter, rect(), name, QStringLiteral("MainSlice"));
}

MarkDstView::MarkDstView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MarkDstView::paintEvent(QPaintEvent *)
{
    // The outline of the place the dragged clips will take, in the gap the other clips opened.
    QPainter painter(this);
    painter.setPen(QPen(QColor(255, 204, 0), 2));
    painter.setBrush(QColor(255, 204, 0, 40));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

SeekTimePositionView::SeekTimePositionView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SeekTimePositionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage slice
        = SlicesManager::defaultManager().sliceNamed(QStringLiteral("timeline_position_"), QStringLiteral("MainSlice"));
    if (!slice.isNull()) {
        SliceAssistant::draw3PartImage(painter, rect(), QStringLiteral("timeline_position_"),
                                       QStringLiteral("MainSlice"));
        return;
    }
    painter.fillRect(QRect(kHeadOffset - 1, 0, 2, height()), QColor(255, 80, 60));
}
