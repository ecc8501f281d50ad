/*
 * Prepares a short trial conversion: picks the section, writes the given settings into a copy of
 * the item and provides the folder for the result.
 */
#include "MediaPlayerCompressPreview.h"

#include "IM_MediaItemExtended.h"
#include "TrimSection.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
constexpr std::uint32_t kPreviewResolutionBit = 2;
}

QString MediaPlayerCompressPreview::workingFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = QDir(cache).filePath(QStringLiteral("Vantiqa/previewTmp"));
    // Permissions are narrowed just when the folder is created; an existing one is returned as it
    // is.
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return {};
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

MediaPlayerCompressPreview::Section MediaPlayerCompressPreview::previewSection(double begin, double length)
{
    Section section {begin, length};
    // Tests the full length, so it must precede the cut: 0 and 60 become 10 and 20, while 3 and 25
    // become 3 and 20. A moved section ends at 30, still inside the part.
    if (section.begin < 5.0 && section.length > 30.0)
        section.begin = 10.0;
    if (section.length > 20.0)
        section.length = 20.0;
    return section;
}

IM_MediaItemPtr MediaPlayerCompressPreview::prepareItem(const IM_MediaItem &item, const QVariantMap &settings)
{
    IM_MediaItemPtr copy = item.copy();
    tagEncodeParamEx &param = *copy->encodeParam();
    // From kbit/s to bit/s, 1500 becoming 1500000; the result must fit 32 bits, so the limit is
    // 2147483 kbit/s.
    if (settings.contains(bitRateKey()))
        param.VideoParam.VideoBitrate = std::int32_t(settings.value(bitRateKey()).toLongLong() * 1000);
    if (settings.contains(widthKey())) {
        // A missing height reads as 0, so pass both keys together.
        param.VideoParam.VideoWidth = settings.value(widthKey()).toInt();
        param.VideoParam.VideoHeight = settings.value(heightKey()).toInt();
        Extended::setEncParam(*copy, kPreviewResolutionBit, false);
    } else {
        Extended::setEncParam(*copy, kPreviewResolutionBit, true);
    }
    // Read before the trim sections are removed, since it is worked out from them.
    const Section section = previewSection(copy->trimBegin(), copy->trimLength());
    copy->removeAllTrimSections();
    copy->addTrimSection(TrimSection::create(section.begin, section.length));
    copy->mediaInfo().videoCopied = false;
    copy->mediaInfo().audioCopied = false;
    param.AudioParam.AudioRateMode = 0;
    return copy;
}
