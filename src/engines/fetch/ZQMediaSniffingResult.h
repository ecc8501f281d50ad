#pragma once

#include "ZQCandidateMedia.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the analysis of one page found: its title, its length, the resolutions offered and the
// subtitle languages. It can be written to and read back from a property-list dictionary.
class ZQMediaSniffingResult
{
public:
    QString mediaTitle;
    qint64 duration = 0; // seconds
    QList<ZQCandidateMedia> candidateMedias;
    QStringList candidateSubtitles; // language codes, in the page's order
    QString thumbnailUrl;
    bool isPlaylist = false;

    // Reads the JSON that the downloader program prints for a page (one video).
    static std::optional<ZQMediaSniffingResult> fromInfoJson(const QByteArray &json);
    // A JSON number as a whole count (seconds, bytes): what is not a positive number gives 0, and a
    // value past qint64's range gives its largest value (converting it as it stands is undefined).
    static qint64 wholeCount(const QJsonValue &value);
    // The FourCC of a container name: "mp4" gives 'mp4 '.
    static quint32 fourCCForExtension(const QString &extension);

    QVariantMap toVariant() const;
    static std::optional<ZQMediaSniffingResult> fromVariant(const QVariantMap &map);
};
