/*
 * The tests drive the DVD load question through a real message box and check when the main window
 * counts as free. The answer arrives through a callback: after a button press when there is a
 * window, or within the call when the window is gone.
 */
#include "DVDLoadOfferWindowHost.h"
#include "MGMessageBox.h"
#include "SkinButton.h"

#include <QDialog>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

TEST(DVDLoadOfferWindowHost, AsksOnASheetAndIsBusyWhileItIsOpen)
{
    QWidget window;
    window.resize(800, 600);
    DVDLoadOfferWindowHost host(&window);
    EXPECT_FALSE(host.isMainWindowFree()); // not shown yet
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(host.isMainWindowFree());

    // Both answers use the same host, so the second round also shows that it can ask again after a
    // sheet has closed.
    for (const bool accept : {true, false}) {
        std::optional<bool> answer;
        host.askToLoadDVD(QStringLiteral("Do you want to load the following DVD?\r\n\r\nName: HOLIDAY"),
                          [&](bool ok) { answer = ok; });
        // A QPointer turns null once the sheet is deleted, which the wait below relies on.
        QPointer<MGMessageBox> sheet = MGMessageBox::lastOpened();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->parentWidget(), &window);
        EXPECT_TRUE(sheet->messageLabel()->text().contains(QStringLiteral("Name: HOLIDAY")));
        EXPECT_EQ(sheet->defaultButtion()->text(), QStringLiteral("OK"));
        EXPECT_EQ(sheet->otherButtonWidget()->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(host.isMainWindowFree());
        EXPECT_FALSE(answer.has_value());
        (accept ? sheet->defaultButtion() : sheet->otherButtonWidget())->click();
        // Waiting for the sheet to go as well as for the answer matters, because the window is
        // checked for being free right after.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value() && sheet.isNull(); }, 2000));
        EXPECT_EQ(*answer, accept);
        EXPECT_TRUE(host.isMainWindowFree());
    }

    // Another modal window anywhere keeps the offer back.
    QDialog modal;
    // This dialog has no parent, so it blocks the offer without belonging to the host's window.
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 2000));
    EXPECT_FALSE(host.isMainWindowFree());
    modal.close();
}

TEST(DVDLoadOfferWindowHost, AnswersCancelWithoutItsWindow)
{
    auto window = std::make_unique<QWidget>();
    DVDLoadOfferWindowHost host(window.get());
    // The host outlives its window here and has to notice that it is gone.
    window.reset();
    std::optional<bool> answer;
    host.askToLoadDVD(QStringLiteral("?"), [&](bool ok) { answer = ok; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(host.isMainWindowFree());
}
