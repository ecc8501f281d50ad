/*
 * Checks the look and layout rules of two buttons with plain values, so no widget is created and
 * nothing is drawn. For the pull-down, one set of sample fields goes through resolve with a style
 * number, and the result also feeds the title colour checks; the state choice and the component
 * frames are checked on their own. For the pop-up button, the background index, the part layout
 * and the release routing are separate functions of sizes and flags. Expected theme colours are
 * read at the moment of comparison, so they follow the active theme.
 */
#include "PullDownLook.h"
#include "PopupButtonLook.h"
#include "ThemeColor.h"

#include <gtest/gtest.h>

using namespace PullDownLook;

namespace {

// Gives each slot its own value, made of the kind and a state letter, so a failed comparison shows
// which slot was read. The letters follow the state indices: n sits at Normal, h at Hovered and d
// at Disabled.
Fields fields()
{
    Fields f;
    f.drawMode = 1;
    f.imageName = QStringLiteral("sheet");
    const char *states[] = {"n", "h", "x", "d"};
    for (int i = 0; i < 4; ++i) {
        f.icon[i] = QStringLiteral("icon-") + QLatin1String(states[i]);
        f.arrow[i] = QStringLiteral("arrow-") + QLatin1String(states[i]);
        f.background[i] = QStringLiteral("bg-") + QLatin1String(states[i]);
    }
    f.titleColor = QColor(1, 1, 1);
    return f;
}

} // namespace

TEST(PullDownLook, PresetLooksWinWhereTheyHaveAValue)
{
    const Fields f = fields();
    Resolved r = resolve(f, 0);
    EXPECT_EQ(r.imageName, QStringLiteral("sheet"));
    EXPECT_EQ(r.background[Hovered], QStringLiteral("bg-h"));

    // Style 2 replaces the image name and two of the icons. The hovered icon, the normal
    // background and the draw mode still come from the fields, so a preset is laid over them slot
    // by slot.
    r = resolve(f, 2);
    EXPECT_EQ(r.imageName, QStringLiteral("DeviceSlice"));
    EXPECT_EQ(r.drawMode, 1);
    EXPECT_EQ(r.icon[Normal], QStringLiteral("device-186184_"));
    EXPECT_EQ(r.icon[Highlight], QStringLiteral("device-186190_"));
    EXPECT_EQ(r.icon[Hovered], QStringLiteral("icon-h"));
    EXPECT_EQ(r.background[Normal], QStringLiteral("bg-n"));

    // style 4: nine parts from "MainSlice" whatever the draw mode field says
    r = resolve(f, 4);
    EXPECT_EQ(r.imageName, QStringLiteral("MainSlice"));
    EXPECT_EQ(r.drawMode, 2);
    // The hovered icon is the field's normal one here, not icon-h as under style 2.
    EXPECT_EQ(r.icon[Hovered], QStringLiteral("icon-n"));
    EXPECT_EQ(r.background[Normal], QStringLiteral("Slice-picture-613_"));
    EXPECT_EQ(r.background[Hovered], QStringLiteral("Slice-PullDown-BG02"));
    EXPECT_EQ(r.background[Highlight], QStringLiteral("Slice-picture-615_"));
    // Disabled reuses the normal background, while the arrow has a separate disabled image.
    EXPECT_EQ(r.background[Disabled], QStringLiteral("Slice-picture-613_"));
    EXPECT_EQ(r.arrow[Highlight], QStringLiteral("Slice-PullDownArrow02"));
    EXPECT_EQ(r.arrow[Disabled], QStringLiteral("Slice-PullDownArrow03"));
    EXPECT_EQ(r.titleColor.themeName(), QStringLiteral("hBFillNormalTextColor"));
    EXPECT_EQ(r.disabledTitleColor.themeName(), QStringLiteral("fieldDisableTextColor"));

    r = resolve(f, 5);
    EXPECT_EQ(r.imageName, QStringLiteral("sheet"));
    EXPECT_EQ(r.background[Hovered], QStringLiteral("PullDownBtn_Hover"));
    // Style 5 brings no disabled background or arrow, so these two slots keep the fields' names.
    EXPECT_EQ(r.background[Disabled], QStringLiteral("bg-d"));
    EXPECT_EQ(r.arrow[Disabled], QStringLiteral("arrow-d"));
    EXPECT_EQ(r.arrow[Highlight], QStringLiteral("Screen-Recorder-154_"));
}

TEST(PullDownLook, StateOrderAndTitleColour)
{
    // The flags are enabled, highlighted and hovered. Disabled outranks highlight, and highlight
    // outranks hover.
    EXPECT_EQ(state(false, true, true), Disabled);
    EXPECT_EQ(state(true, true, true), Highlight);
    EXPECT_EQ(state(true, false, true), Hovered);
    EXPECT_EQ(state(true, false, false), Normal);
    const Resolved r = resolve(fields(), 0);
    EXPECT_EQ(titleColor(r, true, false), QColor(1, 1, 1));
    // unset highlight and disabled colours fall back to the colours of titles on the field's artwork
    EXPECT_EQ(titleColor(r, true, true), ThemeColor::hBFillNormalTextColor().resolvedThemeColor());
    EXPECT_EQ(titleColor(r, false, false), ThemeColor::fieldDisableTextColor().resolvedThemeColor());
}

TEST(PullDownLook, ComponentFrames)
{
    const QRectF F(0, 0, 150, 24);
    // Icon and arrow are centred in the height: (24 - 16) / 2 = 4 and (24 - 6) / 2 = 9. The arrow
    // ends 5 before the right edge: 150 - 5 - 9 = 136.
    EXPECT_EQ(frameForComponent(Icon, F, QSizeF(16, 16), QSizeF(9, 6), true), QRectF(8, 4, 16, 16));
    EXPECT_EQ(frameForComponent(Arrow, F, QSizeF(16, 16), QSizeF(9, 6), true), QRectF(136, 9, 9, 6));
    EXPECT_EQ(frameForComponent(Title, F, QSizeF(16, 16), QSizeF(9, 6), true), QRectF(26, 0, 108, 24));
    // no icon: the title starts at 10; no arrow: it runs to 4 points before the right edge
    EXPECT_EQ(frameForComponent(Title, F, QSizeF(), QSizeF(9, 6), false), QRectF(10, 0, 138, 24));
    EXPECT_TRUE(frameForComponent(7, F, QSizeF(), QSizeF(), true).isEmpty());
}

TEST(PopupButtonLook, BackgroundOfTheStateAndLayout)
{
    EXPECT_EQ(PopupButtonLook::backgroundIndex(2, true, true, false), -1);
    // With 9 the index moves in steps of three, and the second argument being false outranks the
    // other two flags.
    EXPECT_EQ(PopupButtonLook::backgroundIndex(9, false, true, true), 0);
    EXPECT_EQ(PopupButtonLook::backgroundIndex(9, true, true, true), 3);
    EXPECT_EQ(PopupButtonLook::backgroundIndex(9, true, false, true), 6);
    EXPECT_EQ(PopupButtonLook::backgroundCaps(false).right, 4u);
    EXPECT_EQ(PopupButtonLook::backgroundCaps(true).right, 0u);

    const auto l = PopupButtonLook::layout(QSizeF(140, 30), QSizeF(2, 30), QSizeF(1, 30), QSizeF(40, 30), QSizeF(),
                                           QSizeF(50, 14));
    // The middle takes what the end parts leave: 140 - 2 - 40 = 98.
    EXPECT_EQ(l.middle, QRectF(2, 0, 98, 30));
    EXPECT_EQ(l.right, QRectF(100, 0, 40, 30));
    EXPECT_EQ(l.title, QRectF(10, 8, 50, 14));
    const auto withIcon = PopupButtonLook::layout(QSizeF(140, 30), QSizeF(2, 30), QSizeF(1, 30), QSizeF(40, 30),
                                                  QSizeF(16, 16), QSizeF(50, 14));
    EXPECT_EQ(withIcon.icon, QRectF(10, 7, 16, 16));
    // The title follows the icon with a gap of 10: 10 + 16 + 10 = 36.
    EXPECT_EQ(withIcon.title.x(), 36);
}

TEST(PopupButtonLook, ReleaseRouting)
{
    using PopupButtonLook::Release;
    // The pop-up part is the last 30 points, so it starts at 110 and includes that edge. The
    // bottom edge at y 30 already counts as outside.
    const QSizeF B(140, 30);
    EXPECT_EQ(PopupButtonLook::route(B, QPointF(120, 10), true), Release::Popup);
    EXPECT_EQ(PopupButtonLook::route(B, QPointF(110, 10), true), Release::Popup);
    EXPECT_EQ(PopupButtonLook::route(B, QPointF(109.9, 10), true), Release::Ordinary);
    // without a pop-up action the right part sends the ordinary action
    EXPECT_EQ(PopupButtonLook::route(B, QPointF(120, 10), false), Release::Ordinary);
    EXPECT_EQ(PopupButtonLook::route(B, QPointF(141, 10), true), Release::Nothing);
    EXPECT_EQ(PopupButtonLook::route(B, QPointF(20, 30), true), Release::Nothing);
}
