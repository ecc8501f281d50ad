// The convert page opens the video editor from a row's edit buttons: modally, on the row's item,
// with the page's other items for previous, next and "Apply to All", and marks the rows it changed.

#include "ConvertViewCtrl.h"

#include "ConvertTestSupport.h"
#include "CropViewController.h"
#include "DialogTestSupport.h"
#include "EditorQuestion.h"
#include "EffectViewController.h"
#include "EffectWindowController.h"
#include "PlayerViewController.h"
#include "WidgetHelpers.h"

#include <QTest>

using namespace ConvertTestSupport;
using DialogTestSupport::whenModal;

TEST_F(ConvertFixture, RowEditButtonsOpenTheEditorAndMarkTheChangedRows)
{
    ScriptedDialogs dialogs;
    ConvertViewCtrl page;
    page.setDialogs(&dialogs);
    page.setGeometry(120, 80, 1000, 600);
    page.show();
    WidgetHelpers::setApplicationMainWindow(&page);
    page.addFilesFromOtherModel({clip(1.0, QStringLiteral("first.mp4")), clip(1.0, QStringLiteral("second.mp4"))});
    page.startShowView();
    ConvertingViewCtrl &list = page.convertingList();
    ASSERT_TRUE(waitFor([&] { return list.getMediaNodeArray().size() == 2; }, 30000));
    const auto rows = list.getMediaNodeArray();
    const IM_MediaItemPtr first = rows[0]->mediaItem();
    const IM_MediaItemPtr second = rows[1]->mediaItem();
    EditorQuestion::setAsker([](const QString &, const QString &, const QString &) { return 1; });

    // Crop on the first row: the Crop tab on that item, with both items in the list; a turn and
    // Save mark the row edited.
    bool shown = false;
    whenModal<EffectWindowController>([&](EffectWindowController &w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isPlayerInited(); }, 10000));
        shown = true;
        EXPECT_EQ(w.playerViewCtrl()->mediaItem(), first);
        EXPECT_EQ(w.playerViewCtrl()->mediaItemArray().size(), 2);
        EXPECT_EQ(w.selectedTab(), EffectWindowController::CropTab);
        // The tabs' controls as a screen reader finds them (a disabled button offers no press).
        DialogTestSupport::expectAccessibleControls(*w.cropViewCtrl());
        DialogTestSupport::expectAccessibleControls(*w.effectViewCtrl());
        w.cropViewCtrl()->rotate(CropViewController::RotateRight);
        w.clickOKBtn();
    });
    rows[0]->clickEdit(1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(first->rotation().rotateAngle, 1u);
    EXPECT_TRUE(rows[0]->hasEdited());
    EXPECT_FALSE(rows[1]->hasEdited());

    // Effect on the second row, applied to all: both rows count as changed.
    shown = false;
    whenModal<EffectWindowController>([&](EffectWindowController &w) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isPlayerInited(); }, 10000));
        shown = true;
        EXPECT_EQ(w.playerViewCtrl()->mediaItem(), second);
        EXPECT_EQ(w.selectedTab(), EffectWindowController::EffectTab);
        w.effectViewCtrl()->clickSlider(EffectViewController::Brightness, 30);
        w.effectViewCtrl()->clickApplyEffectToAllBtn();
        w.clickOKBtn();
    });
    rows[1]->clickEdit(2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(first->effect().brightness, 30);
    EXPECT_EQ(second->effect().brightness, 30);
    EXPECT_TRUE(rows[1]->hasEdited());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('|')).toStdString();
    EditorQuestion::setAsker({});
    WidgetHelpers::setApplicationMainWindow(nullptr);
}
