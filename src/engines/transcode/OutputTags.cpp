#include "OutputTags.h"

#include "ID3Info.h"
#include "IM_MediaItem.h"

namespace {

const QString kKeptKey = QStringLiteral("ID3InfoToEncodingKey");

int positive(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// "3/12", "3", or nothing.
QString numberOf(const QString &number, const QString &count)
{
    const int n = positive(number);
    if (n == 0)
        return {};
    const int of = positive(count);
    return of > 0 ? QStringLiteral("%1/%2").arg(n).arg(of) : QString::number(n);
}

} // namespace

void OutputTags::setDataInfoToEncoding(IM_MediaItem &item)
{
    item.setValue(kKeptKey, true);
}

bool OutputTags::isKeptForEncoding(const IM_MediaItem &item)
{
    return item.value(kKeptKey).toBool();
}

QStringList OutputTags::arguments(const IM_MediaItem &item)
{
    if (!isKeptForEncoding(item))
        return {};
    const ID3Info &tags = item.id3Info();
    const QString date = !tags.releaseDate.trimmed().isEmpty() ? tags.releaseDate.trimmed()
        : tags.year > 0                                        ? QString::number(tags.year)
                                                               : QString();
    const std::pair<const char *, QString> values[] = {
        {"title", tags.title},
        {"artist", tags.artist},
        {"album_artist", tags.albumArtist},
        {"album", tags.album},
        {"genre", tags.genre},
        {"comment", tags.comment},
        {"date", date},
        {"track", numberOf(tags.trackNumber, tags.trackCount)},
        {"disc", numberOf(tags.discNumber, tags.discCount)},
    };
    QStringList args;
    for (const auto &[key, value] : values) {
        // An emptied field clears the tag the source may have brought.
        args << QStringLiteral("-metadata") << QLatin1String(key) + QLatin1Char('=') + value;
    }
    return args;
}
