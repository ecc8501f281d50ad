#pragma once

#include "IM_MediaItem.h"

#include <QList>
#include <QPair>

// Media items for the trim tests, made without files.
namespace TrimTestItems {

// An item of that length (seconds) with video (or audio only) and the given sections (start, length).
IM_MediaItemPtr item(double length, const QList<QPair<double, double>> &sections = {}, bool video = true);
// The item's sections as (start, length) pairs in milliseconds, rounded.
QList<QPair<qint64, qint64>> sectionsMs(const IM_MediaItem &item);

} // namespace TrimTestItems
