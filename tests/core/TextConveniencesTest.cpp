/*
 * Pins the results of small text helpers with literal inputs and expected outputs: escape
 * decoding, colours, Base64, trimming and splitting, dates, property lists, addresses and integer
 * streams. The tests share no state and can run in any order. Those with many similar inputs walk
 * a table and stream the input into the failure message, which identifies the failing row. Many
 * rows hold the edges that callers may lean on, such as null strings, missing markers and
 * malformed text.
 */
#include "Enhance.h"
#include "FSRef.h"
#include "GolobFun.h"
#include "IntReaderWriter.h"
#include "NSDataAdditions.h"
#include "URL.h"

#include <QBuffer>
#include <gtest/gtest.h>

TEST(TextConveniences, PercentEscapesDecodeOnlyTheKnownUpperCaseOnes)
{
    // Hex digits match in upper case only, so "%2f" stays as it is. Decoding is not a single pass:
    // "%2520" first turns into "%20" and that into a space, which means "%25" has to be handled
    // before "%20". A bare "%" at the end is kept.
    const std::pair<const char *, const char *> cases[] = {
        {"a%2Fb%20c", "a/b c"}, {"a%2fb", "a%2fb"},
        {"%2520", " "},         {"%3A%3B%2C%27%28%29%2A%21%7E%2B%3D%3F%26%22%09", ":;,'()*!~+=?&\"\t"},
        {"100%", "100%"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(GolobFun::replacePercentString(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(TextConveniences, HtmlEntitiesDecodeOnceFromTheResourceTable)
{
    // Unlike the percent escapes, the result of one replacement is not decoded again: "&amp;lt;"
    // gives "&lt;" and not "<". Unknown names and stray "&" or ";" pass through unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&lt;b&gt; &quot;x&quot; &#39;y&#39;", "<b> \"x\" 'y'"},
        {"caf&eacute; &copy; 2024", "caf\xC3\xA9 \xC2\xA9 2024"},
        {"&amp;lt; stays escaped once", "&lt; stays escaped once"},
        {"no entities here", "no entities here"},
        {"&unknown; & ;", "&unknown; & ;"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(GolobFun::convertHtml(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(TextConveniences, HexColoursFallBackToWhite)
{
    // Surrounding whitespace and a "#" or "0x" prefix are dropped, then exactly six hex digits
    // must remain. "102030" splits into 0x10, 0x20 and 0x30, giving 16, 32 and 48; four or seven
    // digits, or a "G", give white.
    const std::pair<const char *, QColor> cases[] = {
        {"#FF0000", QColor(255, 0, 0)}, {"0x00ff80", QColor(0, 255, 128)}, {"  102030\n", QColor(16, 32, 48)},
        {"FF00", QColor(Qt::white)},    {"#FF00000", QColor(Qt::white)},   {"#GG0000", QColor(Qt::white)},
        {"", QColor(Qt::white)},
    };
    for (const auto &[in, colour] : cases) {
        const QColor c = GolobFun::colorWithHexString(QLatin1String(in));
        // Comparing the packed 8-bit values leaves out the colour spec and 16-bit components that
        // QColor's own == also looks at.
        EXPECT_EQ(c.rgba(), colour.rgba()) << in;
    }
}

TEST(TextConveniences, VideoSiteAddresses)
{
    EXPECT_TRUE(GolobFun::isYouTubeURL(QStringLiteral("https://WWW.YouTube.com/watch?v=1")));
    EXPECT_TRUE(GolobFun::isYouTubeURL(QStringLiteral("http://youtu.be/abc")));
    EXPECT_FALSE(GolobFun::isYouTubeURL(QStringLiteral("https://example.org/video")));
}

TEST(TextConveniences, Base64DecodesLenientlyAndEncodesWithLineBreaks)
{
    using namespace NSDataAdditions;
    EXPECT_EQ(dataWithBase64EncodedString(QStringLiteral("aGVsbG8=")), QByteArray("hello"));
    // A line break inside the text is skipped, and the missing "=" at the end is tolerated.
    EXPECT_EQ(dataWithBase64EncodedString(QStringLiteral("aGVs\nbG8")), QByteArray("hello"));
    // Decoding ends at the first "=", so the characters after it add nothing to "hi".
    EXPECT_EQ(dataWithBase64EncodedString(QStringLiteral("aGk=IGlnbm9yZWQ=")), QByteArray("hi"));
    // Two characters carry 12 bits, enough for one byte; three carry 18, enough for two. A single
    // character has only 6 bits and yields no byte at all.
    EXPECT_EQ(dataWithBase64EncodedString(QStringLiteral("YQ")), QByteArray("a"));
    EXPECT_EQ(dataWithBase64EncodedString(QStringLiteral("YWI")), QByteArray("ab"));
    EXPECT_EQ(dataWithBase64EncodedString(QStringLiteral("Y")), QByteArray());
    EXPECT_EQ(dataWithBase64EncodedString(QString()), QByteArray());

    EXPECT_EQ(base64Encoding(QByteArray("hello")), QStringLiteral("aGVsbG8="));
    EXPECT_EQ(base64Encoding(QByteArray()), QString());
    // Twelve bytes become 16 characters, so both lines are full and even the last one ends in a
    // newline.
    EXPECT_EQ(base64EncodingWithLineLength(QByteArray("abcdefghijkl"), 8), QStringLiteral("YWJjZGVm\nZ2hpamts\n"));
    // Breaks fall only between groups of four characters. With a limit of 6, the line ends after
    // the second group, at 8 characters, and the short last line gets no newline.
    EXPECT_EQ(base64EncodingWithLineLength(QByteArray("abcdefg"), 6), QStringLiteral("YWJjZGVm\nZw=="));

    // Round trip over every byte value.
    QByteArray all;
    // 256 is one more than a multiple of three, so this input also exercises the "==" padding.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The 344 encoded characters exceed 76 per line, so the decoder must skip the inserted
    // newlines to return the same bytes.
    EXPECT_EQ(dataWithBase64EncodedString(base64EncodingWithLineLength(all, 76)), all);
    EXPECT_EQ(base64Encoding(all), QString::fromLatin1(all.toBase64()));

    const QByteArray data("\x89PNG\r\n", 6);
    EXPECT_TRUE(hasPrefixBytes(data, "\x89P", 2));
    EXPECT_TRUE(hasSuffixBytes(data, "\r\n", 2));
    EXPECT_FALSE(hasPrefixBytes(data, "PN", 2));
    // A null pointer, a zero length and a length beyond the data (7 against 6 bytes) all answer
    // false; an empty prefix does not count as a match.
    EXPECT_FALSE(hasPrefixBytes(data, nullptr, 2));
    EXPECT_FALSE(hasPrefixBytes(data, "\x89", 0));
    EXPECT_FALSE(hasSuffixBytes(data, "1234567", 7));
}

TEST(TextConveniences, StringHelpers)
{
    using namespace Enhance;
    // The first character sits in the highest byte: 0x61 is "a" and 0x31 is "1".
    EXPECT_EQ(stringWithFourCharCode(0x61766331), QStringLiteral("avc1"));
    EXPECT_EQ(fourCharCode(QStringLiteral("mp4a")), 0x6d703461u);
    // A code shorter than four characters is filled with zero bytes at the low end.
    EXPECT_EQ(fourCharCode(QStringLiteral("ab")), 0x61620000u);
    EXPECT_EQ(trimStart(QStringLiteral("http://x"), QStringLiteral("http://")), QStringLiteral("x"));
    EXPECT_EQ(trimStart(QStringLiteral("x"), QString()), QStringLiteral("x"));
    // Only one occurrence of the suffix is removed, not every repetition.
    EXPECT_EQ(trimEnd(QStringLiteral("a.mp4.mp4"), QStringLiteral(".mp4")), QStringLiteral("a.mp4"));
    // Quotes inside the text go as well, not just the outer pair.
    EXPECT_EQ(trimQuotedString(QStringLiteral("\"a\"b\"")), QStringLiteral("ab"));
    // The empty part between two adjacent separators is kept, so positions in the list stay
    // meaningful.
    EXPECT_EQ(split(QStringLiteral("a,b,,c"), QStringLiteral(",")),
              (QStringList {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
    EXPECT_EQ(split(QStringLiteral("abc"), QString()), QStringList {QStringLiteral("abc")});
    // The result runs from the opening marker to the first closing marker after it. If the closing
    // marker is missing, the whole input comes back, so a caller can't tell failure from the text
    // alone.
    EXPECT_EQ(splitEnd(QStringLiteral("x[a]b]"), QStringLiteral("["), QStringLiteral("]")), QStringLiteral("a"));
    EXPECT_EQ(splitEnd(QStringLiteral("x[a"), QStringLiteral("["), QStringLiteral("]")), QStringLiteral("x[a"));
    // The pattern must cover the whole text, which is why the trailing space below fails. An
    // invalid pattern counts as no match.
    EXPECT_TRUE(isMatch(QStringLiteral("clip12"), QStringLiteral("[a-z]+\\d+")));
    EXPECT_FALSE(isMatch(QStringLiteral("clip12 "), QStringLiteral("[a-z]+\\d+")));
    EXPECT_FALSE(isMatch(QStringLiteral("x"), QStringLiteral("(")));
    // The emoji takes two UTF-16 units, and these must keep their order or the reversed string
    // would hold a broken pair. The expected literal is split because "b" and "a" are hex digits
    // and would otherwise be read as part of the \xAC escape.
    EXPECT_EQ(stringReverse(QString::fromUtf8("ab\xF0\x9F\x8E\xAC")),
              QString::fromUtf8("\xF0\x9F\x8E\xAC"
                                "ba"));
    EXPECT_TRUE(isNullOrEmpty(QString()));
    EXPECT_FALSE(contains(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(contains(QStringLiteral("abc"), QStringLiteral("bc")));
    // The digits come from the UTF-8 bytes, so the accented letter gives two bytes, C3 and A9.
    EXPECT_EQ(hexString(QString::fromUtf8("A\xC3\xA9")), QStringLiteral("41C3A9"));
    EXPECT_EQ(hexString(QString()), QString());
    EXPECT_TRUE(strCompare(QStringLiteral(" MP4 "), QStringLiteral("mp4")));
    EXPECT_FALSE(strCompare(QStringLiteral("mp4"), QString()));
    EXPECT_TRUE(inCaseCompare(QStringLiteral("Hello"), QStringLiteral("hELLO")));
    // Every character has to be Chinese: one Latin letter in the text, or no text, gives false.
    EXPECT_TRUE(hasChineseChar(QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87")));
    EXPECT_FALSE(hasChineseChar(QString::fromUtf8("\xE4\xB8\xAD"
                                                  "a")));
    EXPECT_FALSE(hasChineseChar(QString()));
    // Exactly one slash joins the parts, whether or not the first already ends in one, and an
    // empty second part adds none.
    EXPECT_EQ(pathCombine(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
    EXPECT_EQ(pathCombine(QStringLiteral("/"), QStringLiteral("b")), QStringLiteral("/b"));
    EXPECT_EQ(pathCombine(QStringLiteral("/a"), QString()), QStringLiteral("/a"));
    EXPECT_TRUE(startsWith(QStringLiteral("HTTP://x"), QStringLiteral("http")));
    EXPECT_FALSE(startsWith(QStringLiteral("x"), QString()));
    // Entries are trimmed first, and those left empty are dropped.
    EXPECT_EQ(trimObject({QStringLiteral(" a "), QStringLiteral("  "), QStringLiteral("b")}),
              (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(firstObject(QList<int> {}), std::nullopt);
    EXPECT_EQ(find(QList<int> {3, 1, 2}, std::less<int>()), 1);
}

TEST(TextConveniences, DatesFoundInText)
{
    // All rows name the same day. The slash form is read month first, so "03/05/2021" is 5 March
    // and not 3 May.
    const std::pair<const char *, QDate> cases[] = {
        {"uploaded 2021-03-05 by someone", QDate(2021, 3, 5)},
        {"Published on March 5, 2021.", QDate(2021, 3, 5)},
        {"on 5 March 2021", QDate(2021, 3, 5)},
        {"Fri, 05 Mar 2021 10:00:00 +0000", QDate(2021, 3, 5)},
        {"03/05/2021", QDate(2021, 3, 5)},
    };
    for (const auto &[text, date] : cases) {
        const std::optional<QDateTime> found = Enhance::dateValue(QLatin1String(text));
        // Has to be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(found) << text;
        EXPECT_EQ(found->date(), date) << text;
    }
    // A dotted version number must not pass for a date, nor may month 13 roll over into the next
    // year.
    EXPECT_FALSE(Enhance::dateValue(QStringLiteral("no date, version 2.0.1")));
    EXPECT_FALSE(Enhance::dateValue(QStringLiteral("2021-13-45")));
}

TEST(TextConveniences, DictionariesAsPropertyListsAndStringsFiles)
{
    using namespace Enhance;
    QVariantMap map;
    setKey(map, QStringLiteral("a"), 1);
    // An empty key and an invalid value are both ignored, which leaves one entry from three calls.
    setKey(map, QString(), 2);
    setKey(map, QStringLiteral("b"), QVariant());
    EXPECT_EQ(map.size(), 1);
    EXPECT_TRUE(containsKey(map, QStringLiteral("a")));
    EXPECT_FALSE(containsKey(map, QString()));

    map.insert(QStringLiteral("name"), QStringLiteral("clip"));
    const QByteArray xml = toXmlData(map);
    EXPECT_TRUE(xml.startsWith("<?xml"));
    const QByteArray binary = toBinData(map);
    EXPECT_TRUE(binary.startsWith("bplist00"));
    // The reader accepts the XML form too, despite its name, so either output of the same map can
    // be read back.
    EXPECT_EQ(fromBinData(xml)->toMap(), map);
    EXPECT_EQ(fromData(binary)->toMap(), map);

    // Covers the strings syntax: both comment styles, escaped quotes, unquoted words, and a key
    // without a value, which stands for itself.
    const QByteArray strings = "/* comment */\n\"key\" = \"value \\\"quoted\\\"\";\n// line\nbare = word;\nlone;\n";
    const std::optional<QVariantMap> parsed = fromXmlData(strings);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->value(QStringLiteral("key")).toString(), QStringLiteral("value \"quoted\""));
    EXPECT_EQ(parsed->value(QStringLiteral("bare")).toString(), QStringLiteral("word"));
    EXPECT_EQ(parsed->value(QStringLiteral("lone")).toString(), QStringLiteral("lone"));
    EXPECT_EQ(fromData(strings)->toMap(), *parsed);
    // Malformed text gives an empty optional, not a partly filled map.
    EXPECT_FALSE(fromXmlData("\"unterminated = 1;"));
    EXPECT_FALSE(fromData("neither"));
}

TEST(TextConveniences, Addresses)
{
    using namespace URL;
    // Separators such as "/" and "?" are escaped too, so this suits a single component, not a
    // whole address.
    EXPECT_EQ(encodeURI(QString::fromUtf8("a b/c?d=\xC3\xA9")), QStringLiteral("a%20b%2Fc%3Fd%3D%C3%A9"));
    EXPECT_EQ(decodeURL(QStringLiteral("a+b%20c%C3%A9")), QString::fromUtf8("a b c\xC3\xA9"));
    // Here the structure of the address survives, and an existing "%20" is not escaped a second
    // time to "%2520".
    EXPECT_EQ(UTF8URL(QString::fromUtf8("https://x.org/a b?q=\xC3\xA9&r=1%20")),
              QStringLiteral("https://x.org/a%20b?q=%C3%A9&r=1%20"));

    // With a scheme, case and leading spaces don't matter. Without one the ending decides, and in
    // a case-sensitive way: "example.com" passes while "x.COM" and "a.mp4" do not.
    const std::pair<const char *, bool> valid[] = {
        {" HTTPS://x", true}, {"file:///tmp/a", true}, {"example.com", true}, {"page.html", true},
        {"example.", false},  {"nodot", false},        {"a.mp4", false},      {"x.COM", false},
    };
    for (const auto &[text, ok] : valid)
        EXPECT_EQ(isValidURL(QLatin1String(text)), ok) << text;

    EXPECT_EQ(httpURL(QStringLiteral("example.com")), QStringLiteral("http://www.example.com/"));
    EXPECT_EQ(httpURL(QStringLiteral("https://www.a.org/x")), QStringLiteral("https://www.a.org/x/"));
    EXPECT_EQ(urlTitle(QStringLiteral("https://www.youtube.com/watch")), QStringLiteral("youtube"));
    EXPECT_EQ(urlTitle(QStringLiteral("localhost")), QStringLiteral("localhost"));
    EXPECT_EQ(urlDomain(QStringLiteral("HTTPS://www.site.org/a/b")), QStringLiteral("https://www.site.org"));
    EXPECT_EQ(urlDomain(QStringLiteral("ftp://host")), QStringLiteral("ftp://host"));
    // Without a scheme there is no domain to return, and the result is null.
    EXPECT_TRUE(urlDomain(QStringLiteral("www.site.org/a")).isNull());
    EXPECT_EQ(removeHttpPrefix(QStringLiteral("https://a")), QStringLiteral("a"));
    EXPECT_EQ(removeHttpPrefix(QStringLiteral("HTTP://a")), QStringLiteral("HTTP://a"));
    EXPECT_TRUE(urlCompare(QStringLiteral("http://Example.com"), QStringLiteral("example.com")));
    EXPECT_FALSE(urlCompare(QStringLiteral("example.com"), QStringLiteral("example.org")));
    EXPECT_FALSE(urlCompare(QStringLiteral("a.com"), QString()));
    // True for a bare host, with or without a scheme and closing slash; a path makes it false.
    EXPECT_TRUE(isFirstDomain(QStringLiteral("http://a.com/")));
    EXPECT_TRUE(isFirstDomain(QStringLiteral("a.com")));
    EXPECT_FALSE(isFirstDomain(QStringLiteral("a.com/watch")));
    EXPECT_EQ(stringByReplaceSymbolsWithSpace(QStringLiteral("a_b:c\"d")), QStringLiteral("a b c d"));
    EXPECT_EQ(stringSeparatedByUpperCharacter(QStringLiteral("helloWorldAgain")), QStringLiteral("hello World Again"));
    // No space is put before a capital that opens the text.
    EXPECT_EQ(stringSeparatedByUpperCharacter(QStringLiteral("ABC")), QStringLiteral("A B C"));
    EXPECT_EQ(stringSeparatedByUpperCharacter(QStringLiteral("lower")), QStringLiteral("lower"));
}

TEST(TextConveniences, IntegersAndUtf32)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(IntReaderWriter::writeInt(buffer, -123456));
    EXPECT_TRUE(IntReaderWriter::writeInt(buffer, 7));
    // One stray byte is too short for a third integer, so the last read must report nothing.
    buffer.putChar('x');
    // Writing and reading share one position, so it has to go back to the start first.
    buffer.seek(0);
    EXPECT_EQ(IntReaderWriter::readInt32(buffer), -123456);
    EXPECT_EQ(IntReaderWriter::readInt32(buffer), 7);
    EXPECT_EQ(IntReaderWriter::readInt32(buffer), std::nullopt);

    const QString text = QString::fromUtf8("clip \xC3\xA9 \xF0\x9F\x8E\xAC");
    const std::u32string utf32 = FSRef::utf32String(text);
    // The emoji is one UTF-32 unit but two in the QString, so 9 units become 8.
    EXPECT_EQ(utf32.size(), 8u);
    EXPECT_EQ(utf32.back(), U'\U0001F3AC');
    EXPECT_EQ(FSRef::stringWithUtf32string(utf32.c_str()), text);
    EXPECT_TRUE(FSRef::stringWithUtf32string(nullptr).isNull());
}
