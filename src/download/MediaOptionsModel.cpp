#include "MediaOptionsModel.h"

#include "QelFetchKit.h"

#include <QLocale>

#include <algorithm>

void MediaOptionsModel::setResult(const ZQMediaSniffingResult &result)
{
    m_result = result;
    QList<int> qualities;
    for (ZQCandidateMedia &media : m_result.candidateMedias) {
        if (media.mediaQuality < 240)
            continue;
        if (media.fileSize == 0) {
            if (m_result.duration == 0)
                continue;
            media.setFileSize(QelFetchKit::filesizeofResolution(int(media.mediaQuality), m_result.duration));
        }
        qualities.append(int(media.mediaQuality));
    }
    std::stable_sort(qualities.begin(), qualities.end(), std::greater<int>());
    m_resolutions.clear();
    for (int quality : qualities)
        m_resolutions.append(QString::number(quality));
}

qint64 MediaOptionsModel::select720PResolution() const
{
    qint64 best = 0;
    int bestDistance = -1;
    for (qint64 i = 0; i < m_resolutions.size(); ++i) {
        const int distance = qAbs(m_resolutions[i].toInt() - 720);
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

qint64 MediaOptionsModel::mediaSizeWithQuality(int resolution) const
{
    for (const ZQCandidateMedia &media : m_result.candidateMedias)
        if (int(media.mediaQuality) == resolution)
            return media.fileSize;
    return QelFetchKit::filesizeofResolution(resolution, m_result.duration);
}

quint32 MediaOptionsModel::mediaFormatWithQuality(int resolution) const
{
    for (const ZQCandidateMedia &media : m_result.candidateMedias)
        if (int(media.mediaQuality) == resolution)
            return media.mediaFormat;
    return ZQMediaSniffingResult::fourCCForExtension(QStringLiteral("mp4"));
}

QString MediaOptionsModel::formatName(quint32 fourCC)
{
    const char chars[4] = {char(fourCC >> 24), char(fourCC >> 16), char(fourCC >> 8), char(fourCC)};
    return QString::fromLatin1(chars, 4).trimmed();
}

QString MediaOptionsModel::formatColumnText(const QString &name)
{
    return name.toLower() == QLatin1String("mp4v") ? QStringLiteral("MP4") : name.toUpper();
}

QString MediaOptionsModel::audioSizeText(int bitrate) const
{
    const double megabytes = double(qint64(bitrate / 8) * m_result.duration) / 1024.0;
    return QString::asprintf("%.1fMB", megabytes);
}

int MediaOptionsModel::videoResolution(bool useDefaults, qint64 videoRow, qint64 audioRow) const
{
    if (useDefaults)
        return 720;
    if (videoRow >= 0 && videoRow < m_resolutions.size())
        return m_resolutions[videoRow].toInt();
    return audioRow >= 0 ? -1 : 0;
}

QString MediaOptionsModel::videoFormat(bool useDefaults, qint64 videoRow) const
{
    if (useDefaults)
        return formatName(mediaFormatWithQuality(720));
    if (videoRow < 0 || videoRow >= m_resolutions.size())
        return formatName(ZQMediaSniffingResult::fourCCForExtension(QStringLiteral("mp3")));
    return formatName(mediaFormatWithQuality(m_resolutions[videoRow].toInt()));
}

QList<QPair<QString, int>> MediaOptionsModel::subtitleMenu() const
{
    QList<QPair<QString, int>> items;
    for (int i = 0; i < m_result.candidateSubtitles.size(); ++i) {
        const QLocale locale(m_result.candidateSubtitles[i]);
        if (locale.language() == QLocale::C)
            continue;
        const QString name = QLocale::languageToString(locale.language());
        if (!name.isEmpty())
            items.append({name, i});
    }
    return items;
}

QString MediaOptionsModel::subtitleCode(bool useDefaults, bool subtitlesOn, const QString &chosenTitle) const
{
    const QString fallback = QStringLiteral("en");
    if (useDefaults || !subtitlesOn || m_result.candidateSubtitles.isEmpty())
        return fallback;
    for (const auto &[title, index] : subtitleMenu())
        if (title == chosenTitle)
            return m_result.candidateSubtitles.value(index, fallback);
    return fallback;
}
