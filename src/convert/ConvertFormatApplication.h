#pragma once

#include "FormatItem.h"
#include "MediaItemViewCtr.h"

#include <QList>
#include <QVariantMap>

class IM_MediaItem;
struct tagEncodeParamEx;

// Applying an output format to rows of the conversion list: the format's default encoding record
// goes into the row's item, fitted to the source, while the user's own encoder choices (the kept
// video words: speed, quality, threads, hardware) and the VR mode survive; then the item is told
// which streams can be copied without re-encoding, which the row shows as its smart mark.
//
// Formats come from the shared catalogue; an id it does not know gives a zeroed record and no
// extension. Where a record is passed it stands for the format's defaults: the parameters the user
// saved for the format in the settings sheet. Main thread.
namespace ConvertFormatApplication {

// One row gets format F. With useAutoMatchFourCC the copy decision may match codecs by FourCC.
// Re-applying a row's own format keeps its audio switched off (unless F's defaults turn it off).
void changeItemCtrlEncParam(MediaItemViewCtr &row, int formatId, bool useAutoMatchFourCC,
                            const tagEncodeParamEx *formatParam = nullptr);
// Every idle row (not waiting, converting, paused, adding to a library or exporting chapters) gets
// format F; every row loses its compression settings.
void applyToAllRows(const QList<MediaItemViewCtrPtr> &rows, int formatId, bool useAutoMatchFourCC,
                    const tagEncodeParamEx *formatParam = nullptr);
// Rows on the removed custom format move to its replacement, whatever their status.
void changeAllRemoveFormat(const QList<MediaItemViewCtrPtr> &rows, int removedId, int newId,
                           const tagEncodeParamEx *formatParam = nullptr);
// Compression settings ("kVCompressBitRateKey" in kbit/s, "kVCompressWidthKey",
// "kVCompressHeightKey"): a set bit rate (1,500,000 bit/s without one) and size; nothing is copied.
void setCompressionInfo(MediaItemViewCtr &row, const QVariantMap &settings);
// The same-as-source format of the row's source (its extension's sub-category under video, or audio
// for an item without video); -1 when there is none.
int smartFitFormatID(const MediaItemViewCtr &row);

// The same for an item outside the list (the compressor's): returns whether the output width changed
// for an item with video (its subtitle sizes follow the output size).
bool applyCompressionInfo(IM_MediaItem &item, const QVariantMap &settings);
// Gives an item outside the list format F: the output name's extension, the format's defaults (or
// formatParam) with the kept encoder words and the VR mode, then the copy decision; returns whether
// video is copied.
bool applyFormatToItem(IM_MediaItem &item, int formatId, bool useAutoMatchFourCC,
                       const tagEncodeParamEx *formatParam = nullptr);

// The label of a format choice: prefix ("All" or "Single"), "_<top category>_<category>", then the
// audio bit rate for an audio format, else "_Original" for a format that keeps the source's size, else
// "_<width>*<height>".
QString chooseFormatLabel(const QString &prefix, const FormatItem &format);

} // namespace ConvertFormatApplication
