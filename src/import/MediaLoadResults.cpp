#include "MediaLoadResults.h"

#include "FourCC.h"
#include "Localizer.h"
#include "MediaProbe.h"
#include "MediaTypeLists.h"
#include "ZQMediaLoader.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace MediaLoadResults {

namespace {

constexpr double kDVDMinimumLength = 3.0;
constexpr double kFileMinimumLength = 0.2;

QString shownName(const QVariant &entry, const std::function<QString(const QString &)> &displayName)
{
    QString path;
    if (entry.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = entry.toMap();
        path = map.value(ZQMediaLoaderKeys::NameKey).toString();
        if (path.isEmpty())
            path = map.value(ZQMediaLoaderKeys::FileNameIDKey).toString();
    } else {
        path = entry.toString();
    }
    return QFileInfo(displayName ? displayName(path) : path).fileName();
}

} // namespace

IM_MediaItemPtr longestItem(const IM_MediaItemList &items)
{
    IM_MediaItemPtr longest;
    for (const auto &item : items) {
        if (item && (!longest || item->length() > longest->length()))
            longest = item;
    }
    return longest;
}

std::optional<IM_MediaItemList> keptItems(const IM_MediaItemList &items, bool isDVD, qint64 exportContent,
                                          int importType)
{
    if (isDVD && (exportContent == 0 || importType == 8 || importType == 9)) {
        const IM_MediaItemPtr longest = longestItem(items);
        if (longest && longest->hasVideo() && longest->length() >= kDVDMinimumLength)
            return IM_MediaItemList {longest};
        return std::nullopt;
    }
    if (importType == 13)
        return items;
    IM_MediaItemList kept;
    for (const auto &item : items) {
        if (!item)
            continue;
        if ((importType == 10 || importType == 11) && !item->hasVideo())
            continue;
        const double minimum
            = item->mediaType() != IM_MediaItem::MediaTypeFile ? kDVDMinimumLength : kFileMinimumLength;
        if (item->length() > 0 && item->length() < minimum)
            continue;
        if (importType == 0 || importType == 1)
            item->setEncodeParam(nullptr);
        kept << item;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept;
}

QString codecText(std::uint32_t fourCC)
{
    const QString text = FourCCToString(fourCC);
    if (!text.isEmpty())
        return text;
    QByteArray bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((fourCC >> shift) & 0xff));
    if (bytes.at(0) == '\0')
        bytes.remove(0, 1);
    while (!bytes.isEmpty() && bytes.back() == '\0')
        bytes.chop(1);
    return QString::fromLatin1(bytes);
}

bool isUnconvertible(const IM_MediaItem &item, const std::function<bool(const QString &codecName)> &canDecode)
{
    const ZQProgramInfo *program = item.programInfo();
    if (!program || !canDecode)
        return false;
    const MediaInfo &info = item.mediaInfo();
    for (const ZQStreamInfo *stream : {program->videoStreamWithID(info.currentVideoStreamId),
                                       program->audioStreamWithID(info.currentAudioStreamId)}) {
        if (stream && !stream->codecName.isEmpty() && !canDecode(stream->codecName))
            return true;
    }
    return false;
}

bool regionMismatch(const QString &discInfoOutput)
{
    if (!discInfoOutput.contains(QLatin1String("discRegion")))
        return false;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = discInfoOutput.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.size() < 2)
        return false;
    const auto number = [](const QString &word) -> std::optional<int> {
        const QStringList parts = word.split(QLatin1Char(':'));
        bool ok = false;
        const int value = parts.value(1).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    const std::optional<int> a = number(words.at(0));
    const std::optional<int> b = number(words.at(1));
    if (!a || !b)
        return false;
    return *a != 255 && *b != 255 && (*a | *b) == 255;
}

QString failureReason(int probeError)
{
    using Error = MediaProbe::ProbeError;
    switch (Error(probeError)) {
    case Error::NotMedia:
        return Localizer::string(QStringLiteral("not a media file"));
    case Error::Empty:
        return Localizer::string(QStringLiteral("the file is empty"));
    case Error::Truncated:
        return Localizer::string(QStringLiteral("the file is incomplete (truncated)"));
    case Error::NotReadable:
        return Localizer::string(QStringLiteral("the file cannot be read"));
    case Error::NotFound:
        return Localizer::string(QStringLiteral("the file no longer exists"));
    case Error::PathTooLong:
        return Localizer::string(QStringLiteral("the path is too long"));
    case Error::TimedOut:
        return Localizer::string(QStringLiteral("reading the file took too long"));
    case Error::None:
    case Error::Cancelled:
        break;
    }
    return {};
}

MediaLoaderPresenter::Message failedFilesMessage(const QVariantList &failed, const QVariantMap &reasons,
                                                 const std::function<QString(const QString &)> &displayName,
                                                 const QString &supportUrl)
{
    MediaLoaderPresenter::Message message;
    const qsizetype count = failed.size();
    const bool protectedFile = std::any_of(failed.cbegin(), failed.cend(), [](const QVariant &entry) {
        return entry.typeId() == QMetaType::QVariantMap
            && entry.toMap().value(ZQMediaLoaderKeys::ErrorTypeKey).toInt() == 2;
    });
    if (protectedFile) {
        message.text = count == 1 ? Localizer::string(QStringLiteral(
                           "This file was downloaded from iTunes and has DRM Protection which can't be removed. "))
                                  : Localizer::string(QStringLiteral("These files were downloaded from iTunes and has "
                                                                     "DRM Protection which can't be removed. "));
        message.button = QStringLiteral("OK");
        return message;
    }
    const bool several = count >= 2;
    message.text = fillMarkers(QStringLiteral("Loading completed. %d %@ failed to load! The failed %@:\r\n"),
                               {QString::number(count), several ? QStringLiteral("files") : QStringLiteral("file"),
                                several ? QStringLiteral("files are") : QStringLiteral("file is")})
                       .trimmed();
    // Every file is listed: the message box scrolls a long list.
    for (const QVariant &entry : failed) {
        const QString name = shownName(entry, displayName);
        const QString reason = failureReason(reasons.value(ZQMediaLoader::pathOfFile(entry), -1).toInt());
        message.details << (reason.isEmpty() ? name : QStringLiteral("%1 \u2014 %2").arg(name, reason));
    }
    // The note only leads somewhere when a support address is configured.
    if (!supportUrl.isEmpty()) {
        message.note = Localizer::string(QStringLiteral("What to do when a file does not load"));
        message.noteUrl = supportUrl;
    }
    message.button = Localizer::string(QStringLiteral("OK"));
    return message;
}

QString sizeClass(double mebibytes)
{
    struct Band
    {
        double low;
        double high; // < 0: no upper bound
        const char *text;
    };
    static constexpr Band bands[]
        = {{0, 10, "_0-10M"},      {10, 50, "_10-50M"},   {50, 100, "_50-100M"}, {100, 500, "_100-500M"},
           {500, 1024, "_500-1G"}, {1024, 2048, "_1-2G"}, {2048, 4096, "_2-4G"}, {4096, -1, "_4G+"}};
    for (const Band &band : bands) {
        if (mebibytes > band.low && (band.high < 0 || mebibytes < band.high))
            return QString::fromLatin1(band.text);
    }
    return QStringLiteral("_0");
}

QString failureLabel(const QString &loadType, const QString &path, const QStringList &audioList)
{
    QString label = loadType;
    QString sized = path;
    if (loadType == QLatin1String("DVD")) {
        label += QStringLiteral("_D_DVD");
        sized = QFileInfo(path).path();
    } else {
        const QString suffix = MediaTypeLists::lowerSuffix(path);
        const bool audio = !suffix.isEmpty() && audioList.contains(suffix);
        label += (audio ? QStringLiteral("_A_") : QStringLiteral("_V_")) + suffix;
    }
    return label + sizeClass(double(QFileInfo(sized).size()) / 1024.0 / 1024.0) + QStringLiteral("_F");
}

QString fillMarkers(const QString &english, const QStringList &values)
{
    const QString text = Localizer::string(english);
    static const QRegularExpression marker(QStringLiteral("%(?:d|@|ld|lu|i)"));
    QString result;
    qsizetype from = 0;
    qsizetype next = 0;
    QRegularExpressionMatchIterator it = marker.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.mid(from, match.capturedStart() - from);
        result += next < values.size() ? values.at(next) : match.captured();
        ++next;
        from = match.capturedEnd();
    }
    result += text.mid(from);
    return result;
}

} // namespace MediaLoadResults
