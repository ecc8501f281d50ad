/*
 * Drives the convert page's dialogs as a user would and checks the answers the page gets back. A
 * blocking question returns only once it is answered, so those tests queue a callback first; it
 * runs while the question is open, reads the dialog and clicks an answer. The message sheet
 * returns at once and is handled directly. Other tests check the replace dialog's geometry, both
 * on a real dialog and through the layout function alone, and the last one runs the dialog
 * together with the list of rows.
 */
#include "ConvertPageDialogs.h"

#include "ConvertTestSupport.h"
#include "DialogTestSupport.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "ReplaceConfirm.h"
#include "ReplaceConfirmWndCtl.h"
#include "SkinButton.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using DialogTestSupport::whenModal;

namespace {

enum class Press { Stop, Replace, DontReplace, ReturnKey, EscapeKey, CloseBox };

// Called from inside the open dialog's callback. Keys go to the dialog itself, not to a focused
// button, so the rows for Return and Escape test what the window makes of them.
void press(ReplaceConfirmWndCtl &d, Press how)
{
    switch (how) {
    case Press::Stop:
        d.stopButton()->click();
        break;
    case Press::Replace:
        d.replaceButton()->click();
        break;
    case Press::DontReplace:
        d.dontReplaceButton()->click();
        break;
    case Press::ReturnKey:
        QTest::keyClick(&d, Qt::Key_Return);
        break;
    case Press::EscapeKey:
        QTest::keyClick(&d, Qt::Key_Escape);
        break;
    case Press::CloseBox:
        d.close();
        break;
    }
}

} // namespace

// The list reads 0 Stop, 1 Don't Replace, 2 Replace for all, 3 Replace, 4 Don't Replace for all.
TEST(ConvertPageDialogs, ReplaceDialogAnswersTheCodesTheListExpects)
{
    struct Row
    {
        // Passed to replaceConfirm; it decides whether the tick box and Don't Replace are shown.
        bool offerApplyToAll;
        bool tick;
        Press press;
        int expected;
    };
    // The tick matters only for Replace and Don't Replace: unticked, Don't Replace gives code 1,
    // ticked it gives 4. Stop, Escape and the close box give 0 either way, and Return answers like
    // the Replace button.
    const Row rows[] = {
        {true, false, Press::Stop, ReplaceConfirm::Stop},
        {true, true, Press::Stop, ReplaceConfirm::Stop},
        {true, false, Press::DontReplace, ReplaceConfirm::DontReplace},
        {true, true, Press::DontReplace, ReplaceConfirm::DontReplaceAll},
        {true, false, Press::Replace, ReplaceConfirm::Replace},
        {true, true, Press::Replace, ReplaceConfirm::ReplaceAll},
        {true, false, Press::ReturnKey, ReplaceConfirm::Replace},
        {true, true, Press::ReturnKey, ReplaceConfirm::ReplaceAll},
        {true, true, Press::EscapeKey, ReplaceConfirm::Stop},
        {true, false, Press::CloseBox, ReplaceConfirm::Stop},
        // A single item: no "Apply to all", so a tick left on the hidden box does not count.
        {false, true, Press::Replace, ReplaceConfirm::Replace},
        {false, false, Press::Stop, ReplaceConfirm::Stop},
        {false, false, Press::EscapeKey, ReplaceConfirm::Stop},
    };
    // One object serves all the rows, so a tick left over from one question would show up in the
    // next.
    ConvertPageDialogs dialogs;
    for (const Row &row : rows) {
        const QString message = QStringLiteral("An item named \"clip\" with extension \"mp4\" already exists.");
        // Must be set up before replaceConfirm below, which does not return until the dialog is
        // answered.
        whenModal<ReplaceConfirmWndCtl>([&](ReplaceConfirmWndCtl &d) {
            // Every question starts unticked, whatever the last one was answered with.
            EXPECT_FALSE(d.applyToAllButton()->isChecked());
            EXPECT_EQ(d.messageLabel()->text(), message);
            EXPECT_EQ(d.applyToAllButton()->isVisible(), row.offerApplyToAll);
            // Without the apply-to-all offer only Stop and Replace remain, as there is no further
            // item to go on to.
            EXPECT_EQ(d.dontReplaceButton()->isVisible(), row.offerApplyToAll);
            EXPECT_TRUE(d.stopButton()->isVisible());
            EXPECT_TRUE(d.replaceButton()->isVisible());
            // Set directly rather than clicked, because the row with no offer needs a tick on a
            // box that is hidden.
            d.applyToAllButton()->setChecked(row.tick);
            press(d, row.press);
        });
        EXPECT_EQ(dialogs.replaceConfirm(message, row.offerApplyToAll), row.expected)
            << "offer " << row.offerApplyToAll << " tick " << row.tick << " press " << int(row.press);
    }
}

TEST(ConvertPageDialogs, ReplaceDialogGrowsForLongMessagesAndDropsTheApplyToAllRow)
{
    ReplaceConfirmWndCtl d;
    d.hideApplyToAllButton(false);
    d.setMessage(QStringLiteral("short"));
    // The height with the row shown and a short message is the baseline for both height checks
    // below.
    const int withApplyToAll = d.height();
    d.hideApplyToAllButton(true);
    EXPECT_EQ(d.height(), withApplyToAll - int(ReplaceConfirm::kApplyToAllRowHeight));
    // Taken while the message is still short, so the later comparison measures only the growth of
    // the text.
    const int tipY = d.renameTipLabel()->y();
    // Twelve copies of 33 characters make 396, far too long for one line of the label.
    d.setMessage(QString(QStringLiteral("A very long file name that wraps ")).repeated(12));
    EXPECT_GT(d.height(), withApplyToAll - int(ReplaceConfirm::kApplyToAllRowHeight));
    // The tip moves down with the message and the buttons stay inside the window.
    EXPECT_GT(d.renameTipLabel()->y(), tipY);
    EXPECT_GE(d.renameTipLabel()->y(), d.messageLabel()->geometry().bottom());
    EXPECT_LE(d.replaceButton()->geometry().bottom(), d.height());
    EXPECT_GE(d.replaceButton()->y(), d.renameTipLabel()->geometry().bottom());
}

TEST(ConvertPageDialogs, ReplaceLayoutRules)
{
    // Window 480 by 190. The message runs from 20 to 56 and the tip starts at 64, which leaves a
    // gap of 8 that the rows below keep.
    const ReplaceConfirm::Geometry designed {QSizeF(480, 190), QRectF(20, 20, 440, 36), QPointF(20, 64)};
    struct Row
    {
        qreal messageHeight;
        bool hidden;
        qreal windowHeight, messageTop, tipY;
    };
    // Worked through: a height of 16 keeps the bottom at 56, so the top moves to 56 - 16 = 40 and
    // the window stays 190. A height of 86 is 50 over the designed 36, so the window becomes 240
    // and the tip 64 + 50 = 114. Hiding the row takes off 30 in either case: 190 to 160, 240 to
    // 210.
    const Row rows[] = {
        {36, false, 190, 20, 64}, // as designed
        {36, true, 160, 20, 64}, // a row shorter, the rest stays
        {16, false, 190, 40, 64}, // one line keeps the designed bottom edge
        {86, false, 240, 20, 114}, // 50 taller: the window and the tip follow
        {86, true, 210, 20, 114},
    };
    for (const Row &row : rows) {
        // Works on plain numbers, so no dialog is needed and the results can be compared exactly.
        const auto g = ReplaceConfirm::layout(designed, row.messageHeight, row.hidden);
        EXPECT_EQ(g.window, QSizeF(480, row.windowHeight)) << row.messageHeight << " " << row.hidden;
        EXPECT_EQ(g.message, QRectF(20, row.messageTop, 440, row.messageHeight));
        EXPECT_EQ(g.renameTip, QPointF(20, row.tipY));
    }
    // The second argument false stands for a question without the apply-to-all offer, matching the
    // button visibility checked in the dialog test.
    EXPECT_FALSE(ReplaceConfirm::offers(ReplaceConfirm::Button::DontReplace, false));
    EXPECT_TRUE(ReplaceConfirm::offers(ReplaceConfirm::Button::Stop, false));
    EXPECT_TRUE(ReplaceConfirm::offers(ReplaceConfirm::Button::Replace, false));
}

// The message-box questions answer with the box's codes; the delete confirmations only on "Delete".
TEST(ConvertPageDialogs, QuestionsAnswerWithTheMessageBoxCodes)
{
    ConvertPageDialogs dialogs;
    enum class Ask { Question, Question3, DeleteItems, DeleteAll };
    struct Row
    {
        Ask ask;
        int button; // 1 default, 2 other, 3 third, 0 close
        int expected; // the int answer, or 1/0 for the delete confirmations
    };
    // The questions pass the button's number through, with 0 for closing. The delete confirmations
    // turn everything but button 1 into 0, so Cancel and closing the box look the same to the
    // caller.
    const Row rows[] = {
        {Ask::Question, 1, 1},    {Ask::Question, 2, 2},    {Ask::Question, 0, 0},  {Ask::Question3, 1, 1},
        {Ask::Question3, 2, 2},   {Ask::Question3, 3, 3},   {Ask::Question3, 0, 0}, {Ask::DeleteItems, 1, 1},
        {Ask::DeleteItems, 2, 0}, {Ask::DeleteItems, 0, 0}, {Ask::DeleteAll, 1, 1}, {Ask::DeleteAll, 2, 0},
    };
    for (const Row &row : rows) {
        // Filled by the callback while the question is open and checked after it returns, when the
        // box itself may be gone.
        QString shownMessage, defaultTitle, otherTitle;
        bool thirdShown = false;
        // The zero timer cannot fire until the question below runs its event loop, and by then the
        // box is open. Capturing locals by reference works because this loop pass is still waiting
        // in that call.
        QTimer::singleShot(0, qApp, [&] {
            QPointer<MGMessageBox> box = MGMessageBox::lastOpened();
            // A failed ASSERT here leaves only the lambda, not the test.
            ASSERT_TRUE(box);
            shownMessage = box->messageLabel()->text();
            defaultTitle = box->defaultButtion()->text();
            otherTitle = box->otherButtonWidget()->text();
            thirdShown = box->threeButtonWidget()->isVisible();
            switch (row.button) {
            case 1:
                box->defaultButtion()->click();
                break;
            case 2:
                box->otherButtonWidget()->click();
                break;
            case 3:
                box->threeButtonWidget()->click();
                break;
            default:
                box->close();
            }
        });
        // No row expects -1, so it cannot pass for a real answer.
        int answer = -1;
        switch (row.ask) {
        case Ask::Question:
            answer = dialogs.question(QStringLiteral("Go?"), QStringLiteral("Delete"), QStringLiteral("Cancel"));
            EXPECT_EQ(shownMessage, QStringLiteral("Go?"));
            EXPECT_EQ(defaultTitle, QStringLiteral("Delete"));
            EXPECT_EQ(otherTitle, QStringLiteral("Cancel"));
            EXPECT_FALSE(thirdShown);
            break;
        case Ask::Question3:
            answer = dialogs.question3(QStringLiteral("Where?"), QStringLiteral("clip.mp4"), QStringLiteral("Locate"),
                                       QStringLiteral("Remove"), QStringLiteral("Cancel"));
            EXPECT_TRUE(thirdShown);
            break;
        case Ask::DeleteItems:
            // The bool becomes 1 or 0 so that all four questions share one expected column.
            answer = dialogs.confirmDeleteItems() ? 1 : 0;
            EXPECT_EQ(shownMessage, QStringLiteral("Are you sure you want to delete the item(s) from the list?"));
            EXPECT_EQ(defaultTitle, QStringLiteral("Delete"));
            break;
        case Ask::DeleteAll:
            answer = dialogs.confirmDeleteAllItems() ? 1 : 0;
            EXPECT_EQ(shownMessage, QStringLiteral("Are you sure you want to delete all item(s)?"));
            break;
        }
        EXPECT_EQ(answer, row.expected) << int(row.ask) << " button " << row.button;
    }
}

TEST(ConvertPageDialogs, MessagesOpenASheetOnTheWindowWithoutWaiting)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    ConvertPageDialogs dialogs(&window);
    dialogs.showMessage(QStringLiteral("No enough space"));
    // No callback is needed, since showMessage has already returned with the sheet open. The
    // QPointer turns null when the sheet is deleted, which the wait below relies on.
    QPointer<MGMessageBox> sheet = MGMessageBox::lastOpened();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isSheet());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->messageLabel()->text(), QStringLiteral("No enough space"));
    EXPECT_EQ(sheet->defaultButtion()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(sheet->otherButtonWidget()->isHidden());
    sheet->defaultButtion()->click();
    // The wait keeps events running for up to two seconds, so a deletion put off to the event loop
    // can take place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000)); // the sheet deletes itself

    // A warning is modal, with its title and one button.
    QString title;
    // showWarning blocks, unlike showMessage, so its answer has to be queued beforehand.
    QTimer::singleShot(0, qApp, [&] {
        QPointer<MGMessageBox> box = MGMessageBox::lastOpened();
        ASSERT_TRUE(box);
        title = box->windowTitle();
        EXPECT_TRUE(box->otherButtonWidget()->isHidden());
        box->defaultButtion()->click();
    });
    dialogs.showWarning(QStringLiteral("The file exists."), QStringLiteral("Please choose a different name."));
    EXPECT_EQ(title, QStringLiteral("Please choose a different name."));
}

TEST(ConvertPageDialogs, ReplaceDialogControlsAreAccessible)
{
    ReplaceConfirmWndCtl d;
    // Keeps the apply-to-all row on, so its controls are on screen for the check too.
    d.hideApplyToAllButton(false);
    d.setMessage(QStringLiteral("Replace?"));
    d.show();
    DialogTestSupport::expectAccessibleControls(d);
}

// The list and the dialog together: one "Don't Replace" with "Apply to all" drops every row whose
// output exists, and asks once.
class ConvertPageDialogsWithList : public ConvertTestSupport::ConvertFixture
{
};

TEST_F(ConvertPageDialogsWithList, DontReplaceForAllDropsEveryClashingRowAfterOneQuestion)
{
    QTemporaryDir dir;
    UserDefaults::standard().setObject(QStringLiteral("ConvertSameAsSource"), true);
    // Creates empty files. Only a and b have a "_converted" file beside them, so c is the one row
    // without a clash.
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "a_converted.mp4", "b_converted.mp4"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Declared before the list, which is given a pointer to it, so it is destroyed after the list.
    ConvertPageDialogs dialogs;
    ConvertingViewCtrl list;
    list.setDialogs(&dialogs);
    IM_MediaItemList items;
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4"})
        items << ConvertTestSupport::fakeItem(dir.filePath(QString::fromLatin1(name)));
    list.addMediaFiles(items);

    // Counts the questions, to show that the first answer also settles the clash for b.
    int asked = 0;
    QString message;
    whenModal<ReplaceConfirmWndCtl>([&](ReplaceConfirmWndCtl &d) {
        ++asked;
        message = d.messageLabel()->text();
        d.applyToAllButton()->setChecked(true);
        d.dontReplaceButton()->click();
    });
    ConvertingViewCtrl::Rows rows = list.getMediaNodeArray();
    // Edits the array it is given: three rows go in, and those turned down are gone afterwards.
    list.renameReplaceConfirm(rows);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(message.startsWith(QStringLiteral("An item named \"a_converted\" with extension \"mp4\"")));
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(rows.size(), 1);
    // The row left is c, and it now shows its output name rather than the source's.
    EXPECT_EQ(rows.first()->displayName(), QStringLiteral("c_converted"));
}
