// The convert page's settings: the output pop-up's state and the folder choice.

#include "ConvertPageSettings.h"

#include "CommonFunUI.h"
#include "ConvertTestSupport.h"
#include "IM_MediaItemExtended.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ConvertTestSupport;

namespace {

// Adds nothing to ConvertFixture. It gives these tests their own suite name, while the inherited
// SetUp installs new settings before each one, so no switch or folder carries over.
class PageSettings : public ConvertFixture
{
};

TEST_F(PageSettings, OutputMenuStateFollowsSameAsSourceAndTheRememberedFolder)
{
    // Nothing remembered: the default folder.
    EXPECT_EQ(ConvertPageSettings::outputFolder(), Extended::defaultConvertedFolder());
    ConvertPageSettings::OutputMenuState state = ConvertPageSettings::outputMenuState();
    EXPECT_EQ(state.folderTitle, QStringLiteral("Converted"));
    EXPECT_EQ(state.checkedTag, ConvertPageSettings::DefaultFolderItem);
    EXPECT_FALSE(state.openButtonHidden);
    EXPECT_EQ(ConvertPageSettings::folderToReveal(), Extended::defaultConvertedFolder());

    ConvertPageSettings::setSameAsSource(true);
    // The state is a value built at the time of the call, so it has to be fetched again after the
    // switch changes.
    state = ConvertPageSettings::outputMenuState();
    EXPECT_EQ(state.checkedTag, ConvertPageSettings::SameAsSourceItem);
    EXPECT_TRUE(state.openButtonHidden);
    EXPECT_TRUE(ConvertPageSettings::folderToReveal().isEmpty());
}

TEST_F(PageSettings, OnlyAUsableFolderIsRemembered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Switched on first, so that a refused choice can be seen to leave it on and the accepted one
    // below to switch it off.
    ConvertPageSettings::setSameAsSource(true);

    // An empty path, a path where nothing exists and an existing regular file: each must return
    // false and change neither the switch nor the folder.
    for (const QString &refused : {QString(), dir.filePath(QStringLiteral("missing")), file.fileName()}) {
        EXPECT_FALSE(ConvertPageSettings::chooseOutputFolder(refused)) << refused.toStdString();
        EXPECT_TRUE(ConvertPageSettings::sameAsSource());
        EXPECT_EQ(ConvertPageSettings::outputFolder(), Extended::defaultConvertedFolder());
    }
    EXPECT_TRUE(ConvertPageSettings::chooseOutputFolder(dir.path()));
    EXPECT_FALSE(ConvertPageSettings::sameAsSource());
    EXPECT_EQ(ConvertPageSettings::outputFolder(), dir.path());
    // The title is the last part of the chosen path, so a folder /tmp/abc would show as "abc".
    EXPECT_EQ(ConvertPageSettings::outputMenuState().folderTitle, QFileInfo(dir.path()).fileName());
}

TEST_F(PageSettings, SwitchesAreStored)
{
    EXPECT_FALSE(ConvertPageSettings::mergeMode());
    ConvertPageSettings::setMergeMode(true);
    // Read from the store under the literal key, spelled as it stands: renaming the key in the
    // settings code fails here.
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("MegerConvertOneMode")));
    EXPECT_FALSE(ConvertPageSettings::highSpeed());
    // The toggle returns the new value, not the old one: off becomes true here, and the second
    // call gives false.
    EXPECT_TRUE(ConvertPageSettings::toggleHighSpeed());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("SpeedUpConvert")));
    EXPECT_FALSE(ConvertPageSettings::toggleHighSpeed());
}

} // namespace
