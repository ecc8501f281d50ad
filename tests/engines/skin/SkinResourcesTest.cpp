// Checks the skin the build generated: every sheet loads, and every slice name that the code asks for
// (resources/skins/referenced-slices.txt) resolves to an image of the stated size.

#include "AppPaths.h"
#include "SlicesManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Base names only: SetUp appends .xml and looks in the skin folder, so each entry must match its
// file's name exactly, odd spellings included. mainform.xml is added separately because it lies
// directly in the resources folder.
const QStringList kSheets {
    QStringLiteral("MainSlice"),    QStringLiteral("window"),          QStringLiteral("illustration"),
    QStringLiteral("FormatIcons"),  QStringLiteral("DeviceSlice"),     QStringLiteral("ToolboxSlice"),
    QStringLiteral("RestoreSlice"), QStringLiteral("DeviseThumbnail"), QStringLiteral("Animation"),
    QStringLiteral("Animation2"),   QStringLiteral("Animation3"),      QStringLiteral("Animation4"),
    QStringLiteral("Animation5"),   QStringLiteral("convertSpeedUp"),  QStringLiteral("downloadSpeedUp"),
    QStringLiteral("Guidancemap"),  QStringLiteral("BurnAnimation"),   QStringLiteral("VCompress1"),
    QStringLiteral("VCompress2"),   QStringLiteral("TBFuctions"),      QStringLiteral("CDBurner"),
    QStringLiteral("mac_kpxpro"),   QStringLiteral("multiTrack"),
};

// The build tree's resources. The test environment is meant to name them, but set them here too so
// the test does not depend on how it is started.
void pointAtBuildResources()
{
    // A value given from outside wins; a variable that is set but empty counts as empty and is
    // replaced.
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
}

QString skinFolder()
{
    return QDir(AppPaths::resourcesFolder()).filePath(QStringLiteral("skins/dark.thm"));
}

// Reloads the shared manager for each test, so nothing one test leaves in it reaches the next. A
// fatal failure in SetUp skips the test body, but TearDown still runs.
class SkinResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pointAtBuildResources();
        SlicesManager::resetDefaultManagerForTesting();
        auto &m = SlicesManager::defaultManager();
        for (const QString &sheet : kSheets)
            ASSERT_TRUE(m.addConfigFile(QDir(skinFolder()).filePath(sheet + QStringLiteral(".xml"))))
                << sheet.toStdString();
        ASSERT_TRUE(m.addConfigFile(QDir(AppPaths::resourcesFolder()).filePath(QStringLiteral("mainform.xml"))));
    }
    void TearDown() override { SlicesManager::resetDefaultManagerForTesting(); }
};

} // namespace

TEST_F(SkinResources, EveryReferencedSliceResolves)
{
    QFile list(QDir(AppPaths::resourcesFolder()).filePath(QStringLiteral("skins/referenced-slices.txt")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << list.fileName().toStdString();
    auto &m = SlicesManager::defaultManager();
    int checked = 0;
    QStringList missing;
    while (!list.atEnd()) {
        // Only the text before the first # is kept, so a comment line becomes empty and a comment
        // after an entry is cut off. Trimming removes the line end but leaves the tab between the
        // two names.
        const QString line = QString::fromUtf8(list.readLine()).section(QLatin1Char('#'), 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        ASSERT_EQ(parts.size(), 2) << "bad line: " << line.toStdString();
        // The list puts the sheet first and the slice second, while sliceNamed takes the slice
        // first, hence the swapped indexes.
        const QImage slice = m.sliceNamed(parts.at(1), parts.at(0));
        // Sizes are compared in points: a picture of 18 x 10 pixels at ratio 2 counts as 9 x 5.
        if (slice.isNull() || slice.deviceIndependentSize() != m.sliceSize(parts.at(1), parts.at(0)))
            missing << parts.at(0) + QLatin1Char('/') + parts.at(1);
        ++checked;
    }
    // An empty or truncated list would leave nothing missing, so the number of entries read is
    // checked too.
    EXPECT_GT(checked, 600);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
}

TEST_F(SkinResources, StretchableFacesStateTheirCapsAndAnimationsAreComplete)
{
    auto &m = SlicesManager::defaultManager();
    const auto button = m.sliceInfo(QStringLiteral("window-210_"), QStringLiteral("window"));
    // The result is dereferenced next, so a missing entry has to end the test here.
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->hasCaps);
    EXPECT_GT(button->caps.left, 0);
    // The turbo animation shows frames 02 to 90 of both sheets.
    for (int i = 2; i <= 90; ++i) {
        EXPECT_FALSE(
            m.sliceNamed(QString::asprintf("convert-speedx20up-%02d_", i), QStringLiteral("convertSpeedUp")).isNull());
        EXPECT_FALSE(m.sliceNamed(QString::asprintf("download-speedx20up-%02d_", i), QStringLiteral("downloadSpeedUp"))
                         .isNull());
    }
}

// A format the user made shows an icon of its own wherever it is filed (a device's list, a container's
// list): never the same picture as the stock formats beside it.
TEST_F(SkinResources, CustomFormatIconsDifferFromTheStockOnes)
{
    auto &m = SlicesManager::defaultManager();
    const QString sheet = QStringLiteral("FormatIcons");
    // Both sides get one pixel format, so the comparison turns on the pictures and not on how each
    // is stored. A null image stays null through the conversion.
    const auto pixels = [&](const QString &name) {
        return m.sliceNamed(name, sheet).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QStringList stock {QStringLiteral("IconVideo"), QStringLiteral("IconAudio"), QStringLiteral("IconDevice"),
                             QStringLiteral("IconWeb"), QStringLiteral("IconVR")};
    for (const QString &custom : {QStringLiteral("IconVideoCustom"), QStringLiteral("IconAudioCustom")}) {
        // Each variant is compared with its own kind: IconVideoCustom-Alt against IconVideo-Alt,
        // not against IconVideo.
        for (const QString &suffix : {QString(), QStringLiteral("-Alt")}) {
            const QString name = custom + suffix;
            const QImage mine = pixels(name);
            // A null image differs from a real one, so a missing icon would pass the comparison
            // below if it did not stop the test here.
            ASSERT_FALSE(mine.isNull()) << name.toStdString();
            for (const QString &other : stock) {
                const QString otherName = other + suffix;
                const QImage theirs = pixels(otherName);
                ASSERT_FALSE(theirs.isNull()) << otherName.toStdString();
                EXPECT_NE(mine, theirs) << name.toStdString() << " looks like " << otherName.toStdString();
            }
        }
    }
}

TEST(SkinContactSheet, TheGeneratorMadeIt)
{
    // QFileInfo gives size 0 for a file that does not exist, so this also checks that the sheet is
    // there.
    EXPECT_TRUE(QFileInfo(QStringLiteral(VANTIQA_SKIN_CONTACT_SHEET)).size() > 100000);
}
