/*
 * Turns the JSON printed for a page into a result object, and that object into a QVariantMap and
 * back. fromInfoJson gives nullopt only when the text is not a JSON object; a missing field inside
 * it just leaves an empty or zero value. toVariant and fromVariant share their key names, so a key
 * changed in one must change in the other.
 */
#include "ZQMediaSniffingResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include <limits>

quint32 ZQMediaSniffingResult::fourCCForExtension(const QString &extension)
{
    // "mp4" is padded to 'mp4 ' and packed first letter highest, giving 0x6D703420. A longer name
    // is cut, "mhtml" to 'mhtm', and an empty one gives four spaces, 0x20202020, not 0.
    QByteArray bytes = extension.trimmed().toLower().toLatin1().left(4);
    while (bytes.size() < 4)
        bytes.append(' ');
    // Without quint8, a Latin-1 letter above 0x7F could widen as a negative char and set all the
    // higher bits.
    return (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) | (quint32(quint8(bytes[2])) << 8)
        | quint32(quint8(bytes[3]));
}

qint64 ZQMediaSniffingResult::wholeCount(const QJsonValue &value)
{
    const double number = value.toDouble();
    if (!(number > 0)) // NaN too
        return 0;
    // 2^63 is the first double past the range; every double below it converts exactly.
    if (number >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    return qint64(number);
}

std::optional<ZQMediaSniffingResult> ZQMediaSniffingResult::fromInfoJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject info = doc.object();
    ZQMediaSniffingResult result;
    result.mediaTitle = info.value(QStringLiteral("title")).toString();
    result.duration = wholeCount(info.value(QStringLiteral("duration")));
    result.thumbnailUrl = info.value(QStringLiteral("thumbnail")).toString();
    result.isPlaylist = info.value(QStringLiteral("_type")).toString() == QStringLiteral("playlist");
    const QJsonArray formats = info.value(QStringLiteral("formats")).toArray();
    for (const QJsonValue &value : formats) {
        const QJsonObject format = value.toObject();
        ZQCandidateMedia media;
        // A format without a height gets 0, and qMax stops a negative one from wrapping to a huge
        // quint32.
        media.mediaQuality = quint32(qMax(0, format.value(QStringLiteral("height")).toInt()));
        // Sizes beyond 2 GiB are common: read them as doubles, never as int.
        media.fileSize = wholeCount(format.value(QStringLiteral("filesize")));
        // The approximate size is read only when the exact one is missing or not positive; with
        // neither, fileSize stays 0, meaning unknown.
        if (media.fileSize <= 0)
            media.fileSize = wholeCount(format.value(QStringLiteral("filesize_approx")));
        media.mediaFormat = fourCCForExtension(format.value(QStringLiteral("ext")).toString());
        result.candidateMedias.append(media);
    }
    // With no formats listed, a top-level url makes the object itself the single candidate, its
    // size left unknown.
    if (formats.isEmpty() && info.contains(QStringLiteral("url"))) {
        ZQCandidateMedia media;
        media.mediaQuality = quint32(qMax(0, info.value(QStringLiteral("height")).toInt()));
        media.mediaFormat = fourCCForExtension(info.value(QStringLiteral("ext")).toString());
        result.candidateMedias.append(media);
    }
    const QJsonObject subtitles = info.value(QStringLiteral("subtitles")).toObject();
    for (auto it = subtitles.begin(); it != subtitles.end(); ++it)
        result.candidateSubtitles.append(it.key());
    return result;
}

QVariantMap ZQMediaSniffingResult::toVariant() const
{
    QVariantList medias;
    // qint64 holds every quint32, so the narrowing in fromVariant gives back the same quality and
    // format.
    for (const ZQCandidateMedia &media : candidateMedias)
        medias.append(QVariantMap {{QStringLiteral("quality"), qint64(media.mediaQuality)},
                                   {QStringLiteral("size"), media.fileSize},
                                   {QStringLiteral("format"), qint64(media.mediaFormat)}});
    QVariantList subtitles;
    for (const QString &code : candidateSubtitles)
        subtitles.append(code);
    return {{QStringLiteral("title"), mediaTitle},       {QStringLiteral("duration"), duration},
            {QStringLiteral("medias"), medias},          {QStringLiteral("subtitles"), subtitles},
            {QStringLiteral("thumbnail"), thumbnailUrl}, {QStringLiteral("playlist"), isPlaylist}};
}

std::optional<ZQMediaSniffingResult> ZQMediaSniffingResult::fromVariant(const QVariantMap &map)
{
    // Only the presence of these two keys is checked: an empty title or list still loads, and
    // other missing keys give empty, 0 or false.
    if (!map.contains(QStringLiteral("title")) || !map.contains(QStringLiteral("medias")))
        return std::nullopt;
    ZQMediaSniffingResult result;
    result.mediaTitle = map.value(QStringLiteral("title")).toString();
    result.duration = map.value(QStringLiteral("duration")).toLongLong();
    result.thumbnailUrl = map.value(QStringLiteral("thumbnail")).toString();
    result.isPlaylist = map.value(QStringLiteral("playlist")).toBool();
    for (const QVariant &value : map.value(QStringLiteral("medias")).toList()) {
        const QVariantMap media = value.toMap();
        ZQCandidateMedia candidate;
        candidate.mediaQuality = quint32(media.value(QStringLiteral("quality")).toLongLong());
        candidate.fileSize = media.value(QStringLiteral("size")).toLongLong();
        candidate.mediaFormat = quint32(media.value(QStringLiteral("format")).toLongLong());
        result.candidateMedias.append(candidate);
    }
    for (const QVariant &value : map.value(QStringLiteral("subtitles")).toList())
        result.candidateSubtitles.append(value.toString());
    return result;
}
