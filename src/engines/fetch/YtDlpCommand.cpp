/*
 * Builds the argument lists for yt-dlp and turns its output back into values. The prefixes "VQP "
 * and "VQF " are written out in the download arguments and again as the tags the line parsers
 * test, so both places must change together. A parser answers nullopt for a line that is not its
 * own, which lets the reader try them in turn. The functions keep no state between calls.
 */
#include "YtDlpCommand.h"

#include "ZQMediaDownloadTask.h"

#include <QList>

namespace {

const QByteArray kProgressTag = QByteArrayLiteral("VQP ");
const QByteArray kFileTag = QByteArrayLiteral("VQF ");
constexpr int kMp3Kbps = 320;

QStringList commonArguments()
{
    // The user's own configuration of the program must not change what we parse.
    return {QStringLiteral("--ignore-config"), QStringLiteral("--no-warnings"), QStringLiteral("--no-color")};
}

// A field may be "NA" or a fraction: "1234.5" becomes 1234, while text, zero and negative numbers
// become 0, which stands for unknown.
qint64 progressNumber(const QByteArray &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? qint64(value) : 0;
}

} // namespace

QString YtDlpCommand::subtitlePattern(const QString &code)
{
    QString pattern;
    for (const QChar c : code) {
        // Letters and digits stay bare, because a backslash before one could form a pattern class
        // such as \d.
        if (!c.isLetterOrNumber())
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern;
}

QStringList YtDlpCommand::downloadArguments(const Request &request)
{
    QStringList args = commonArguments();
    // --dump-json and --print would otherwise make the program quiet or only simulate, so
    // --progress and --no-simulate bring the progress lines and the download back. --newline ends
    // each update with a line feed, which the dispatcher's reader splits on. The title is cut to
    // 150 bytes, not characters, because file systems limit names in bytes.
    args << QStringLiteral("--newline") << QStringLiteral("--progress") << QStringLiteral("--progress-template")
         << QStringLiteral("download:VQP %(progress.downloaded_bytes)s %(progress.total_bytes)s "
                           "%(progress.total_bytes_estimate)s %(progress.speed)s %(progress.status)s")
         << QStringLiteral("--dump-json") << QStringLiteral("--no-simulate") << QStringLiteral("--print")
         << QStringLiteral("after_move:VQF %(filepath)s") << QStringLiteral("--no-playlist")
         << QStringLiteral("--continue") << QStringLiteral("-P") << request.workDir << QStringLiteral("-o")
         << QStringLiteral("%(title).150B.%(ext)s");
    // Without a path the program looks for ffmpeg itself.
    if (!request.ffmpegPath.isEmpty())
        args << QStringLiteral("--ffmpeg-location") << request.ffmpegPath;
    // Audio wins when the video bit is set as well, and quality and format are then ignored.
    if (request.content & ZQMediaDownloadTask::ContentAudio) {
        // The one audio choice offered is "MP3 320Kbps": a constant 320 kbit/s, in stereo. Left to
        // itself the extractor picks a variable rate that falls to 32 kbit/s mono on simple sound.
        args << QStringLiteral("-f") << QStringLiteral("ba/b") << QStringLiteral("-x")
             << QStringLiteral("--audio-format") << QStringLiteral("mp3") << QStringLiteral("--audio-quality")
             << QStringLiteral("%1K").arg(kMp3Kbps) << QStringLiteral("--postprocessor-args")
             << QStringLiteral("ExtractAudio:-ac 2");
    } else {
        const QString height = request.quality > 0 ? QStringLiteral("[height<=%1]").arg(request.quality) : QString();
        const QString ext = request.format.isEmpty() ? QString() : QStringLiteral("[ext=%1]").arg(request.format);
        // The program takes the first alternative between slashes that it can satisfy, so the list
        // loosens step by step: height and container, height alone, then anything. For 720 and
        // "mp4" it begins "bv*[height<=720][ext=mp4]+ba/b[height<=720][ext=mp4]" and ends
        // "bv*+ba/b", so a wish that cannot be met does not fail the download.
        QStringList choices;
        if (!ext.isEmpty())
            choices << QStringLiteral("bv*%1%2+ba/b%1%2").arg(height, ext);
        choices << QStringLiteral("bv*%1+ba/b%1").arg(height) << QStringLiteral("bv*+ba/b");
        args << QStringLiteral("-f") << choices.join(QLatin1Char('/'));
    }
    // Subtitles only when they were asked for, in exactly the chosen language: the program reads the
    // list as patterns matched against the whole code, separated by commas, so the code is escaped
    // ("en" must not take "en-GB", and no character of a code may widen the choice).
    if ((request.content & ZQMediaDownloadTask::ContentSubtitle) && !request.subtitleCode.isEmpty())
        args << QStringLiteral("--write-subs") << QStringLiteral("--sub-langs")
             << subtitlePattern(request.subtitleCode);
    if (request.speedup)
        args << QStringLiteral("--concurrent-fragments") << QStringLiteral("3");
    if (!request.cookiesFile.isEmpty())
        args << QStringLiteral("--cookies") << request.cookiesFile;
    // The address after "--", so that one starting with "-" is never read as an option.
    args << QStringLiteral("--") << request.url;
    return args;
}

QStringList YtDlpCommand::analysisArguments(const QString &url, bool playlist, const QString &cookiesFile)
{
    QStringList args = commonArguments();
    args << QStringLiteral("--dump-single-json");
    // The flat list names the entries without opening each video's page. The explicit yes or no
    // decides for an address that names both a video and a list.
    if (playlist)
        args << QStringLiteral("--flat-playlist") << QStringLiteral("--yes-playlist");
    else
        args << QStringLiteral("--no-playlist");
    if (!cookiesFile.isEmpty())
        args << QStringLiteral("--cookies") << cookiesFile;
    args << QStringLiteral("--") << url;
    return args;
}

// "VQP 1000 NA 4000 250.7 downloading" gives 1000 bytes of 4000 at 250 bytes per second, not
// finished.
std::optional<YtDlpCommand::Progress> YtDlpCommand::parseProgressLine(const QByteArray &line)
{
    if (!line.startsWith(kProgressTag))
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(kProgressTag.size()).trimmed().split(' ');
    // The template prints five fields; a line with fewer is refused before fields[4] is read.
    if (fields.size() < 5)
        return std::nullopt;
    Progress progress;
    progress.downloaded = progressNumber(fields[0]);
    progress.total = progressNumber(fields[1]);
    // The exact total is preferred and the estimate fills in for it. If both are unknown the total
    // stays 0, and the dispatcher keeps the size it had.
    if (progress.total == 0)
        progress.total = progressNumber(fields[2]);
    progress.speed = progressNumber(fields[3]);
    progress.finished = fields[4] == "finished";
    return progress;
}

std::optional<QString> YtDlpCommand::parseFinalFileLine(const QByteArray &line)
{
    if (!line.startsWith(kFileTag))
        return std::nullopt;
    QByteArray path = line.mid(kFileTag.size());
    // Only line ends are cut; trimmed() would also take spaces that belong to the file name.
    while (path.endsWith('\n') || path.endsWith('\r'))
        path.chop(1);
    return QString::fromUtf8(path);
}

QString YtDlpCommand::errorMessage(const QByteArray &standardError)
{
    const QList<QByteArray> lines = standardError.split('\n');
    QString last;
    // Going backwards, the first "ERROR:" line met is the latest one and is returned at once.
    // Until then the bottom non-empty line is kept as the fallback; output with no text gives an
    // empty string.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QByteArray line = it->trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith("ERROR:"))
            return QString::fromUtf8(line.mid(6).trimmed());
        if (last.isEmpty())
            last = QString::fromUtf8(line);
    }
    return last;
}

// Matches parts of the text without regard to case, and the first group that matches wins, so the
// order of the tests matters: a message with both "Unable to extract" and "timed out" counts as
// NoVideo. Unmatched text, such as "HTTP Error 500", gives Other.
FetchError::Reason YtDlpCommand::failureReason(const QString &message)
{
    using Reason = FetchError::Reason;
    const auto has
        = [&message](const char *text) { return message.contains(QLatin1String(text), Qt::CaseInsensitive); };
    if (has("HTTP Error 404") || has("HTTP Error 410") || has("404: Not Found"))
        return Reason::NotFound;
    if (has("HTTP Error 401") || has("HTTP Error 403") || has("403: Forbidden") || has("login required")
        || has("Sign in to confirm") || has("members-only") || has("private video"))
        return Reason::Forbidden;
    if (has("Unsupported URL") || has("No video formats found") || has("No media found")
        || has("does not contain any video") || has("Unable to extract"))
        return Reason::NoVideo;
    if (has("urlopen error") || has("Connection refused") || has("timed out") || has("Name or service not known")
        || has("Temporary failure in name resolution") || has("Network is unreachable") || has("No route to host")
        || has("Connection reset") || has("getaddrinfo") || has("Remote end closed") || has("Failed to resolve")
        || has("Unable to connect"))
        return Reason::Network;
    return Reason::Other;
}

QByteArray YtDlpCommand::netscapeCookies(const QString &cookieHeader, const QString &host)
{
    // Readers of this format recognise the file by its first line.
    QByteArray file = "# Netscape HTTP Cookie File\n";
    // The leading dot goes with the TRUE written below: the cookies also apply to subdomains of
    // the host.
    const QString domain = host.startsWith(QLatin1Char('.')) ? host : QLatin1Char('.') + host;
    for (const QString &part : cookieHeader.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Splits at the first "=", so "sid=a=b" gives the name "sid" and the value "a=b". A part
        // without "=", or starting with it, is skipped.
        if (eq <= 0)
            continue;
        const QString name = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        // Tabs and line ends would break the file's lines.
        if (name.contains(QLatin1Char('\t')) || name.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\t'))
            || value.contains(QLatin1Char('\n')))
            continue;
        // Tab-separated fields: domain, subdomains included, path, secure only, expiry, name,
        // value. FALSE lets the cookie go over plain http too, and expiry 0 marks a session
        // cookie.
        file += domain.toUtf8() + "\tTRUE\t/\tFALSE\t0\t" + name.toUtf8() + '\t' + value.toUtf8() + '\n';
    }
    return file;
}
