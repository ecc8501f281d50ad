#pragma once

#include "KPXGaCollectManager.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class IM_MediaItem;

// Usage events of the conversion list (category "Convert"): the labels it builds and the events of a
// finished task. The application's analytics sender receives them as (category, action, label,
// value); without a sender nothing is sent.
namespace ConvertAnalytics {

using Sender = std::function<void(const QString &category, const QString &action, const QString &label, int value)>;
inline const QString kCategory = QStringLiteral("Convert");

// Size classes in MiB and duration classes in seconds, as open intervals: "_0-10M", "_10-50M",
// "_50-100M", "_100-500M", "_500-1G", "_1-2G", "_2-4G", "_4G+" and "_0-2m", "_2-5m", "_5-10m",
// "_10-30m", "_30-60m", "_60-120m", "_120m+". Anything else, the bounds themselves included, is "_0".
QString sizeClass(double mebibytes);
QString durationClass(double seconds);

// "MKV-MP4_0-10M_0-2m": source kind, output extension, the source's size and duration classes.
QString formatInfoLabel(const QString &sourceKind, const QString &outputExt, double sourceMiB, double seconds);

// The events every ended task sends for what its item used (action, label), in this order:
// hardware acceleration, stream copy, tags, enhancement, effects, crop, watermark, volume, subtitles,
// trims.
QList<QPair<QString, QString>> usageEvents(const IM_MediaItem &item, bool accelerated);

// What the event catalogue reports of one conversion: the source's container and streams, and the
// output's container and the streams its encoding record keeps. A source audio bit rate is only
// known for a source without video (the file's overall rate); otherwise it is left unknown (0).
KPXGaCollectManager::ConvertFacts convertFacts(const IM_MediaItem &item);
// The catalogue's scene of a list: the edit list (type 2) is 1, any other list 0.
int sceneOfList(int listType);

// "DVDRipState" for a DVD title or chapter, else "Convert_State".
QString resultAction(const IM_MediaItem *item);

} // namespace ConvertAnalytics
