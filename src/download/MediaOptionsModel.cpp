/*
 * Turns one sniffing result into the rows, texts and values of the media options window. setResult
 * keeps its own copy of the result, fills in missing sizes there and builds the descending
 * resolution list; the other methods read those two members and change nothing. A row is a
 * position in the resolution list, while size and format are looked up by the line count that row
 * stands for. After Download, the chosen rows and subtitle title are turned back into values the
 * same way.
 */
#include "MediaOptionsModel.h"

#include "QelFetchKit.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

void MediaOptionsModel::setResult(const ZQMediaSniffingResult &result)
{
    m_result = result;
    QList<int> qualities;
    for (ZQCandidateMedia &media : m_result.candidateMedias) {
        // Smaller candidates get no row but stay in m_result, so the lookups by quality can still
        // find them.
        if (media.mediaQuality < 240)
            continue;
        // Pages the extractor reads without sizes or length (a plain <video> element) still offer
        // their video; its size stays unknown rather than the row being dropped, which left only
        // the audio to download.
        if (media.fileSize == 0 && m_result.duration != 0)
            media.setFileSize(QelFetchKit::filesizeofResolution(int(media.mediaQuality), m_result.duration));
        qualities.append(int(media.mediaQuality));
    }
    // Two candidates of one quality give two rows with the same text, and the lookups by quality
    // answer for both with the candidate listed first.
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
        // Only a strictly nearer row replaces the best one: for 1080 and 480 the distances are 360
        // and 240, so row 1 wins; for 960 and 480 both are 240 and row 0 stays.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The first candidate of that quality decides, even when its size is still 0; a resolution that no
// candidate has gets an estimate from the length.
qint64 MediaOptionsModel::mediaSizeWithQuality(int resolution) const
{
    for (const ZQCandidateMedia &media : m_result.candidateMedias)
        if (int(media.mediaQuality) == resolution)
            return media.fileSize;
    return QelFetchKit::filesizeofResolution(resolution, m_result.duration);
}

// A resolution that no candidate has, such as the default 720 on a page without it, counts as mp4.
quint32 MediaOptionsModel::mediaFormatWithQuality(int resolution) const
{
    for (const ZQCandidateMedia &media : m_result.candidateMedias)
        if (int(media.mediaQuality) == resolution)
            return media.mediaFormat;
    return ZQMediaSniffingResult::fourCCForExtension(QStringLiteral("mp4"));
}

QString MediaOptionsModel::formatName(quint32 fourCC)
{
    // The first character sits in the highest byte; shorter names are padded with spaces, which
    // the trimming takes off.
    const char chars[4] = {char(fourCC >> 24), char(fourCC >> 16), char(fourCC >> 8), char(fourCC)};
    return QString::fromLatin1(chars, 4).trimmed();
}

QString MediaOptionsModel::formatColumnText(const QString &name)
{
    return name.toLower() == QLatin1String("mp4v") ? QStringLiteral("MP4") : name.toUpper();
}

QString MediaOptionsModel::audioSizeText(int bitrate) const
{
    // The division by 8 drops its remainder before the length is applied: 320 gives exactly 40,
    // but 100 would count as 12, not 12.5.
    const double megabytes = double(qint64(bitrate / 8) * m_result.duration) / 1024.0;
    return QString::asprintf("%.1fMB", megabytes);
}

// Without a valid video row, -1 means audio alone and 0 means that nothing was chosen. A row past
// the end of the list counts as none.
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
    // The same row test as in videoResolution, so an answer of -1 or 0 there goes with mp3 here.
    if (videoRow < 0 || videoRow >= m_resolutions.size())
        return formatName(ZQMediaSniffingResult::fourCCForExtension(QStringLiteral("mp3")));
    return formatName(mediaFormatWithQuality(m_resolutions[videoRow].toInt()));
}

QString MediaOptionsModel::subtitleDisplayName(const QString &code)
{
    // "en-GB", "pt_BR", "zh-Hans-CN": the language, then what sets the code apart from the plain
    // language (script, region, or a subtag we know no name for), so "en" and "en-GB" differ.
    const QStringList parts = code.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QLocale::Language language = QLocale::codeToLanguage(parts.first());
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return {};
    QStringList details;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // The length of a subtag tells what to look it up as: four characters a script, two or
        // three a territory. So "pt_BR" becomes "Portuguese (Brazil)".
        if (part.size() == 4) {
            const QLocale::Script script = QLocale::codeToScript(part);
            if (script != QLocale::AnyScript) {
                details << QLocale::scriptToString(script);
                continue;
            }
        } else if (part.size() == 2 || part.size() == 3) {
            const QLocale::Territory territory = QLocale::codeToTerritory(part);
            if (territory != QLocale::AnyTerritory) {
                details << QLocale::territoryToString(territory);
                continue;
            }
        }
        // Reached for other lengths and for lookups that found nothing: the raw subtag keeps the
        // titles apart.
        details << part;
    }
    const QString name = QLocale::languageToString(language);
    return details.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, details.join(QStringLiteral(", ")));
}

QList<QPair<QString, int>> MediaOptionsModel::subtitleMenu() const
{
    QList<QPair<QString, int>> items;
    QStringList titles;
    QStringList codes;
    for (int i = 0; i < m_result.candidateSubtitles.size(); ++i) {
        const QString &code = m_result.candidateSubtitles.at(i);
        QString name = subtitleDisplayName(code);
        // A code listed twice is one choice.
        if (name.isEmpty() || codes.contains(code))
            continue;
        codes << code;
        // The chosen row is found again by its title: two codes never share one.
        if (titles.contains(name))
            name = QStringLiteral("%1 [%2]").arg(name, code);
        if (titles.contains(name))
            continue;
        titles << name;
        // The index counts in candidateSubtitles, not in the menu: skipped codes make the two
        // differ.
        items.append({name, i});
    }
    return items;
}

QString MediaOptionsModel::subtitleCode(bool useDefaults, bool subtitlesOn, const QString &chosenTitle) const
{
    const QString fallback = QStringLiteral("en");
    if (useDefaults || !subtitlesOn || m_result.candidateSubtitles.isEmpty())
        return fallback;
    // The menu is built afresh from the same result, so the titles match those shown before as
    // long as setResult has not run in between.
    for (const auto &[title, index] : subtitleMenu())
        if (title == chosenTitle)
            return m_result.candidateSubtitles.value(index, fallback);
    return fallback;
}
