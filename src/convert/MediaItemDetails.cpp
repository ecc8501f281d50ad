#include "MediaItemDetails.h"

#include "ConvertArgumentBuilder.h"
#include "IM_MediaItem.h"
#include "IM_MediaItemExtended.h"
#include "TextFormatting.h"
#include "TimeString.h"
#include "tagEncodeParamEx.h"

#include <QFileInfo>

#include <cmath>

QString MediaItemDetails::sourceFormat(const QString &path)
{
    // The suffix is taken from the file name alone, so a dot in a folder name does not count; a
    // colon may follow it (a stream or title selector) and is cut off.
    QString ext = QFileInfo(path).suffix();
    const qsizetype colon = ext.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        ext.truncate(colon);
    ext = ext.toUpper();
    if (ext == QLatin1String("IFO"))
        return QStringLiteral("VOB");
    return ext;
}

QString MediaItemDetails::shownResolution(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String("0*0"))
        return kNone;
    return text;
}

qint64 MediaItemDetails::hardwareTargetSize(qint64 sourceSize, double trimLength, double length)
{
    // Without a length there is nothing to scale by: the whole source is kept.
    if (!(length > 0) || !std::isfinite(trimLength))
        return sourceSize;
    const double scaled = double(sourceSize) * trimLength / length;
    return scaled > 0 ? qint64(scaled) : 0;
}

MediaItemDetails MediaItemDetails::fromItem(const IM_MediaItem &item, bool hardwareMode, bool merged)
{
    MediaItemDetails d;
    const MediaInfo &info = item.mediaInfo();
    const QString srcResolution = hardwareMode ? QStringLiteral("%1*%2").arg(info.copyWidth).arg(info.copyHeight)
                                               : Extended::srcResolution(item);
    d.srcResolution = shownResolution(srcResolution);
    d.srcResolutionShown = d.srcResolution != kNone;
    d.srcFormat = sourceFormat(item.mediaPath());
    const qint64 sourceSize = Extended::getMediaSize(item);
    d.srcSize = convertSizeToMacOSString(sourceSize);
    d.srcTime = GetTimeString(item.length());

    // A picture that is copied (whole, or between a trim's cuts) keeps the source's size, whatever
    // size the record was fitted to.
    const QString dstResolution = ConvertArgumentBuilder::copiesPicture(item)
        ? QStringLiteral("%1*%2")
              .arg(info.copyWidth > 0 ? info.copyWidth : info.width)
              .arg(info.copyHeight > 0 ? info.copyHeight : info.height)
        : Extended::dstResolution(item);
    if (item.hasVideo() && item.encodeParam()->VideoDisable == 0)
        d.dstResolution = shownResolution(dstResolution);
    d.dstResolutionShown = d.dstResolution != kNone;
    d.dstTime = GetTimeString(item.trimLength());
    const QString ext = Extended::formatExt(item);
    d.dstFormat = ext.isEmpty() ? kNone : ext;
    const qint64 targetSize = hardwareMode ? hardwareTargetSize(sourceSize, item.trimLength(), item.length())
                                           : Extended::estimatedSize(item);
    d.dstSize = convertSizeToMacOSString(targetSize);

    d.metadataEnabled = item.supportMetadata();
    d.compressEnabled = !merged && Extended::supportVideoCompress(item);
    return d;
}

MediaItemDetails::Locks MediaItemDetails::locks(bool merged, int rowType)
{
    if (!merged)
        return {};
    switch (rowType) {
    case 0:
        return {true, false};
    case 1:
        return {true, true};
    case 2:
        return {false, true};
    case 3:
        return {};
    default:
        return {true, true};
    }
}
