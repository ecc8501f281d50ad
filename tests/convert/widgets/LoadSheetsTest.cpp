/*
 * Checks two window-modal sheets opened over one shared window: the choice of what to load from a
 * DVD, and the progress notice while camcorder files load. Each sheet is opened with a callback,
 * ended in different ways and expected to report its end just once. The DVD tests pass their data
 * through the standard UserDefaults, setting stored values before the sheet opens and reading them
 * back after it ends. One DVD sheet can be reopened for row after row, while the camera sheet is
 * built anew for each row because it stays closed once ended.
 */
#include "CameraWindowController.h"
#include "LoadDVDPreferencesWndCtrl.h"

#include "ConvertTestSupport.h"
#include "DialogTestSupport.h"
#include "LoadDVDPreferences.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGProgressIndicator.h"
#include "UserDefaults.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using ConvertTestSupport::ConvertFixture;

namespace {

const QString kExportContent = QString::fromLatin1(LoadDVDPreferences::kExportContentKey);
const QString kShowWindow = QString::fromLatin1(LoadDVDPreferences::kShowWindowKey);

class LoadSheets : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        window.resize(800, 600);
        window.show();
    }

    // Parent of the sheets, which are locals of the test bodies and so are gone before the fixture
    // destroys this window.
    QWidget window;
};

} // namespace

TEST_F(LoadSheets, DvdSheetPreselectsTheStoredChoice)
{
    struct Row
    {
        // An invalid QVariant stands for nothing stored, so the registered default of 1 decides
        // and all movies are expected.
        QVariant stored;
        bool mainMovies;
    };
    // The loader reads 0 as the main movies and any other value as all movies; so does the sheet.
    const Row rows[] = {{0, true}, {1, false}, {5, false}, {QVariant(), false}};
    for (const Row &row : rows) {
        UserDefaults::standard().registerDefaults({{kExportContent, 1}, {kShowWindow, true}});
        // The last row needs a real removal: a value left over from the row before would also
        // select all movies and hide whether the registered default is used.
        if (row.stored.isValid())
            UserDefaults::standard().setObject(kExportContent, row.stored);
        else
            UserDefaults::standard().removeObjectForKey(kExportContent);
        LoadDVDPreferencesWndCtrl sheet(&window);
        // beginSheet returns while the sheet is still open, so the checks can follow directly. The
        // callback is empty, so the click on Load below must end the sheet with nobody to tell.
        sheet.beginSheet({});
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet.mainMoviesButton()->isChecked(), row.mainMovies) << row.stored.toString().toStdString();
        EXPECT_EQ(sheet.allMoviesButton()->isChecked(), !row.mainMovies) << row.stored.toString().toStdString();
        EXPECT_FALSE(sheet.dontShowAgainButton()->isChecked());
        EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Load DVD Files..."));
        sheet.loadButton()->click();
    }
}

// Every way of ending the sheet loads the disc: the callback runs once with the choice shown, and the
// choice and the tick are kept.
TEST_F(LoadSheets, DvdSheetEndsOnceWithTheChoiceAndKeepsIt)
{
    enum class End { LoadButton, ReturnKey, EscapeKey, CloseBox };
    struct Row
    {
        End end;
        bool pickMain;
        bool dontShowAgain;
    };
    const Row rows[] = {
        {End::LoadButton, true, false}, {End::LoadButton, false, true}, {End::ReturnKey, true, true},
        {End::EscapeKey, false, false}, {End::CloseBox, true, false},
    };
    LoadDVDPreferencesWndCtrl sheet(&window); // one sheet, opened for every disc
    for (const Row &row : rows) {
        // An earlier row may have stored false through its tick. Without this reset the fourth
        // row, which leaves the box alone and expects true, could still read the false of the
        // third.
        UserDefaults::standard().setObject(kShowWindow, true);
        // The callback refers to this row's list, which dies with the loop pass while the sheet
        // lives on, so the sheet has to be ended before the next pass.
        QList<LoadDVDPreferences::Choice> ended;
        sheet.beginSheet([&](LoadDVDPreferences::Choice choice) { ended << choice; });
        (row.pickMain ? sheet.mainMoviesButton() : sheet.allMoviesButton())->click();
        // A click toggles the box, so this relies on the sheet reopening unticked. The second and
        // third rows both tick it; a tick left from the second would be cleared by the third, and
        // its check of the stored flag would fail.
        if (row.dontShowAgain)
            sheet.dontShowAgainButton()->click();
        switch (row.end) {
        case End::LoadButton:
            sheet.loadButton()->click();
            break;
        case End::ReturnKey:
            QTest::keyClick(&sheet, Qt::Key_Return);
            break;
        case End::EscapeKey:
            QTest::keyClick(&sheet, Qt::Key_Escape);
            break;
        case End::CloseBox:
            sheet.close();
            break;
        }
        // Nothing more arrives from a second press or a late close.
        sheet.loadButton()->click();
        sheet.close();
        const auto expected = row.pickMain ? LoadDVDPreferences::MainMoviesOnly : LoadDVDPreferences::AllMovies;
        // Stops here when nothing was reported, since first() must not be called on an empty list.
        ASSERT_EQ(ended.size(), 1) << int(row.end);
        EXPECT_EQ(ended.first(), expected) << int(row.end);
        EXPECT_FALSE(sheet.isVisible());
        // The number of the enum value is itself the stored format, so renumbering Choice would
        // change the meaning of settings already saved.
        EXPECT_EQ(UserDefaults::standard().integerForKey(kExportContent), int(expected));
        EXPECT_EQ(UserDefaults::standard().boolForKey(kShowWindow), !row.dontShowAgain);
        EXPECT_EQ(LoadDVDPreferences::shouldShow(UserDefaults::standard()), !row.dontShowAgain);
    }
}

TEST_F(LoadSheets, CameraSheetEndsOnceAndCancelOnlyWhereOffered)
{
    enum class Act { CancelButton, EscapeKey, OwnerEnds };
    struct Row
    {
        bool hiddenCancel;
        Act act;
        std::optional<CameraWindowController::End> expected; // none: the sheet stays open
    };
    using End = CameraWindowController::End;
    // No row combines the hidden button with a press of it: click() works on a hidden button too,
    // so such a row would test something a user cannot do.
    const Row rows[] = {
        {false, Act::CancelButton, End::Cancelled}, {false, Act::EscapeKey, End::Cancelled},
        {false, Act::OwnerEnds, End::Finished},     {true, Act::EscapeKey, std::nullopt},
        {true, Act::OwnerEnds, End::Finished},
    };
    for (const Row &row : rows) {
        CameraWindowController sheet(&window);
        if (row.hiddenCancel)
            sheet.setHiddenCancel();
        QList<End> ended;
        sheet.runModalWindow([&](End how) { ended << how; });
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet.messageLabel()->text(), QStringLiteral("Load Camcorder Files..."));
        EXPECT_TRUE(sheet.progressIndicator()->isAnimating());
        EXPECT_EQ(sheet.cancelButton()->isVisible(), !row.hiddenCancel);
        if (row.hiddenCancel) {
            EXPECT_EQ(sheet.height(), CameraWindowController::kHeightWithoutCancel);
        }
        switch (row.act) {
        case Act::CancelButton:
            sheet.cancelButton()->click();
            break;
        case Act::EscapeKey:
            QTest::keyClick(&sheet, Qt::Key_Escape);
            break;
        case Act::OwnerEnds:
            sheet.endSheet();
            break;
        }
        // With Cancel hidden, Escape must leave the sheet open and report nothing. The owner can
        // still end it, which gives Finished. The row stops there because the checks below read
        // row.expected, which is empty here.
        if (!row.expected) {
            EXPECT_TRUE(ended.isEmpty());
            EXPECT_TRUE(sheet.isVisible());
            sheet.endSheet();
            ASSERT_EQ(ended.size(), 1);
            EXPECT_EQ(ended.first(), End::Finished);
            continue;
        }
        // The owner's close after a cancel, and a second cancel, report nothing more.
        sheet.endSheet();
        sheet.cancelLoadCamraVideo();
        // The first end counts: in the first row the click reports Cancelled, and the endSheet and
        // cancel that follow leave the list at that single entry.
        ASSERT_EQ(ended.size(), 1) << int(row.act);
        EXPECT_EQ(ended.first(), *row.expected) << int(row.act);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_FALSE(sheet.progressIndicator()->isAnimating());
        // An ended sheet is not shown again.
        sheet.runModalWindow([&](End how) { ended << how; });
        EXPECT_FALSE(sheet.isVisible());
    }
}

TEST_F(LoadSheets, ControlsAreAccessible)
{
    LoadDVDPreferencesWndCtrl dvd(&window);
    dvd.beginSheet({});
    DialogTestSupport::expectAccessibleControls(dvd);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dvd.mainMoviesButton())->role(), QAccessible::RadioButton);
    // Ended before the camera sheet opens, so the two window-modal sheets are not open over the
    // same window together.
    dvd.loadButton()->click();

    CameraWindowController camera(&window);
    camera.runModalWindow({});
    DialogTestSupport::expectAccessibleControls(camera);
    camera.endSheet();
}
