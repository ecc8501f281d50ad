/*
 * Checks that PropertyList turns QVariant values into XML and binary property lists and back, and
 * that bad input gives an error instead of a crash or a wrong value. Most tests write with toData
 * and read with fromData. Flawed binary lists are assembled from bytes by bplist and arrayOf,
 * which can describe offsets and references that make no sense, and flawed XML is wrapped by
 * xmlPlist. The last tests go through write, read and readResource on real paths, including ones
 * where a FIFO or a link to /dev/zero stands in place of the list.
 */
#include "PropertyList.h"
#include "AtomicFile.h"
#include "SpecialFiles.h"
#include "TestHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <limits>
#include <locale.h>

using PropertyList::Format;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The sample that the round trip, truncation and damage tests share. A type added here is covered
// by all of them.
QVariantMap everyType()
{
    // Every byte value once, so NUL and bytes that are not valid UTF-8 are part of the data.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    QVariantMap nested {
        {QStringLiteral("empty list"), QVariantList()},
        {QStringLiteral("empty map"), QVariantMap()},
        {QStringLiteral("list of maps"),
         QVariantList {QVariantMap {{QStringLiteral("a"), qint64(1)}}, QVariantMap {{QStringLiteral("b"), false}}}},
    };
    // The integers sit at the edges of their ranges: 2^63 is the first value that qint64 cannot
    // hold. The empty string and empty data are built from "" so that they are empty but not null,
    // and one entry has an empty key.
    return QVariantMap {
        {QStringLiteral("string"), QStringLiteral("plain")},
        {QStringLiteral("empty string"), QString(QLatin1String(""))},
        {QStringLiteral("markup"), QStringLiteral("a<b & c>\"d\" 'e'\n\ttab")},
        {QStringLiteral("ключ 日本 😀"), QStringLiteral("значение 値 🎬")},
        {QString(), QStringLiteral("empty key")},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("zero"), qint64(0)},
        {QStringLiteral("minus one"), qint64(-1)},
        {QStringLiteral("int64 max"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("int64 min"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("uint64 max"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("2^63"), quint64(1) << 63},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("tiny"), -1.2345678901234567e-300},
        {QStringLiteral("huge"), 1e300},
        {QStringLiteral("infinity"), -std::numeric_limits<double>::infinity()},
        {QStringLiteral("date"), utc(2023, 3, 8, 20, 26, 40)},
        {QStringLiteral("date before 2001"), utc(1970, 1, 1, 0, 0, 1)},
        {QStringLiteral("data"), allBytes},
        {QStringLiteral("empty data"), QByteArray("")},
        {QStringLiteral("uids"),
         QVariantList {QVariant::fromValue(PlistUid {0}), QVariant::fromValue(PlistUid {7}),
                       QVariant::fromValue(PlistUid {70000})}},
        {QStringLiteral("nested"), nested},
    };
}

// Builds a binary property list from encoded objects, with two-byte offsets and references.
QByteArray bplist(const QList<QByteArray> &objects, quint64 top, std::optional<quint64> tableOffset = {})
{
    // The layout is the eight-byte header, the objects, the offset table and a 32-byte trailer.
    QByteArray out("bplist00");
    // Two bytes per offset limit the header and objects together to less than 64 KiB.
    QList<quint16> offsets;
    for (const QByteArray &o : objects) {
        // Taken before the object is appended and counted from the start of the header, so the
        // first object is at 8. With a two-byte first object the second is at 10.
        offsets.append(quint16(out.size()));
        out += o;
    }
    // An explicit tableOffset changes only what the trailer claims. The table itself is still
    // written right after the objects, which is how a list with a false table position is made.
    const quint64 table = tableOffset.value_or(quint64(out.size()));
    // Numbers in the format are big-endian, so the high byte goes first.
    for (quint16 off : offsets)
        out += char(off >> 8), out += char(off & 0xff);
    // The trailer's length is fixed: six unused bytes, two sizes and three 64-bit numbers make 6 +
    // 2 + 24 = 32. Readers find it by counting back from the end.
    out += QByteArray(6, '\0');
    out += char(2); // offset size
    out += char(2); // reference size
    // Number of objects, index of the top object and position of the table, each from the highest
    // byte (shift 56) to the lowest (shift 0).
    for (quint64 v : {quint64(objects.size()), top, table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out += char((v >> shift) & 0xff);
    return out;
}

QByteArray arrayOf(const QList<quint16> &refs)
{
    // The low four bits of the marker hold the count, and 15 there announces a longer count, so
    // this works for at most 14 references. For {0, 1} the bytes are A2 00 00 00 01.
    QByteArray o(1, char(0xA0 | refs.size()));
    for (quint16 r : refs)
        o += char(r >> 8), o += char(r & 0xff);
    return o;
}

// Marker 0x51 means an ASCII string of length one, followed by its character. The hex escape ends
// before the x because x is no hex digit.
const QByteArray asciiX("\x51x", 2);

// The body goes in unescaped, so a test can pass any markup, broken markup included.
QByteArray xmlPlist(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">"
        + body + "</plist>\n";
}

// Switches the process to a locale whose decimal separator is a comma, as a user's might be,
// building one in a scratch folder when none is installed; restores the previous locale after.
class CommaLocale
{
public:
    // The current name is copied into a string at once, because later setlocale calls may
    // overwrite the buffer it points to.
    CommaLocale()
        : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        for (const char *name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
            // A locale that is not installed gives null and leaves the current one in force, so
            // the next name can be tried.
            if (std::setlocale(LC_ALL, name))
                return;
        }
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !m_dir.isValid())
            return;
        // The exit status is not looked at: if the build fails, setlocale below fails too, and
        // active() tells the test.
        QProcess::execute(localedef,
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                           m_dir.filePath(QStringLiteral("de_DE.UTF-8"))});
        // glibc looks for compiled locales in the folder named by LOCPATH.
        qputenv("LOCPATH", QFile::encodeName(m_dir.path()));
        std::setlocale(LC_ALL, "de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        // The scratch folder is a member and so is removed after this body, when the process no
        // longer uses the locale in it.
        std::setlocale(LC_ALL, m_previous.c_str());
        qunsetenv("LOCPATH");
    }
    // Asks the C library what is in force instead of remembering which step worked. The
    // std::string on the right makes this a comparison of text, not of pointers.
    bool active() const { return std::localeconv()->decimal_point == std::string(","); }

private:
    std::string m_previous;
    QTemporaryDir m_dir;
};

} // namespace

TEST(PropertyList, EveryTypeRoundTripsThroughXmlAndBinary)
{
    const QVariantMap original = everyType();
    for (Format format : {Format::Xml, Format::Binary}) {
        SCOPED_TRACE(format == Format::Xml ? "xml" : "binary");
        QString error;
        const auto data = PropertyList::toData(original, format, &error);
        ASSERT_TRUE(data) << str(error);
        // Holds in both directions: a binary list must start with the magic, and an XML one must
        // not.
        EXPECT_EQ(data->startsWith("bplist00"), format == Format::Binary);
        const PlistResult back = PropertyList::fromData(*data);
        ASSERT_TRUE(back.ok) << str(back.error);
        EXPECT_EQ(back.format, format);
        const QVariantMap map = back.value.toMap();
        // Compared first, since the loop below looks up only the original keys and would miss an
        // extra one.
        EXPECT_EQ(map.keys(), original.keys());
        for (auto it = original.cbegin(); it != original.cend(); ++it)
            EXPECT_EQ(map.value(it.key()), it.value()) << str(it.key());
        // Integers come back as 64-bit values; only those above the signed range are unsigned.
        EXPECT_EQ(map.value(QStringLiteral("minus one")).typeId(), QMetaType::LongLong);
        // 2^63 - 1 still fits the signed type, so it must not come back unsigned.
        EXPECT_EQ(map.value(QStringLiteral("int64 max")).typeId(), QMetaType::LongLong);
        EXPECT_EQ(map.value(QStringLiteral("uint64 max")).typeId(), QMetaType::ULongLong);
        EXPECT_EQ(map.value(QStringLiteral("date")).toDateTime().timeSpec(), Qt::UTC);
        // 70000 is above 65535, so this UID needs more than two bytes and would show a reader that
        // cuts it short.
        EXPECT_EQ(map.value(QStringLiteral("uids")).toList().at(2).value<PlistUid>().value, 70000u);
    }
}

TEST(PropertyList, ScalarsAtTheTopAndSpecialValues)
{
    // NaN is unequal even to itself, so it cannot join the list of values compared with EXPECT_EQ
    // and is tested with isnan.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (Format format : {Format::Xml, Format::Binary}) {
        SCOPED_TRACE(format == Format::Xml ? "xml" : "binary");
        for (const QVariant &v : {QVariant(QStringLiteral("alone")), QVariant(qint64(-42)), QVariant(true),
                                  QVariant(QByteArray("\0\1", 2)), QVariant(QVariantList())}) {
            // A failed write becomes empty data, which the reader rejects, so it shows up in the
            // assertion below.
            const PlistResult back = PropertyList::fromData(PropertyList::toData(v, format).value_or(QByteArray()));
            ASSERT_TRUE(back.ok) << str(back.error);
            EXPECT_EQ(back.value, v);
        }
        const PlistResult notANumber = PropertyList::fromData(PropertyList::toData(nan, format).value());
        ASSERT_TRUE(notANumber.ok);
        EXPECT_TRUE(std::isnan(notANumber.value.toDouble()));
        // Narrower integer types and a string list are accepted on writing.
        const QVariantMap widened {{QStringLiteral("i"), int(-3)},
                                   {QStringLiteral("u"), 7u},
                                   {QStringLiteral("f"), 0.5f},
                                   {QStringLiteral("l"), QStringList {QStringLiteral("x"), QStringLiteral("y")}}};
        const QVariantMap read = PropertyList::fromData(PropertyList::toData(widened, format).value()).value.toMap();
        EXPECT_EQ(read.value(QStringLiteral("i")), QVariant(qint64(-3)));
        // Written from an unsigned int but read as signed: the file keeps the value, not the C++
        // type it came from.
        EXPECT_EQ(read.value(QStringLiteral("u")), QVariant(qint64(7)));
        // 0.5 is exact in both float and double, so plain equality is enough.
        EXPECT_EQ(read.value(QStringLiteral("f")), QVariant(0.5));
        EXPECT_EQ(read.value(QStringLiteral("l")), QVariant(QVariantList {QStringLiteral("x"), QStringLiteral("y")}));
    }
}

TEST(PropertyList, DatesKeepMillisecondsInBinaryAndWholeSecondsInXml)
{
    const QDateTime precise = utc(2019, 6, 1, 12, 30, 15, 250);
    // Binary dates count seconds from the start of 2001, so this one is negative with a fraction:
    // 366 days and 1.25 s earlier, or -31622401.25. Quarters of a second are exact in a double, so
    // equality can be demanded below.
    const QDateTime before = utc(1999, 12, 31, 23, 59, 58, 750);
    const QVariantList dates {precise, before};
    const auto binary = PropertyList::fromData(PropertyList::toData(dates, Format::Binary).value());
    EXPECT_EQ(binary.value, QVariant(dates));
    // The XML date form has no fraction of a second.
    const auto xml = PropertyList::fromData(PropertyList::toData(dates, Format::Xml).value());
    ASSERT_TRUE(xml.ok);
    EXPECT_EQ(xml.value.toList().at(0).toDateTime(), utc(2019, 6, 1, 12, 30, 15));
    // A negative time may lose its fraction in either direction: 23:59:58 is 750 ms away and
    // 23:59:59 is -250 ms. Both are accepted.
    EXPECT_LE(std::abs(xml.value.toList().at(1).toDateTime().msecsTo(before)), 1000);
}

TEST(PropertyList, RealsInXmlIgnoreTheUsersDecimalSeparator)
{
    // An object rather than a plain call, so the previous locale returns on every way out, the
    // skip included.
    CommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << "no decimal-comma locale is available";
    // A conversion that followed the locale would stop at the point and read 0.25 as 0.
    const PlistResult fixture = PropertyList::fromData(xmlPlist("<array><real>0.25</real><real>-1.5e3</real></array>"));
    ASSERT_TRUE(fixture.ok) << str(fixture.error);
    EXPECT_EQ(fixture.value, QVariant(QVariantList {0.25, -1500.0}));
    const QVariantMap values {{QStringLiteral("volume"), 0.75}, {QStringLiteral("rate"), -29.97}};
    const QByteArray written = PropertyList::toData(values, Format::Xml).value();
    // Looks at the bytes themselves, because a writer and a reader that both used a comma would
    // still agree with each other.
    EXPECT_TRUE(written.contains("<real>0.75</real>")) << written.toStdString();
    EXPECT_EQ(PropertyList::fromData(written).value, QVariant(values));
}

TEST(PropertyList, ReadsXmlWrittenByOtherTools)
{
    // Covers forms a hand-written list or another tool may use: blanks around numbers, hexadecimal
    // with a sign, base64 broken over lines, character references, and a CDATA section whose &raw
    // is plain text and no entity.
    const QByteArray xml = xmlPlist("<dict>\n"
                                    "  <!-- a comment -->\n"
                                    "  <key>uid</key><dict><key>CF$UID</key><integer>12</integer></dict>\n"
                                    "  <key>hex</key><integer> 0x1F </integer>\n"
                                    "  <key>signed</key><integer>-0x10</integer>\n"
                                    "  <key>text</key><string>&lt;&#65;&#x1F600;<![CDATA[&raw]]></string>\n"
                                    "  <key>data</key><data>\n  YWJj\n  ZGVm\n</data>\n"
                                    "  <key>inf</key><real>+infinity</real>\n"
                                    "  <key>date</key><date>2001-01-01T00:00:00Z</date>\n"
                                    "  <key>empty</key><array/>\n"
                                    "</dict>");
    const PlistResult r = PropertyList::fromData(xml);
    ASSERT_TRUE(r.ok) << str(r.error);
    const QVariantMap m = r.value.toMap();
    // A dictionary whose one key is CF$UID is the XML form of a UID, so it comes back as PlistUid
    // and not as a map.
    EXPECT_EQ(m.value(QStringLiteral("uid")).value<PlistUid>(), PlistUid {12});
    EXPECT_EQ(m.value(QStringLiteral("hex")).toLongLong(), 31);
    EXPECT_EQ(m.value(QStringLiteral("signed")).toLongLong(), -16);
    EXPECT_EQ(m.value(QStringLiteral("text")).toString(), QStringLiteral("<A😀&raw"));
    EXPECT_EQ(m.value(QStringLiteral("data")).toByteArray(), QByteArray("abcdef"));
    EXPECT_TRUE(std::isinf(m.value(QStringLiteral("inf")).toDouble()));
    EXPECT_EQ(m.value(QStringLiteral("date")).toDateTime(), utc(2001, 1, 1, 0, 0, 0));
    EXPECT_EQ(m.value(QStringLiteral("empty")), QVariant(QVariantList()));

    // The byte order mark stands before the XML declaration and must be skipped, not taken for
    // content.
    const PlistResult withBom = PropertyList::fromData("\xEF\xBB\xBF" + xmlPlist("<string>marked</string>"));
    ASSERT_TRUE(withBom.ok) << str(withBom.error);
    EXPECT_EQ(withBom.value, QVariant(QStringLiteral("marked")));
}

TEST(PropertyList, CorruptInputGivesAnErrorValue)
{
    const QByteArray validXml = PropertyList::toData(everyType(), Format::Xml).value();
    const QByteArray validBinary = PropertyList::toData(everyType(), Format::Binary).value();
    QList<quint16> deepRefs;
    QList<QByteArray> deep {QByteArray(1, char(0xA0))};
    // Object i is an array holding object i - 1, and object 0 is an empty array. With object 600
    // on top, 601 arrays are nested.
    for (int i = 1; i <= 600; ++i)
        deep.append(arrayOf({quint16(i - 1)}));
    // Each level holds the one below twice: 40 objects that expand to 2^40 values.
    QList<QByteArray> bomb {asciiX};
    // The nesting is only 40 deep, far below the 400 accepted at the end of this test, so a depth
    // limit alone would not catch it. The objects take just 202 bytes, so neither would a limit on
    // size.
    for (int i = 1; i <= 40; ++i)
        bomb.append(arrayOf({quint16(i - 1), quint16(i - 1)}));
    QByteArray deepXml;
    for (int i = 0; i < 600; ++i)
        deepXml += "<array>";
    for (int i = 0; i < 600; ++i)
        deepXml += "</array>";
    QByteArray badOffset = bplist({arrayOf({1}), asciiX}, 0);
    // The last 32 bytes are the trailer, so the byte before them is the low half of the last entry
    // in the offset table.
    badOffset[badOffset.size() - 32 - 1] = char(0x7f); // second offset points into the offset table

    // In the dictionary cases d1 is a dictionary of one pair, followed by a two-byte reference to
    // its key (object 1) and one to its value (object 2). 61 starts a UTF-16 string of one unit
    // and 10 a one-byte integer.
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"whitespace", "  \n"},
        {"truncated xml", validXml.left(validXml.size() / 2)},
        {"truncated binary", validBinary.left(validBinary.size() - 5)},
        {"binary header only", "bplist00"},
        {"other binary version", "bplist15" + validBinary.mid(8)},
        {"random bytes", QByteArray::fromHex("8f3a00ffe1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbcc")},
        {"plain text", "hello"},
        {"html", "<html><body>no</body></html>"},
        {"offset into the offset table", badOffset},
        {"offset table past the end", bplist({asciiX}, 0, 5000)},
        {"top object out of range", bplist({asciiX}, 3)},
        {"reference to a missing object", bplist({arrayOf({9})}, 0)},
        {"reference cycle", bplist({arrayOf({1}), arrayOf({0})}, 0)},
        {"self reference", bplist({arrayOf({0})}, 0)},
        // libplist aborts the process on a key holding NUL; such keys must not reach it.
        {"dictionary key with NUL",
         bplist({QByteArray::fromHex("d100010002"), QByteArray::fromHex("610000"), asciiX}, 0)},
        {"dictionary key not a string",
         bplist({QByteArray::fromHex("d100010002"), QByteArray::fromHex("1005"), asciiX}, 0)},
        {"binary nested too deeply", bplist(deep, 600)},
        {"binary shared-reference bomb", bplist(bomb, 40)},
        {"xml nested too deeply", xmlPlist(deepXml)},
        {"empty plist element", xmlPlist("")},
        {"two values at the top", xmlPlist("<string>a</string><string>b</string>")},
        {"integer text", xmlPlist("<integer>abc</integer>")},
        {"integer overflow", xmlPlist("<integer>99999999999999999999</integer>")},
        {"ambiguous leading zero", xmlPlist("<integer>010</integer>")},
        {"negative overflow", xmlPlist("<integer>-9223372036854775809</integer>")},
        {"bad real", xmlPlist("<real>1.5x</real>")},
        {"bad date", xmlPlist("<date>yesterday</date>")},
        {"date out of range", xmlPlist("<date>2100-01-01T00:00:00Z</date>")},
        {"bad base64", xmlPlist("<data>!!!!</data>")},
        {"key without value", xmlPlist("<dict><key>a</key></dict>")},
        {"value without key", xmlPlist("<dict><string>a</string></dict>")},
        {"unknown element", xmlPlist("<ustring>a</ustring>")},
        {"element inside a string", xmlPlist("<string>a<b/></string>")},
        {"undeclared entity", xmlPlist("<string>&bogus;</string>")},
        {"entity declarations",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\">]>"
         "<plist><string>&a;&a;</string></plist>"},
        {"trailing garbage", xmlPlist("<true/>") + "<x/>"},
    };
    // A failure has to be complete: not ok, with a message, and with no half-read value that a
    // caller could use by mistake.
    for (const auto &c : cases) {
        const PlistResult r = PropertyList::fromData(c.data);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_FALSE(r.value.isValid()) << c.name;
    }
    // The builder itself makes lists that parse, so the cases above fail for their flaw alone.
    EXPECT_TRUE(PropertyList::fromData(bplist({arrayOf({1, 1}), asciiX}, 0)).ok);
    // The twin of the NUL key case with 0041, the letter A, in place of 0000.
    EXPECT_TRUE(
        PropertyList::fromData(bplist({QByteArray::fromHex("d100010002"), QByteArray::fromHex("610041"), asciiX}, 0))
            .ok);
    // Keeps objects 0 to 399, so 400 nested arrays must still be read while 601 are refused. A
    // change to the depth limit has to stay between the two.
    deep.resize(400);
    EXPECT_TRUE(PropertyList::fromData(bplist(deep, 399)).ok);
}

TEST(PropertyList, EveryTruncationAndRandomDamageIsHandled)
{
    const QByteArray binary = PropertyList::toData(everyType(), Format::Binary).value();
    const QByteArray xml = PropertyList::toData(everyType(), Format::Xml).value();
    // Stops before the full length, since the whole list is valid. Every shorter one has lost the
    // end of the trailer.
    for (qsizetype n = 0; n < binary.size(); ++n)
        EXPECT_FALSE(PropertyList::fromData(binary.left(n)).ok) << "binary cut at " << n;
    // Steps of seven bytes keep the number of XML parses down.
    for (qsizetype n = 0; n < xml.size(); n += 7)
        EXPECT_FALSE(PropertyList::fromData(xml.left(n)).ok) << "xml cut at " << n;
    // Damaged copies may or may not parse; what matters is that none crashes or hangs.
    QRandomGenerator random(20240607);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = round % 2 ? binary : xml;
        // Overwrites one to four bytes. A new byte may equal the old one, so a copy can even stay
        // intact.
        for (int k = 1 + random.bounded(4); k > 0; --k)
            damaged[random.bounded(damaged.size())] = char(random.bounded(256));
        const PlistResult r = PropertyList::fromData(damaged);
        // Whatever the outcome, the result must be consistent: an error text exactly when the read
        // failed.
        EXPECT_EQ(r.ok, r.error.isEmpty());
    }
}

TEST(PropertyList, ValuesAPropertyListCannotHoldAreRefused)
{
    QVariantList deep;
    // The explicit QVariant makes the previous list the single element of a new one. After 600
    // rounds the value is 601 lists deep.
    for (int i = 0; i < 600; ++i)
        deep = QVariantList {QVariant(deep)};
    // The last field is text the error has to contain, so a value refused for some other reason
    // fails the test. "[1]" is the zero-based position of the empty value in its list, and 2^32 is
    // the first UID that does not fit 32 bits.
    const struct
    {
        const char *name;
        QVariant value;
        const char *mentions;
    } cases[] = {
        {"url", QVariantMap {{QStringLiteral("link"), QUrl(QStringLiteral("https://example.org"))}}, "QUrl"},
        {"empty value in a list", QVariantList {qint64(1), QVariant()}, "[1]"},
        {"string with NUL", QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), "NUL"},
        {"key with NUL", QVariantMap {{QString(QChar(u'\0')), true}}, "NUL"},
        {"invalid date", QDateTime(), "date"},
        {"date out of range", utc(2200, 1, 1, 0, 0, 0), "2200"},
        {"nested too deeply", deep, "deep"},
        {"uid too large", QVariant::fromValue(PlistUid {quint64(1) << 32}), "UID"},
    };
    for (const auto &c : cases) {
        for (Format format : {Format::Xml, Format::Binary}) {
            QString error;
            EXPECT_FALSE(PropertyList::toData(c.value, format, &error)) << c.name;
            EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << c.name << ": " << str(error);
        }
    }
}

// Every list written is one the reader takes back, the same: text XML cannot hold is refused for XML
// (binary holds it), and a carriage return survives.
TEST(PropertyList, TextIsWrittenOnlyAsTheReaderTakesItBack)
{
    // Puts the character between two letters, so that one trimmed at either end cannot go
    // unnoticed.
    const auto with = [](char16_t c) -> QString { return QStringLiteral("a") + QChar(c) + QStringLiteral("b"); };
    const QString pair = QStringLiteral("smile \U0001F600");
    for (const QString &text : {with(u'\t'), with(u'\n'), with(u'\r'), QStringLiteral("a\r\nb"), pair}) {
        // Each text is tried as a value and as a key, since both must obey the same rules.
        for (const QVariant &value : {QVariant(QVariantMap {{QStringLiteral("k"), text}}),
                                      QVariant(QVariantMap {{text, QStringLiteral("v")}})}) {
            for (Format format : {Format::Xml, Format::Binary}) {
                const auto data = PropertyList::toData(value, format);
                ASSERT_TRUE(data) << str(text);
                const PlistResult back = PropertyList::fromData(*data);
                ASSERT_TRUE(back.ok) << str(back.error);
                EXPECT_EQ(back.value, value) << str(text);
            }
        }
    }
    // The control characters and the two noncharacters are outside what XML 1.0 allows even as
    // references. The last two are halves of a surrogate pair without their partner.
    for (const QString &text : {with(u'\x01'), with(u'\x1f'), with(u'\x0b'), with(u'\x0c'), with(0xFFFE), with(0xFFFF),
                                with(0xD800), with(0xDC00)}) {
        // Index 1 is the character that the helper put in the middle.
        const bool lone = text.at(1).isSurrogate();
        for (const QVariant &value : {QVariant(QVariantMap {{QStringLiteral("k"), text}}),
                                      QVariant(QVariantMap {{text, QStringLiteral("v")}})}) {
            QString error;
            EXPECT_FALSE(PropertyList::toData(value, Format::Xml, &error)) << str(text);
            EXPECT_TRUE(error.contains(QLatin1String(lone ? "surrogate" : "XML"))) << str(error);
            // Binary lists hold control characters; no form of UTF-8 holds a lone surrogate.
            const auto binary = PropertyList::toData(value, Format::Binary);
            // For U+0001 the binary list is written and has to read back the same; for 0xD800
            // there must be none.
            EXPECT_EQ(binary.has_value(), !lone);
            if (binary) {
                EXPECT_EQ(PropertyList::fromData(*binary).value, value);
            }
        }
    }
    // The reader takes a NUL back in neither format (libplist cuts the text there): refused in both.
    for (const QVariant &value : {QVariant(QVariantMap {{QStringLiteral("k"), with(u'\0')}}),
                                  QVariant(QVariantMap {{with(u'\0'), QStringLiteral("v")}}),
                                  QVariant(QVariantList {QVariantList {with(u'\0')}})}) {
        for (Format format : {Format::Xml, Format::Binary}) {
            QString error;
            EXPECT_FALSE(PropertyList::toData(value, format, &error));
            EXPECT_TRUE(error.contains(QLatin1String("NUL"))) << str(error);
        }
    }
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.plist"));
    const QVariantMap first {{QStringLiteral("volume"), 0.75}, {QStringLiteral("name"), QStringLiteral("one")}};
    QString error;
    ASSERT_TRUE(PropertyList::write(path, first, Format::Xml, &error)) << str(error);
    PlistResult r = PropertyList::read(path);
    ASSERT_TRUE(r.ok) << str(r.error);
    EXPECT_EQ(r.value, QVariant(first));
    EXPECT_EQ(r.format, Format::Xml);

    // A value that cannot be written leaves the file as it was.
    EXPECT_FALSE(PropertyList::write(path, QVariantMap {{QStringLiteral("bad"), QVariant()}}, Format::Binary, &error));
    // The path is added to the error, so a message shown or logged tells which file was meant.
    EXPECT_TRUE(error.contains(path));
    EXPECT_EQ(PropertyList::read(path).value, QVariant(first));
    // Hidden files are listed too, because a temporary file left behind by the failed write might
    // have a dot name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("prefs.plist")});

    // Replaces the XML file with a binary one under the same name: the reader goes by the content,
    // not by the name or what was there before.
    ASSERT_TRUE(PropertyList::write(path, QVariantList {qint64(1)}, Format::Binary, &error));
    r = PropertyList::read(path);
    EXPECT_EQ(r.format, Format::Binary);
    EXPECT_EQ(r.value, QVariant(QVariantList {qint64(1)}));

    // Missing, empty and corrupt files give errors that name the file.
    const QString empty = dir.filePath(QStringLiteral("empty.plist"));
    ASSERT_TRUE(writeFileAtomically(empty, QByteArray()));
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.plist"));
    // Starts with the right magic, so it is the binary reader that has to reject it.
    ASSERT_TRUE(writeFileAtomically(corrupt, "bplist00garbage-garbage-garbage-garbage-garbage"));
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.plist")), empty, corrupt}) {
        r = PropertyList::read(bad);
        EXPECT_FALSE(r.ok) << str(bad);
        EXPECT_TRUE(r.error.contains(bad)) << str(r.error);
    }
}

// The app's lists (its caches, its format choices, its logs of failed downloads) are read at start and
// from worker threads: a FIFO in place of one would hold the reader for good, and a link to /dev/zero
// (sized 0) would be read without end. Either is an error naming the file, is set aside, and the list
// is written anew in its place.
TEST(PropertyList, SomethingOtherThanAFileInPlaceOfAListIsAnErrorAndSetAside)
{
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        // Each kind gets a folder of its own, so what the first round sets aside is not counted in
        // the second.
        const QString path = QDir::homePath() + QStringLiteral("/special-%1/VideoInfos.plist").arg(int(kind));
        ASSERT_TRUE(makeSpecialFile(path, kind));
        // The time limit turns a read that blocks or never ends into a failed test.
        const PlistResult r
            = finishesWithin(std::chrono::seconds(20), describe(kind), [&] { return PropertyList::read(path); });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(path)) << str(r.error);
        // Exactly one: the odd file is moved away, not deleted and not copied twice.
        EXPECT_EQ(setAsideBeside(path).size(), 1);
        ASSERT_TRUE(PropertyList::write(path, QVariantList {qint64(7)}, Format::Xml));
        // The write must create a file of its own here. Through a link left in place, the data
        // would have gone to /dev/zero.
        EXPECT_TRUE(isOwnRegularFile(path));
        EXPECT_EQ(PropertyList::read(path).value, QVariant(QVariantList {qint64(7)}));
    }
}

// A list the app ships with its resources is read the same way, within the bound and without waiting,
// but what is there and is no file is only refused: the resources are no folder of the app's to
// rearrange. A list there is read.
TEST(PropertyList, SomethingOtherThanAFileInPlaceOfAResourceIsAnErrorAndLeft)
{
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        SCOPED_TRACE(describe(kind));
        const QString path = QDir::homePath() + QStringLiteral("/resources-%1/MediaType.plist").arg(int(kind));
        ASSERT_TRUE(makeSpecialFile(path, kind));
        const PlistResult r = finishesWithin(std::chrono::seconds(20), describe(kind),
                                             [&] { return PropertyList::readResource(path); });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(path)) << str(r.error);
        // The counterpart of the count of 1 in the test above: readResource refuses without moving
        // anything.
        EXPECT_TRUE(setAsideBeside(path).isEmpty());
        // exists() follows a link, so isSymLink() is asked first to find the link itself; the FIFO
        // is found by the second test.
        EXPECT_TRUE(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
    }
    const QString list = QDir::homePath() + QStringLiteral("/resources/List.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(list).absolutePath()));
    ASSERT_TRUE(PropertyList::write(list, QVariantList {qint64(7)}, Format::Xml));
    // An ordinary file must still be read, or a readResource that refuses everything would pass
    // the loop above.
    EXPECT_EQ(PropertyList::readResource(list).value, QVariant(QVariantList {qint64(7)}));
}
