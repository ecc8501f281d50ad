// Secondary windows (About, Preferences, the player) open centred over the main window, not at a
// corner of the screen; one the user moved stays where it is when asked to show again.

#include "AboutWindowCtrl.h"
#include "DefaultValueConfiger.h"
#include "FakeUltraPlayer.h"
#include "MediaPlayerWinCtrl.h"
#include "PreferenceWndCtr.h"
#include "UserDefaults.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct MainWindowAt
{
    MainWindowAt()
    {
        window.setGeometry(380, 240, 900, 640);
        window.show();
        WidgetHelpers::setApplicationMainWindow(&window);
    }
    ~MainWindowAt() { WidgetHelpers::setApplicationMainWindow(nullptr); }
    QWidget window;
};

void expectCentredOver(const QWidget &window, const QWidget &main)
{
    const QPoint offset = window.frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 2) << window.metaObject()->className();
    EXPECT_LE(std::abs(offset.y()), 2) << window.metaObject()->className();
}

} // namespace

TEST(SecondaryWindowPlacement, AboutPreferencesAndThePlayerOpenOverTheMainWindow)
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
    DefaultValueConfiger::initDefaultValues();
    MainWindowAt main;

    AboutWindowCtrl about(AboutWindowContent {QStringLiteral("Vantiqa"), QStringLiteral("1.0"), QString(), QString()});
    PreferenceWndCtr preferences(true);
    MediaPlayerWinCtrl player([] { return std::make_unique<FakeUltraPlayer>(); });
    const std::pair<QWidget *, std::function<void()>> windows[] = {
        {&about, [&] { about.showWindow(); }},
        {&preferences, [&] { preferences.showWindow(); }},
        {&player,
         [&] { player.playItemWithDevice(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/a.mp4"))); }},
    };
    for (const auto &[window, open] : windows) {
        open();
        ASSERT_TRUE(window->isVisible());
        expectCentredOver(*window, main.window);

        // Moved by the user, it stays there when shown again.
        const QPoint moved = window->pos() + QPoint(37, 23);
        window->move(moved);
        open();
        EXPECT_EQ(window->pos(), moved) << window->metaObject()->className();
        window->hide();
    }
}
