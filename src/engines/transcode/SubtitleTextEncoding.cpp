#include "SubtitleTextEncoding.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "IM_Logger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <iconv.h>

#include <cerrno>
#include <optional>

namespace {

// The part of a file the guess is made from.
constexpr qsizetype kSampleBytes = 256 * 1024;
// Larger files are no subtitles this reader is given.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

// Legacy character sets of the subtitle encoding menu, in the order that wins a tie (the most used
// first). Stateful ISO-2022 forms are 7-bit and read as UTF-8 already.
constexpr const char *kLegacyCandidates[] = {
    "WINDOWS-1252", "WINDOWS-1251", "SHIFT_JIS",    "CP932",        "CP936",        "BIG5",
    "EUC-KR",       "CP949",        "WINDOWS-1250", "WINDOWS-1253", "WINDOWS-1254", "WINDOWS-1255",
    "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258", "CP874",        "KOI8-R",       "KOI8-U",
    "EUC-JP",       "BIG5-HKSCS",   "CP950",        "EUC-TW",       "ISO-8859-5",   "MAC-CYRILLIC",
    "ISO-8859-2",   "ISO-8859-7",   "ISO-8859-9",   "ISO-8859-13",  "ISO-8859-15",  "GB18030",
};

// The text in UTF-8, or nothing when the bytes are not valid in the character set. With
// `truncated`, a character cut short at the very end is dropped.
std::optional<QByteArray> toUtf8(const QByteArray &bytes, const char *charset, bool truncated)
{
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out;
    out.resize(bytes.size() * 4 + 16);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    iconv_close(cd);
    if (rc == size_t(-1) && !(error == EINVAL && truncated))
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

bool startsWithByteOrderMark(const QByteArray &text)
{
    return text.startsWith("\xEF\xBB\xBF") || text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF");
}

// UTF-32 or UTF-16 without a byte order mark: subtitle text always holds ASCII (numbers, times, line
// ends), whose high bytes are zero at fixed places of each unit.
QString wideUnicodeForm(const QByteArray &text)
{
    const auto zeroShare = [&](int unit, int offset) {
        const qsizetype units = text.size() / unit;
        if (units == 0)
            return 0.0;
        qsizetype zeros = 0;
        for (qsizetype i = 0; i < units; ++i)
            zeros += text.at(i * unit + offset) == '\0' ? 1 : 0;
        return double(zeros) / double(units);
    };
    if (text.size() < 8)
        return {};
    if (zeroShare(4, 2) > 0.95 && zeroShare(4, 3) > 0.95 && zeroShare(4, 0) < 0.05)
        return QStringLiteral("UTF-32LE");
    if (zeroShare(4, 0) > 0.95 && zeroShare(4, 1) > 0.95 && zeroShare(4, 3) < 0.05)
        return QStringLiteral("UTF-32BE");
    if (zeroShare(2, 1) > 0.2 && zeroShare(2, 0) < 0.02)
        return QStringLiteral("UTF-16LE");
    if (zeroShare(2, 0) > 0.2 && zeroShare(2, 1) < 0.02)
        return QStringLiteral("UTF-16BE");
    return {};
}

enum class Script { None, Latin, Greek, Cyrillic, Other };

Script scriptOf(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
        return Script::Latin;
    if (c >= 0x370 && c <= 0x3FF)
        return Script::Greek;
    if (c >= 0x400 && c <= 0x4FF)
        return Script::Cyrillic;
    return QChar::isLetter(c) ? Script::Other : Script::None;
}

// How much one character looks like subtitle text rather than a wrong reading of it.
double characterScore(char32_t c)
{
    if (c == U'\t' || c == U'\n' || c == U'\r')
        return 0;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD)
        return -5;
    if (c < 0x80)
        return 0;
    if (c <= 0xBF) // « » ° and the no-break space are common; the other signs of this row are not
        return c == 0xA0 || c == 0xAB || c == 0xBB || c == 0xB0 ? 0 : -1;
    const auto cased = [c] { return QChar::isLower(c) ? 1.0 : 0.5; };
    if (c <= 0x24F)
        return c == 0xD7 || c == 0xF7 ? -1 : cased();
    if (c >= 0x370 && c <= 0x3FF)
        return cased();
    if (c >= 0x410 && c <= 0x44F) {
        static const QString common = QStringLiteral("оеаинтсрвл");
        return common.contains(QChar(char16_t(c))) ? 2 : cased();
    }
    if (c >= 0x400 && c <= 0x45F)
        return c == 0x401 || c == 0x451 ? 1 : 0;
    if ((c >= 0x5D0 && c <= 0x5EA) || (c >= 0x621 && c <= 0x64A) || (c >= 0xE01 && c <= 0xE5B))
        return 1;
    switch (c) {
    case 0x2013:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2022:
    case 0x2026:
        return 0;
    default:
        break;
    }
    if (c >= 0x3000 && c <= 0x303F)
        return 1;
    if (c >= 0x3041 && c <= 0x30FF)
        return 3;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3))
        return 2;
    if (c >= 0xFF01 && c <= 0xFF5E)
        return 1;
    return -1;
}

// Wrong readings of 8-bit text give letters of another script inside words and capitals after
// small letters.
double textScore(const QString &text)
{
    double score = 0;
    char32_t previous = 0;
    for (const char32_t c : text.toUcs4()) {
        score += characterScore(c);
        const Script script = scriptOf(c);
        const Script before = scriptOf(previous);
        if (script != Script::None && before != Script::None && (c >= 0x80 || previous >= 0x80)) {
            if (script != before)
                score -= 2;
            else if (QChar::isUpper(c) && QChar::isLower(previous))
                score -= 3;
        }
        previous = c;
    }
    return score;
}

QByteArray sampleOf(const QByteArray &text, bool *truncated)
{
    *truncated = text.size() > kSampleBytes;
    if (!*truncated)
        return text;
    // Cut at a line end: no character of an ASCII-based set is cut there.
    QByteArray sample = text.left(kSampleBytes);
    const qsizetype end = sample.lastIndexOf('\n');
    if (end > 0) {
        sample.truncate(end + 1);
        *truncated = false;
    }
    return sample;
}

} // namespace

QString SubtitleTextEncoding::detect(const QByteArray &text)
{
    if (text.isEmpty() || startsWithByteOrderMark(text))
        return {};
    bool truncated = false;
    const QString wide = wideUnicodeForm(text.left(kSampleBytes));
    if (!wide.isEmpty())
        return toUtf8(text.left(kSampleBytes), wide.toLatin1().constData(), true) ? wide : QString();

    const QByteArray sample = sampleOf(text, &truncated);
    if (toUtf8(sample, "UTF-8", truncated))
        return {};
    QString best;
    double bestScore = 0;
    for (const char *charset : kLegacyCandidates) {
        const std::optional<QByteArray> decoded = toUtf8(sample, charset, truncated);
        if (!decoded)
            continue;
        const double score = textScore(QString::fromUtf8(*decoded));
        if (score > bestScore) {
            bestScore = score;
            best = QString::fromLatin1(charset);
        }
    }
    return best;
}

SubtitleTextEncoding::Source SubtitleTextEncoding::forFFmpeg(const QString &path)
{
    Source source {path, {}};
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return source;
    const QByteArray text = file.readAll();
    const QString detected = detect(text);
    if (!detected.startsWith(QLatin1String("UTF-"))) {
        source.encoding = detected;
        return source;
    }

    // A Unicode form without a byte order mark: FFmpeg gets a UTF-8 copy.
    const std::optional<QByteArray> utf8 = toUtf8(text, detected.toLatin1().constData(), false);
    const QString folder = AppPaths::temporaryFolder() + QStringLiteral("/Subtitles");
    if (!utf8 || !AppPaths::ensurePrivateFolder(folder))
        return source;
    const QString suffix = QFileInfo(path).suffix();
    const QString copy = folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex())
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    QString error;
    if (!QFileInfo::exists(copy) && !writeFileAtomically(copy, *utf8, &error)) {
        IM_Logger::error(QStringLiteral("Cannot write a UTF-8 copy of the subtitle %1: %2").arg(path, error));
        return source;
    }
    source.path = copy;
    return source;
}
