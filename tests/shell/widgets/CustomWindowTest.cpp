// The menu-like window: presses are swallowed while it is up, and a press elsewhere or a window losing
// the focus ends it.

#include "CustomWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Scene
{
    Scene()
        : menu(QRect(100, 100, 200, 120), true)
    {
        other.setGeometry(400, 100, 200, 100);
        button = new QPushButton(QStringLiteral("Elsewhere"), &other);
        field = new QLineEdit(&menu);
        other.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
        QObject::connect(button, &QPushButton::pressed, button, [this] { ++otherPresses; });
    }
    QWidget other;
    CustomWindow menu;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    int otherPresses = 0;
};

} // namespace

TEST(CustomWindow, SwallowsPressesAndEndsOnAPressElsewhere)
{
    Scene s;
    EXPECT_TRUE(s.menu.testAttribute(Qt::WA_ShowWithoutActivating));
    s.menu.beginFakeMenu();
    ASSERT_TRUE(s.menu.isVisible());
    ASSERT_TRUE(s.menu.isInFakeMenu());

    // Keys and clicks inside the menu are taken and the menu stays.
    QTest::keyClicks(s.field, QStringLiteral("abc"));
    QTest::mouseClick(s.field, Qt::RightButton);
    EXPECT_TRUE(s.field->text().isEmpty());
    EXPECT_TRUE(s.menu.isVisible());

    // A click in another window ends the menu without reaching that window's button.
    QTest::mousePress(s.button, Qt::LeftButton);
    EXPECT_FALSE(s.menu.isVisible());
    EXPECT_FALSE(s.menu.isInFakeMenu());
    EXPECT_EQ(s.otherPresses, 0);
    QTest::mouseRelease(s.button, Qt::LeftButton);

    // Afterwards the application gets its events again.
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(s.otherPresses, 1);
}

TEST(CustomWindow, EndsWhenAWindowLosesTheFocus)
{
    Scene s;
    s.other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.other));
    s.menu.beginFakeMenu();
    ASSERT_TRUE(s.menu.isVisible());

    QWidget third;
    third.setGeometry(700, 100, 100, 100);
    third.show();
    third.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&third));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.menu.isVisible(); }, 1000));
    EXPECT_FALSE(s.menu.isInFakeMenu());
}
