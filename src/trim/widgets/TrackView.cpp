/*
 * Paints a track's strip in one flat colour, and takes keyboard focus on a click but not by Tab.
 */
#include "TrackView.h"

#include <QPainter>

TrackView::TrackView(const QRect &frame, qint64 trackType, int trackIndex, QWidget *parent)
    : QWidget(parent)
    , m_trackType(trackType)
    , m_trackIndex(trackIndex)
{
    setGeometry(frame);
    setFocusPolicy(Qt::ClickFocus);
}

void TrackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
}
