// The speed-up explanation window: where it goes, its two variants, its animation and its answers.

#include "TurboAminWindowCtrl.h"

#include "MGHoverButton.h"
#include "UIManager.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The spare space is halved and an odd half point is dropped: 100 + (1001 - 500) / 2 gives 350 and
// 50 + (601 - 300) / 2 gives 200. A parent smaller than the window gives a negative offset, as in
// 10 + (300 - 500) / 2 = -90, and the result is not pushed back inside the parent.
TEST(TurboWindow, IsCentredOverItsParentInWholePoints)
{
    struct Case
    {
        QRect parent;
        QSize window;
        QPoint origin;
    };
    const Case cases[] = {
        {{0, 0, 1000, 600}, {500, 300}, {250, 150}},
        {{100, 50, 1001, 601}, {500, 300}, {350, 200}},
        {{10, 10, 300, 200}, {500, 300}, {-90, -40}}, // a small parent: the window overhangs both sides
    };
    for (const Case &c : cases)
        EXPECT_EQ(TurboAminWindowCtrl::originOver(c.parent, c.window), c.origin);
}

TEST(TurboWindow, VariantsShowTheirTitleAndExplanation)
{
    TurboAminWindowCtrl window;
    window.setAminType(1);
    window.show();
    // Searches the labels afresh at each call, because the setters below change what is shown. A
    // child widget counts as visible only while its window is shown, hence the show() above.
    const auto visibleText = [&] {
        for (QLabel *label : window.findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(QStringLiteral("High Speed Conversion converts")))
                return true;
        }
        return false;
    };
    EXPECT_EQ(window.windowTitle(), QStringLiteral("High Speed Conversion"));
    EXPECT_TRUE(visibleText());
    window.setAminType(0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Turbo mode"));
    EXPECT_FALSE(visibleText());
    // Back to type 1, whose explanation was visible above, so that its absence below comes from
    // the download look and not from type 0.
    window.setAminType(1);
    window.setDisplayForDownload();
    EXPECT_FALSE(visibleText());
    EXPECT_EQ(window.size(), QSize(526, 279));
}

TEST(TurboWindow, AnimationRunsFromFrameTwoToNinetyAndStartsAgain)
{
    UIManager::reloadConfigs();
    TurboAminWindowCtrl window;
    window.setAminType(1);
    window.startAnimation();
    EXPECT_EQ(window.imageIndex(), 2);
    EXPECT_TRUE(window.isAnimating());
    // The steps are made by hand with no event loop running, so no timer is waited for; the bound
    // of 200 ends the loop if the animation never stops.
    for (int i = 0; i < 200 && window.isAnimating(); ++i)
        window.animationStep();
    EXPECT_FALSE(window.isAnimating());
    EXPECT_EQ(window.imageIndex(), TurboAminWindowCtrl::kLastFrame + 1);
    const QPixmap last = window.findChild<QLabel *>()->pixmap();
    EXPECT_FALSE(last.isNull()) << "the sheet's frames are shown";

    window.startAnimation();
    EXPECT_EQ(window.imageIndex(), 2);
    EXPECT_TRUE(window.isAnimating());
}

TEST(TurboWindow, AnswersOneOnlyForTurnOn)
{
    {
        // The download look keeps its size while shown, centred over the page's window.
        TurboAminWindowCtrl window;
        window.setDisplayForDownload();
        QRect shown;
        // Queued before showTurboWindow, which returns only once the window is answered. Position
        // and size are read before the click, while the window is still up.
        QTimer::singleShot(50, &window, [&] {
            shown = QRect(window.pos(), window.size());
            QTest::mouseClick(&window.turnOnButton(), Qt::LeftButton);
        });
        EXPECT_EQ(window.showTurboWindow(QRect(0, 0, 1000, 600)), 1);
        EXPECT_FALSE(window.isAnimating());
        // (1000 - 526) / 2 = 237, and (600 - 279) / 2 = 160.5 is cut to 160.
        EXPECT_EQ(shown, QRect(237, 160, 526, 279));
    }
    {
        // The conversion look takes the size of its explanation.
        TurboAminWindowCtrl window;
        window.setAminType(1);
        QSize shown;
        QTimer::singleShot(50, &window, [&] {
            shown = window.size();
            window.close();
        });
        EXPECT_EQ(window.showTurboWindow(QRect(0, 0, 1000, 600)), 0);
        EXPECT_EQ(shown, window.sizeHint());
    }
    {
        TurboAminWindowCtrl window;
        QTimer::singleShot(50, &window, [&] { window.close(); });
        EXPECT_EQ(window.showTurboWindow(QRect()), 0);
        EXPECT_FALSE(window.isAnimating());
    }
    {
        TurboAminWindowCtrl window;
        // Escape gives the same 0 as closing the window.
        QTimer::singleShot(50, &window, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
        EXPECT_EQ(window.showTurboWindow(QRect()), 0);
    }
}

} // namespace
