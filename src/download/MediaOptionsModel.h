#pragma once

#include "ZQMediaSniffingResult.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The choice the media options window offers for one analysed page: the resolutions (highest first),
// the one MP3 bit rate, the subtitle languages, and what the user's choice amounts to.
class MediaOptionsModel
{
public:
    // Candidates below 240 lines are left out; an unknown size gets the engine's estimate when the
    // length is known, and stays unknown (0) otherwise.
    void setResult(const ZQMediaSniffingResult &result);
    const ZQMediaSniffingResult &result() const { return m_result; }
    QStringList resolutionArray() const { return m_resolutions; }
    QStringList bitrateArray() const { return {QStringLiteral("320")}; }

    // The row nearest to 720 lines; of two as near, the first (higher) one. 0 for an empty list.
    qint64 select720PResolution() const;

    qint64 mediaSizeWithQuality(int resolution) const;
    quint32 mediaFormatWithQuality(int resolution) const;
    // 'mp4 ' gives "mp4".
    static QString formatName(quint32 fourCC);
    // The table texts of a video row: "MP4" (for "mp4v" too) or the name in capitals.
    static QString formatColumnText(const QString &name);
    // (bit rate ÷ 8) × length ÷ 1024 as "%.1fMB": 320 kbps for 600 s is "23.4MB".
    QString audioSizeText(int bitrate) const;

    // The results after Download (chosen rows: -1 for none).
    int videoResolution(bool useDefaults, qint64 videoRow, qint64 audioRow) const;
    QString videoFormat(bool useDefaults, qint64 videoRow) const;
    // The title of a subtitle code in the language menu: "English", "English (United Kingdom)" for
    // "en-GB"; empty for a code of no known language.
    static QString subtitleDisplayName(const QString &code);
    // The language menu: (display name, index in the result's list) per code that has a name. No two
    // rows share a title.
    QList<QPair<QString, int>> subtitleMenu() const;
    QString subtitleCode(bool useDefaults, bool subtitlesOn, const QString &chosenTitle) const;

private:
    ZQMediaSniffingResult m_result;
    QStringList m_resolutions;
};
