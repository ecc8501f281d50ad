/*
 * Checks the numbered list of subtitle encodings, the names behind the numbers, the menu built
 * from them and the stored default. The system's own iconv serves as the measure: names from the
 * list are opened with it, and sample bytes are decoded to see that the right text comes out. A
 * number has a character-set name even where iconv lacks the converter, but its reader name is
 * then empty and its menu entry disabled. Tag -1 stands for "Automatic", which comes before the
 * encodings in the menu and is not one of them.
 */
#include "SubtitleDefaultEncoding.h"

#include "AppPaths.h"
#include "UserDefaults.h"

#include <QSet>

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The default encoding is kept in UserDefaults, so a new instance is installed before each test
// and removed after it.
class SubtitleEncodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    }
    void TearDown() override { UserDefaults::installStandardForTesting(nullptr); }
};

// Decodes bytes with the named converter the way a subtitle reader given that name would.
QString decode(const QString &charset, const QByteArray &bytes)
{
    // iconv_open takes the target first and the source second.
    iconv_t cd = iconv_open("UTF-8", charset.toLatin1().constData());
    // Failure is reported as -1 cast to iconv_t, not as a null pointer.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QStringLiteral("<no converter>");
    QByteArray in = bytes;
    // Room for four output bytes per input byte and 16 more, so a 4-byte sample gets 32. One call
    // is then enough; too little room would make iconv return -1 and show up as "<failed>".
    QByteArray out(in.size() * 4 + 16, '\0');
    char *inPtr = in.data();
    char *outPtr = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Closed before the result is examined, so the failing path does not leak the descriptor.
    iconv_close(cd);
    if (done == size_t(-1))
        return QStringLiteral("<failed>");
    // iconv lowers outLeft by what it writes, so the difference is the length of the text: "hi"
    // from four UTF-16 bytes leaves 30 of 32, which gives 2.
    return QString::fromUtf8(out.constData(), qsizetype(out.size() - qsizetype(outLeft)));
}

// The stored numbers and their order are a contract with the stored "SubtitleDefaultEncoding" value.
TEST_F(SubtitleEncodingTest, ListHoldsTheSixtyEncodingsInMenuOrder)
{
    // A flat list whose row comments only help the reader. The comparison includes the order:
    // position i here is menu row i + 1, because "Automatic" takes row 0.
    const QList<int> expected {134217984, 268435712, 335544576, 402653440, 469762304, // Unicode
                               518,       1286,      4, // Arabic
                               516,       525,       1287, // Baltic
                               526,       39, // Celtic
                               514,       528,       1281,      29, // Central European
                               1586,      2096,      2352,      1057,      25, // Simplified Chinese
                               2563,      2566,      2353,      1059,      2, // Traditional Chinese
                               517,       1282,      7,         2562,      2568, // Cyrillic
                               519,       1283,      6, // Greek
                               520,       1285,      5, // Hebrew
                               2561,      2080,      2336,      1056,      1, // Japanese
                               2112,      2368,      1058,      3, // Korean
                               515, // South European
                               523,       1053,      21, // Thai
                               521,       1284,      35, // Turkish
                               1288,      30, // Vietnamese
                               513,       527,       1280,      0}; // Western
    EXPECT_EQ(SubtitleDefaultEncoding::defaultEncodingList(), expected);
    EXPECT_EQ(SubtitleDefaultEncoding::defaultEncodingList().size(), 60);
    // Equal names collapse in the set, so a size below 60 means that two encodings could not be
    // told apart in the menu.
    QSet<QString> names;
    for (int number : SubtitleDefaultEncoding::defaultEncodingList()) {
        EXPECT_FALSE(SubtitleDefaultEncoding::displayName(number).isEmpty()) << number;
        EXPECT_FALSE(SubtitleDefaultEncoding::charsetName(number).isEmpty()) << number;
        names << SubtitleDefaultEncoding::displayName(number);
    }
    EXPECT_EQ(names.size(), 60) << "display names tell the entries apart";
    // Automatic has no character set of its own and counts as unavailable, so callers have to
    // handle it before asking for a name.
    EXPECT_TRUE(SubtitleDefaultEncoding::charsetName(SubtitleDefaultEncoding::kAutomatic).isEmpty());
    EXPECT_FALSE(SubtitleDefaultEncoding::isAvailable(SubtitleDefaultEncoding::kAutomatic));
}

// A wrong character-set name would make the reader garble the text or refuse it.
TEST_F(SubtitleEncodingTest, NamesReachConvertersThatReadTheText)
{
    // Samples containing zero bytes pass their length, since a QByteArray made from a literal
    // alone ends at the first zero: "h\0i\0" would shrink to one byte. The same Russian word
    // appears under 1282 and 2562 with different bytes, so swapping those two names would fail.
    const struct
    {
        int number;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {134217984, QByteArray("caf\xc3\xa9"), QStringLiteral("café")},
        {335544576, QByteArray("h\0i\0", 4), QStringLiteral("hi")},
        {268435712, QByteArray("\0h\0i", 4), QStringLiteral("hi")},
        {1282, QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), QStringLiteral("Привет")},
        {2562, QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4"), QStringLiteral("Привет")},
        {513, QByteArray("caf\xe9"), QStringLiteral("café")},
        {527, QByteArray("\xa4"), QStringLiteral("€")},
        {1586, QByteArray("\xd6\xd0\xce\xc4"), QStringLiteral("中文")},
        {2561, QByteArray("\x93\xfa\x96\x7b"), QStringLiteral("日本")},
        {2368, QByteArray("\xc7\xd1\xb1\xdb"), QStringLiteral("한글")},
        {0, QByteArray("caf\x8e"), QStringLiteral("café")},
    };
    for (const auto &c : cases) {
        // Stops here if the converter is missing, as the reader name would be empty and the
        // decoded text would say nothing about the name.
        ASSERT_TRUE(SubtitleDefaultEncoding::isAvailable(c.number)) << c.number;
        EXPECT_EQ(decode(SubtitleDefaultEncoding::readerEncodingName(c.number), c.bytes), c.text) << c.number;
    }
}

// Encodings this system cannot convert are disabled and never handed to a reader.
TEST_F(SubtitleEncodingTest, UnavailableEncodingsAreDisabledAndNotNamed)
{
    const auto entries = SubtitleDefaultEncoding::menuEntries(SubtitleDefaultEncoding::defaultEncodingList(), -1);
    ASSERT_EQ(entries.size(), 61);
    int disabled = 0;
    // Starts at 1 because row 0 is "Automatic", which has no character set to open.
    for (int i = 1; i < entries.size(); ++i) {
        const auto &entry = entries.at(i);
        const QByteArray charset = SubtitleDefaultEncoding::charsetName(entry.tag).toLatin1();
        // Asks iconv directly, so the expected state follows the system the test runs on and not a
        // fixed list.
        iconv_t cd = iconv_open("UTF-8", charset.constData());
        const bool opens = cd != reinterpret_cast<iconv_t>(-1);
        if (opens)
            iconv_close(cd);
        EXPECT_EQ(entry.enabled, opens) << charset.constData();
        EXPECT_EQ(SubtitleDefaultEncoding::readerEncodingName(entry.tag).isEmpty(), !opens) << charset.constData();
        disabled += entry.enabled ? 0 : 1;
    }
    // The Mac OS Thai converter is missing from the C library here.
    EXPECT_FALSE(SubtitleDefaultEncoding::isAvailable(21));
    EXPECT_GT(disabled, 0);
    // Together with the check above, this rejects both a menu that disables nothing and one that
    // disables nearly everything.
    EXPECT_LT(disabled, 20);
}

TEST_F(SubtitleEncodingTest, MenuTicksTheStoredDefaultElseAutomatic)
{
    const QList<int> list = SubtitleDefaultEncoding::defaultEncodingList();
    // 0 is a real encoding and must tick its own row, not "Automatic". A number outside the list,
    // such as 999999, falls back to -1.
    const struct
    {
        int current;
        int tickedTag;
    } cases[] = {{-1, -1}, {1282, 1282}, {0, 0}, {999999, -1}};
    for (const auto &c : cases) {
        const auto entries = SubtitleDefaultEncoding::menuEntries(list, c.current);
        ASSERT_EQ(entries.size(), 61);
        EXPECT_EQ(entries.first().tag, -1);
        EXPECT_EQ(entries.first().title, QStringLiteral("Automatic"));
        EXPECT_TRUE(entries.first().displayName.isEmpty());
        int ticked = 0;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).checked) {
                ++ticked;
                EXPECT_EQ(entries.at(i).tag, c.tickedTag) << c.current;
            }
            if (i > 0) {
                EXPECT_EQ(entries.at(i).tag, list.at(i - 1));
            }
        }
        // The loop checks only rows that are ticked, so a menu without any tick would pass it; the
        // count rules that out.
        EXPECT_EQ(ticked, 1) << c.current;
    }
    // Even an empty list leaves the "Automatic" row.
    EXPECT_EQ(SubtitleDefaultEncoding::menuEntries({}, -1).size(), 1);
}

TEST_F(SubtitleEncodingTest, StoredDefaultReadsBackAndStartsAutomatic)
{
    // With nothing stored, the default reads as -1, the tag of "Automatic".
    EXPECT_EQ(SubtitleDefaultEncoding::current(), -1);
    SubtitleDefaultEncoding::setCurrent(2562);
    EXPECT_EQ(SubtitleDefaultEncoding::current(), 2562);
    EXPECT_EQ(SubtitleDefaultEncoding::readerEncodingName(SubtitleDefaultEncoding::current()),
              QStringLiteral("KOI8-R"));
}

} // namespace
