#pragma once

#include "FetchError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The command lines given to the yt-dlp program and the lines read back from it.
namespace YtDlpCommand {

struct Request
{
    QString url;
    int content = 2; // the content bits of the request
    int quality = 0; // wanted picture height, 0 for the best
    QString format; // wanted container ("mp4"), or empty
    QString subtitleCode; // used only when content asks for subtitles
    QString cookiesFile; // a Netscape cookie file, or empty
    QString workDir; // where the files are written (the partial file stays there between runs)
    QString ffmpegPath;
    bool speedup = false;
};

// One run that prints the page's information as one JSON line and then downloads the video,
// printing progress lines and, at the end, the final file ("VQF <path>").
QStringList downloadArguments(const Request &request);
// The pattern of --sub-langs that matches exactly that language code ("en-GB" gives "en\\-GB").
QString subtitlePattern(const QString &code);
// One run that only prints the page's information (a playlist as its flat list of entries).
QStringList analysisArguments(const QString &url, bool playlist, const QString &cookiesFile);

struct Progress
{
    qint64 downloaded = 0;
    qint64 total = 0; // 0 when not known
    qint64 speed = 0; // bytes per second
    bool finished = false;
};
std::optional<Progress> parseProgressLine(const QByteArray &line);
// The path of a "VQF <path>" line.
std::optional<QString> parseFinalFileLine(const QByteArray &line);
// The last "ERROR:" line of the program's error output, without the prefix; else its last line.
QString errorMessage(const QByteArray &standardError);

// What a failure message of the program comes to: the page is missing, refused, holds no video, or
// the site could not be reached.
FetchError::Reason failureReason(const QString &message);

// A Netscape cookie file for the host from a "name=value; name2=value2" text.
QByteArray netscapeCookies(const QString &cookieHeader, const QString &host);

} // namespace YtDlpCommand
