/*
 * Checks how subtitle bytes are classified and what is then handed on for FFmpeg. The helpers
 * build a two-cue SRT text and convert it with iconv, so one text can be tried in many character
 * sets. The first test passes bytes straight to detect(); the second writes files and looks at the
 * path and encoding that forFFmpeg() returns. In both, an empty encoding means that no character
 * set has to be named.
 */
#include "SubtitleTextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The text in the character set, through iconv.
QByteArray encoded(const QString &text, const char *charset)
{
    // An empty result stands for failure, either an unknown charset or text it cannot hold, so
    // callers have to tell it apart from empty input.
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Room for four output bytes per UTF-8 byte, plus 16. iconv lowers outLeft as it writes, so
    // the size less outLeft is the length used: "Hello" as UTF-16LE gets 36 bytes, leaves 26 and
    // is cut to 10.
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return {};
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

QString srt(const QString &line1, const QString &line2)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first line would
    // stay as text.
    return QStringLiteral("1\n00:00:01,000 --> 00:00:03,500\n%1\n\n2\n00:00:04,000 --> 00:00:06,000\n%2\n\n")
        .arg(line1, line2);
}

} // namespace

TEST(SubtitleTextEncoding, FindsTheEncodingOfCommonSubtitleFiles)
{
    const QString russian = srt(QStringLiteral("Привет, как у тебя дела?"), QStringLiteral("Это не так. Вот оно!"));
    const QString japanese
        = srt(QStringLiteral("こんにちは、元気ですか？"), QStringLiteral("ありがとう。行きましょう"));
    const QString chinese = srt(QStringLiteral("你好，我们走吧。"), QStringLiteral("这是我的朋友，他很好。"));
    const QString french = srt(QStringLiteral("Ça va très bien, merci."), QStringLiteral("Où est le château ?"));
    const struct
    {
        const char *what;
        QByteArray text;
        QString expected;
    } cases[] = {
        {"ASCII", srt(QStringLiteral("Hello"), QStringLiteral("there")).toUtf8(), QString()},
        {"UTF-8", russian.toUtf8(), QString()},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + japanese.toUtf8(), QString()},
        {"UTF-16LE with a byte order mark", "\xFF\xFE" + encoded(russian, "UTF-16LE"), QString()},
        {"UTF-16LE", encoded(russian, "UTF-16LE"), QStringLiteral("UTF-16LE")},
        {"UTF-16BE", encoded(japanese, "UTF-16BE"), QStringLiteral("UTF-16BE")},
        {"windows-1251", encoded(russian, "WINDOWS-1251"), QStringLiteral("WINDOWS-1251")},
        {"KOI8-R", encoded(russian, "KOI8-R"), QStringLiteral("KOI8-R")},
        {"Shift-JIS", encoded(japanese, "SHIFT_JIS"), QStringLiteral("SHIFT_JIS")},
        {"GBK", encoded(chinese, "CP936"), QStringLiteral("CP936")},
        {"windows-1252", encoded(french, "WINDOWS-1252"), QStringLiteral("WINDOWS-1252")},
        {"empty", QByteArray(), QString()},
    };
    for (const auto &c : cases) {
        // Empty bytes with a charset expected mean that encoded() failed. The test stops there
        // instead of blaming detect(); the "empty" case passes because it expects nothing.
        ASSERT_TRUE(c.text.size() > 0 || c.expected.isEmpty()) << c.what;
        EXPECT_EQ(SubtitleTextEncoding::detect(c.text).toStdString(), c.expected.toStdString()) << c.what;
    }
}

// FFmpeg gets the file itself with the character set named, or a UTF-8 copy of a Unicode file without
// a byte order mark, which its reader cannot take whatever it is told.
TEST(SubtitleTextEncoding, HandsFFmpegWhatItCanRead)
{
    QTemporaryDir dir;
    const QString text = srt(QStringLiteral("Привет, как у тебя дела?"), QStringLiteral("Вот оно!"));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT, since ASSERT cannot be used in a lambda that returns a value. The file closes
        // when the lambda returns, so its bytes are on disk before forFFmpeg() reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const QString utf8 = write(QStringLiteral("a.srt"), text.toUtf8());
    const QString legacy = write(QStringLiteral("b.srt"), encoded(text, "WINDOWS-1251"));
    const QString wide = write(QStringLiteral("c.srt"), encoded(text, "UTF-16LE"));

    SubtitleTextEncoding::Source source = SubtitleTextEncoding::forFFmpeg(utf8);
    EXPECT_EQ(source.path, utf8);
    EXPECT_TRUE(source.encoding.isEmpty());
    source = SubtitleTextEncoding::forFFmpeg(legacy);
    EXPECT_EQ(source.path, legacy);
    EXPECT_EQ(source.encoding, QStringLiteral("WINDOWS-1251"));
    source = SubtitleTextEncoding::forFFmpeg(wide);
    // A different path shows that a copy was made. It keeps the .srt ending, needs no charset and
    // must decode to the very same text.
    EXPECT_NE(source.path, wide);
    EXPECT_TRUE(source.path.endsWith(QStringLiteral(".srt")));
    EXPECT_TRUE(source.encoding.isEmpty());
    QFile copy(source.path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(copy.readAll()), text);
    // A file that cannot be read comes back under its own path, not as an empty one.
    EXPECT_EQ(SubtitleTextEncoding::forFFmpeg(dir.filePath(QStringLiteral("missing.srt"))).path,
              dir.filePath(QStringLiteral("missing.srt")));
}
