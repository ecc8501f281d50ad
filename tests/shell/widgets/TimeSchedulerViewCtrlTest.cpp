// The end-of-tasks menu of a window that spans the screen: its buttons sit near the screen's edges
// (the Download page's in the top right corner, the Convert page's at the bottom), and the menu
// still opens whole on the screen, pointing at the button it came from.

#include "TimeSchedulerViewCtrl.h"

#include "MAAttachedWindow.h"
#include "TimeSchedulerModel.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

TEST(TimeSchedulerMenu, OpensWholeOnTheScreenFromButtonsAtItsEdges)
{
    TimeSchedulerModel::resetForTesting();
    QWidget window;
    const QRect screen = window.screen()->availableGeometry();
    window.setGeometry(screen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TimeSchedulerViewCtrl menu(TimeSchedulerModel::share(), &window);

    const QSize button(30, 26);
    const int right = window.width() - button.width() - 4, bottom = window.height() - button.height() - 4;
    const struct
    {
        const char *where;
        QPoint at;
    } corners[] = {
        {"top right, as the Download page's", {right, 70}},
        {"bottom right", {right, bottom}},
        {"top left", {4, 70}},
        {"bottom left, as the Convert page's", {4, bottom}},
        {"middle", {window.width() / 2, window.height() / 2}},
    };
    for (const auto &corner : corners) {
        SCOPED_TRACE(corner.where);
        QPushButton clock(&window);
        clock.setGeometry(QRect(corner.at, button));
        clock.show();
        // The button's bottom middle, in the window: where the pages attach the menu.
        TimeSchedulerModel::share().showTimeScheduler(clock.mapTo(&window, QPoint(clock.width() / 2, clock.height())));
        ASSERT_TRUE(menu.isMenuShown());
        const QRect shown = menu.attachedWindow()->geometry();
        EXPECT_TRUE(screen.contains(shown))
            << "the menu at " << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height()
            << " leaves the screen of " << screen.width() << "x" << screen.height();
        // Its arrow is over the button: the button's middle lies within the menu's span.
        const QPoint middle = clock.mapToGlobal(clock.rect().center());
        EXPECT_GE(middle.x(), shown.left());
        EXPECT_LE(middle.x(), shown.right());
        TimeSchedulerModel::share().hiddenTimeSchedulerWindow();
        EXPECT_FALSE(menu.isMenuShown());
    }
    TimeSchedulerModel::resetForTesting();
}
