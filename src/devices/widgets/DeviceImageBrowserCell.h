#pragma once

#include "ZQMediaNode.h"

#include <QStyledItemDelegate>

// Draws one thumbnail of the device browser: the picture in a square, the title under it (tail
// truncated), a 3-point green frame when selected, and the play mark over a video under the pointer.
class DeviceImageBrowserCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kCellSide = 110;
    static constexpr int kTitleHeight = 20;
    static constexpr int kPlayTargetSide = 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    // True for a video: a device video, or a camcorder clip.
    static bool isCanPlay(const ZQMediaNode *node);
    // The picture's square inside a cell's rectangle.
    static QRect imageFrame(const QRect &cellRect);
    // The square that starts a preview when clicked, centred on the play mark.
    static QRect playTarget(const QRect &cellRect);

    // The row that shows its play mark (-1: none).
    int showPlayRow() const { return m_showPlayRow; }
    void setShowPlayRow(int row) { m_showPlayRow = row; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int m_showPlayRow = -1;
};
