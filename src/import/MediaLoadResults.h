#pragma once

#include "IM_MediaItem.h"
#include "MediaLoaderPresenter.h"

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <optional>

// The decisions the import front end takes on what the loader found: which probed items are kept,
// which codecs the program refuses, and the texts of the messages about failed files.
namespace MediaLoadResults {

// The longest item (the first of equally long ones); null for an empty list.
IM_MediaItemPtr longestItem(const IM_MediaItemList &items);

// The items of one file to keep. For a DVD whose main movie alone is wanted (exportContent 0, or a
// whole-disc import, types 8 and 9): only the longest title, and only when it has video and lasts at
// least 3 s, else none. Images (type 13): all. Otherwise, in order: burn lists (types 10, 11) drop
// items without video; an item whose length is above 0 and below its minimum (3 s for a DVD title or
// chapter, 0.2 s for a file) is dropped; items of types 0 and 1 lose their encoding parameters.
// nullopt means none.
std::optional<IM_MediaItemList> keptItems(const IM_MediaItemList &items, bool isDVD, qint64 exportContent,
                                          int importType);

// The text of a codec code: the four-character text when it has one, else its bytes from the lowest
// (from the second when the lowest is zero).
QString codecText(std::uint32_t fourCC);
// True for items the conversion engine cannot convert: the video or audio stream the item uses is in a
// codec canDecode (given the stream's short codec name) says no to. Streams of no known codec, and
// items without streams, pass.
bool isUnconvertible(const IM_MediaItem &item, const std::function<bool(const QString &codecName)> &canDecode);

// True when the disc-information text ("discRegion" followed by two words "name:number") names a region
// that does not match: neither number is 255 but together their bits make 255.
bool regionMismatch(const QString &discInfoOutput);

// Why a file did not load, for the user ("not a media file"), from the loader's reason
// (int(MediaProbe::ProbeError)); empty when there is none to give.
QString failureReason(int probeError);

// The message about failed files. failed holds paths, or maps with "name" (or "FileNameID") and
// "ErrorType" (2: protected); reasons maps a failed path to its loader's reason (see failureReason);
// displayName turns a path into the name shown. Every file is a line of the details, with its reason
// when there is one. supportUrl is the link of the note. Any protected entry gives the protection
// message instead of the list.
MediaLoaderPresenter::Message failedFilesMessage(const QVariantList &failed, const QVariantMap &reasons,
                                                 const std::function<QString(const QString &)> &displayName,
                                                 const QString &supportUrl);

// The size class of a usage label, in MiB as open intervals: "_0-10M", "_10-50M", "_50-100M",
// "_100-500M", "_500-1G", "_1-2G", "_2-4G", "_4G+"; anything else, the bounds themselves included, "_0".
QString sizeClass(double mebibytes);
// The usage label of a file that failed to load: the load type, then "_D_DVD" for a disc (sized by
// the folder holding it) or "_A_" / "_V_" and the lower-case extension, the size class and "_F".
QString failureLabel(const QString &loadType, const QString &path, const QStringList &audioList);

// A localised text with printf-style markers ("%d", "%@") filled in order; the translation is only a
// template, never a format string.
QString fillMarkers(const QString &english, const QStringList &values);

} // namespace MediaLoadResults
