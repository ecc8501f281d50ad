/*
 * Works out the frame of a field that grows with its content and applies it. For a field in a
 * layout, adjust only reports the changed size; otherwise it moves the field with adjustedFrame.
 */
#include "GrowthFrame.h"

#include <QLayout>
#include <QWidget>

namespace {

// Searches nested layouts too, as a field may sit in a row inside the parent's main layout.
bool layoutHolds(const QLayout &layout, const QWidget &field)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem *item = layout.itemAt(i);
        if (item->widget() == &field)
            return true;
        if (const QLayout *nested = item->layout(); nested && layoutHolds(*nested, field))
            return true;
    }
    return false;
}

} // namespace

QRect GrowthFrame::adjustedFrame(const QRect &frame, int measured) const
{
    const int height = heightFor(measured);
    switch (m_direction) {
    case KeepTopEdge:
        return QRect(frame.x(), frame.y(), frame.width(), height);
    case KeepBottomEdge:
        // Y 100 and height 40 growing to 60 gives y 80: the bottom stays at 140.
        return QRect(frame.x(), frame.y() + frame.height() - height, frame.width(), height);
    default:
        return frame;
    }
}

void GrowthFrame::adjust(QWidget &field, int measured) const
{
    if (isLaidOut(field)) {
        field.updateGeometry();
        return;
    }
    const QRect frame = adjustedFrame(field.geometry(), measured);
    if (frame != field.geometry())
        field.setGeometry(frame);
}

bool GrowthFrame::isLaidOut(const QWidget &field)
{
    const QWidget *parent = field.parentWidget();
    return parent && parent->layout() && layoutHolds(*parent->layout(), field);
}
