/*
 * Checks that text lookup swaps English keys for the active language's words and gives the key
 * back when a table, an entry or a usable value is missing. Tests write JSON tables into a strings
 * folder, select a language or load a table by path, then compare lookups. The language and the
 * environment variable that names the resource folder belong to the whole process, so the fixture
 * resets both after each test.
 */
#include "Localizer.h"
#include "LocalizedPlural.h"

#include "ResourcePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Points the resource folder at a fresh folder of the temporary home for one test.
class LocalizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedResourceDir = qgetenv("VANTIQA_RESOURCE_DIR");
        m_resources = QDir::homePath() + QStringLiteral("/resources");
        // QFile creates no missing folders, so writeTable needs the strings folder to be there
        // first. mkpath also succeeds when it already exists.
        QDir().mkpath(m_resources + QStringLiteral("/strings"));
        qputenv("VANTIQA_RESOURCE_DIR", m_resources.toUtf8());
    }
    void TearDown() override
    {
        qputenv("VANTIQA_RESOURCE_DIR", m_savedResourceDir);
        // An empty language still uses the English table, so the folder is put back first. An
        // en.json is then looked for there and not in this test's folder.
        Localizer::setLanguage({});
    }
    // Truncate replaces an earlier table of the same name, which lets a loop write broken.json
    // once per case. The file closes when f goes out of scope, so the JSON is complete before the
    // caller loads the returned path.
    QString writeTable(const QString &name, const QByteArray &json)
    {
        const QString path = m_resources + QStringLiteral("/strings/") + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        return path;
    }

    QString m_resources;

private:
    QByteArray m_savedResourceDir;
};

} // namespace

TEST_F(LocalizerTest, TranslatesKnownTextsAndShowsTheEnglishForTheRest)
{
    writeTable(QStringLiteral("fr.json"),
               R"({"Converting": "Conversion", "Reset": "R\u00e9initialiser", "Empty": "", "Number": 3})");
    ASSERT_TRUE(Localizer::setLanguage(QStringLiteral("fr_CA"))) << "falls back from fr_CA to fr";
    const struct
    {
        const char *english;
        const char *shown;
    } cases[] = {
        {"Converting", "Conversion"},
        {"Reset", "R\u00e9initialiser"},
        {"Not in the table", "Not in the table"},
        {"Empty", "Empty"}, // an empty translation would hide the text
        {"Number", "Number"}, // not a text
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Localizer::string(QString::fromUtf8(c.english)), QString::fromUtf8(c.shown)) << c.english;

    // Switching to English must drop the French table. If it stayed active, the lookup would still
    // give "Conversion".
    Localizer::setLanguage(QStringLiteral("en_GB"));
    EXPECT_EQ(Localizer::string(QStringLiteral("Converting")), QStringLiteral("Converting"));
}

TEST_F(LocalizerTest, AMissingOrBrokenTableGivesTheEnglishTexts)
{
    const struct
    {
        const char *what;
        QByteArray json;
    } cases[] = {
        {"not JSON", "{\"Converting\": "},
        {"not an object", "[\"Converting\"]"},
    };
    for (const auto &c : cases) {
        const QString path = writeTable(QStringLiteral("broken.json"), c.json);
        EXPECT_FALSE(Localizer::loadTable(path)) << c.what;
        EXPECT_EQ(Localizer::string(QStringLiteral("Converting")), QStringLiteral("Converting")) << c.what;
    }
    // With no de.json the call returns false, but lookups go on working and give the key itself.
    EXPECT_FALSE(Localizer::setLanguage(QStringLiteral("de")));
    EXPECT_EQ(Localizer::string(QStringLiteral("Converting")), QStringLiteral("Converting"));

    // A table loaded by path takes effect at once, without a setLanguage call, and the failed
    // loads before it do not block it.
    const QString good = writeTable(QStringLiteral("custom.json"), R"({"Converting": "Konvertierung"})");
    EXPECT_TRUE(Localizer::loadTable(good));
    EXPECT_EQ(Localizer::string(QStringLiteral("Converting")), QStringLiteral("Konvertierung"));
}

TEST_F(LocalizerTest, ResourcePathsFollowTheConfiguredFolder)
{
    EXPECT_EQ(resourceDir(), m_resources);
    EXPECT_EQ(resourcePath(QStringLiteral("strings/fr.json")), m_resources + QStringLiteral("/strings/fr.json"));
    // The dots are folded in the text alone: the test makes no skins folder, so the result must
    // not depend on one.
    EXPECT_EQ(resourcePath(QStringLiteral("./skins/../strings")), m_resources + QStringLiteral("/strings"));

    // With no variable the folder follows from the executable's place. For /a/b/bin the accepted
    // answers are /a/resources and /a/b/bin/resources.
    qunsetenv("VANTIQA_RESOURCE_DIR");
    const QString dir = resourceDir();
    const QString exeDir = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(dir == QDir::cleanPath(exeDir + QStringLiteral("/../../resources"))
                || dir == exeDir + QStringLiteral("/resources"))
        << dir.toStdString();
}

TEST_F(LocalizerTest, TheEnglishTableMendsTheKeysUnderEveryLanguage)
{
    // An entry is either a plain string, used for every count, or an object whose form is picked
    // by the count. Here 1 takes "one", while 0 and 2 take "other"; the single French string
    // serves both 1 and 3.
    writeTable(QStringLiteral("en.json"),
               R"({"Media Browers": "Media Browser", "%d items": {"one": "%d item", "other": "%d items"},
                   "%1 KB/S": "%1 KB/s"})");
    writeTable(QStringLiteral("fr.json"), R"({"%d items": "%d \u00e9l\u00e9ments", "Converting": "Conversion"})");
    const struct
    {
        const char *language;
        const char *key;
        qint64 count; // -1: a plain text
        const char *shown;
    } cases[] = {
        {"en_US", "Media Browers", -1, "Media Browser"},
        {"en_US", "%1 KB/S", -1, "%1 KB/s"},
        {"en_US", "Not in the table", -1, "Not in the table"},
        {"en_US", "%d items", 1, "1 item"},
        {"en_US", "%d items", 0, "0 items"},
        {"en_US", "%d items", 2, "2 items"},
        {"en_US", "%d items", -1, "%d items"},
        {"", "%d items", 1, "1 item"},
        // A language's table takes over what it translates; the rest shows as English mends it.
        {"fr", "Media Browers", -1, "Media Browser"},
        {"fr", "Converting", -1, "Conversion"},
        {"fr", "%d items", 1, "1 \u00e9l\u00e9ments"},
        {"fr", "%d items", 3, "3 \u00e9l\u00e9ments"},
        // Without any table for the language the English table still mends the keys.
        {"de", "Media Browers", -1, "Media Browser"},
        {"de", "%d items", 1, "1 item"},
        {"de", "Plain", 5, "Plain"},
    };
    for (const auto &c : cases) {
        Localizer::setLanguage(QString::fromUtf8(c.language));
        const QString key = QString::fromUtf8(c.key);
        // A plain lookup of "%d items" finds an object where a text is needed, so the key comes
        // back unchanged. With a count, the number replaces %d; "Plain" has no %d and stays whole.
        const QString shown = c.count < 0 ? Localizer::string(key) : localizedPlural(key, c.count);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.language << " " << c.key << " " << c.count;
    }
    // A broken table keeps the English mends.
    const QString broken = writeTable(QStringLiteral("broken.json"), "[1]");
    EXPECT_FALSE(Localizer::loadTable(broken));
    EXPECT_EQ(Localizer::string(QStringLiteral("Media Browers")), QStringLiteral("Media Browser"));
}
