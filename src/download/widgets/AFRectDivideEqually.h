#pragma once

#include <QList>
#include <QRectF>

// Splits a rectangle into count equal slices along the axis of the given edge, starting at that edge:
// Qt::LeftEdge and Qt::RightEdge cut it into columns, Qt::TopEdge and Qt::BottomEdge into rows. No
// slices for a count below 1.
QList<QRectF> AFRectDivideEqually(const QRectF &rect, int count, Qt::Edge edge);
