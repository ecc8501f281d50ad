// The pages take the Preferences window's settings once it confirms them with OK.

#include "PreferenceWndModel.h"

#include "CommonFunUI.h"
#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "ConvertingViewCtrl.h"
#include "MGPullDownButton.h"
#include "UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;
using namespace Qt::StringLiterals;
using Model = PreferenceWndModel;

// Checks that a convert page already on hand follows settings confirmed later. The page is built
// on one folder and task count, a separate model then edits both, and the page must change only
// when ok() runs.
class PreferencesReRead : public ConvertFixture
{
};

TEST_F(PreferencesReRead, TheConvertPageTakesTheOutputFolderAndTaskCountAfterOk)
{
    QTemporaryDir before, after;
    ASSERT_TRUE(before.isValid() && after.isValid());
    CommonFunUI::setDir(before.path(), Model::kConvertedFolder);
    UserDefaults::standard().setValue(Model::kTaskNumber, 3);
    // Built after the first values are stored, so these checks cover the initial read and the
    // later ones the re-read.
    ConvertViewCtrl page;
    EXPECT_EQ(page.outputButton().title(), QDir(before.path()).dirName());
    EXPECT_EQ(page.convertingList().parallelLimit(), 3);

    Model preferences(true, 4);
    preferences.setValue(Model::kConvertedFolder, after.path());
    preferences.setValue(Model::kTaskNumber, 5);
    EXPECT_EQ(page.outputButton().title(), QDir(before.path()).dirName()) << "nothing before OK";
    preferences.ok(nullptr);
    EXPECT_EQ(page.outputButton().title(), QDir(after.path()).dirName());
    // The button's title holds only the folder's last name, so the tooltip is what proves the full
    // path.
    EXPECT_EQ(page.outputButton().toolTip(), after.path());
    EXPECT_EQ(page.convertingList().parallelLimit(), 5);
}
