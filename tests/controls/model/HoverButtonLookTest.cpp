/*
 * Checks which picture, title colour and icon a hover button shows, where title, icon and badge
 * go, and what each preset type sets. The same three-flag interaction drives both the face and the
 * icon, but with different precedence: hover beats pressed for the face, pressed beats hover for
 * the icon. Fallbacks differ as well, so the tables mix complete, partial and empty sets. Layout
 * is checked separately from plain rectangles and sizes, without any state.
 */
#include "HoverButtonLook.h"

#include <gtest/gtest.h>

using namespace HoverButtonLook;

namespace {

const QColor kControlText(10, 10, 10);
// Four distinct colours, none equal to the control text colour, so a wrong fallback cannot match
// by accident.
const QColor kOver(1, 1, 1), kDown(2, 2, 2), kNormal(3, 3, 3), kDisable(4, 4, 4);

} // namespace

TEST(HoverButtonLook, FaceAndTitleColourFollowTheStateInOrder)
{
    // The brace order is normal, hover, down, disabled, whereas the title colours below go over,
    // down, normal, disabled. Reordering either struct would silently change what these rows mean.
    const Faces faces {QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("x")};
    const TitleColors all {kOver, kDown, kNormal, kDisable};
    // With no colours set, hover, pressed and disabled fall back to the control text colour; the
    // normal state instead returns no colour at all.
    const TitleColors none;
    struct Row
    {
        // The flags are enabled, over, pressed, in that order.
        Interaction state;
        Faces faces;
        TitleColors colors;
        QString slice;
        // Empty means the title is not recoloured, which is different from being given the control
        // text colour.
        std::optional<QColor> color;
    } rows[] = {
        // disabled wins over hover and pressed
        {{false, true, true}, faces, all, QStringLiteral("x"), kDisable},
        // an empty disabled slice falls back to the normal one, the colour to the normal colour
        {{false, false, false}, {QStringLiteral("n"), {}, {}, {}}, {{}, {}, kNormal, {}}, QStringLiteral("n"), kNormal},
        {{false, false, false}, faces, none, QStringLiteral("x"), kControlText},
        // hover before pressed
        {{true, true, true}, faces, all, QStringLiteral("h"), kOver},
        {{true, true, false}, faces, {{}, {}, kNormal, {}}, QStringLiteral("h"), kNormal},
        {{true, false, true}, faces, all, QStringLiteral("d"), kDown},
        {{true, false, true}, faces, none, QStringLiteral("d"), kControlText},
        // the hover and down slices have no fallback
        {{true, true, false}, {QStringLiteral("n"), {}, {}, {}}, all, QString(), kOver},
        // normal: recoloured only when a normal colour is set
        {{true, false, false}, faces, all, QStringLiteral("n"), kNormal},
        {{true, false, false}, faces, none, QStringLiteral("n"), std::nullopt},
    };
    for (const Row &r : rows) {
        const FaceChoice c = currentFace(r.faces, r.colors, r.state, kControlText);
        EXPECT_EQ(c.slice, r.slice);
        EXPECT_EQ(c.titleColor, r.color) << r.slice.toStdString();
    }
}

TEST(HoverButtonLook, IconOfTheStateWithThePressedIconWinning)
{
    // The fourth icon tells the two kinds of cell apart: nullopt is a plain cell, a value (even an
    // empty string) is the kind that has a disabled icon.
    const Icons plain {QStringLiteral("i"), QStringLiteral("ih"), QStringLiteral("id"), std::nullopt};
    const Icons ex {QStringLiteral("i"), QStringLiteral("ih"), QStringLiteral("id"), QStringLiteral("ix")};
    EXPECT_EQ(currentIcon(plain, {true, false, false}), QStringLiteral("i"));
    EXPECT_EQ(currentIcon(plain, {true, true, false}), QStringLiteral("ih"));
    // Over and pressed together give the pressed icon, the reverse of the face order.
    EXPECT_EQ(currentIcon(plain, {true, true, true}), QStringLiteral("id"));
    // Missing hover and pressed icons fall back to the normal one, unlike the hover and down
    // slices of the face.
    EXPECT_EQ(currentIcon({QStringLiteral("i"), {}, {}, {}}, {true, true, true}), QStringLiteral("i"));
    // disabled: a plain cell keeps the normal icon, the other kind of cell shows its disabled icon
    EXPECT_EQ(currentIcon(plain, {false, true, true}), QStringLiteral("i"));
    EXPECT_EQ(currentIcon(ex, {false, true, true}), QStringLiteral("ix"));
    // A disabled icon that is present but empty falls back to the normal icon.
    EXPECT_EQ(currentIcon({QStringLiteral("i"), {}, {}, QString()}, {false, false, false}), QStringLiteral("i"));
    EXPECT_TRUE(currentIcon({}, {true, true, false}).isEmpty());
}

TEST(HoverButtonLook, TitleIsCentredOrWrappedWithoutAnIcon)
{
    const QRectF R(0, 0, 100, 30);
    // Centred on both axes: (100 - 40) / 2 = 30 and (30 - 16) / 2 = 7. The returned rectangle
    // takes that origin but keeps the full size of R, not the text's size.
    TitleLayout l = layoutTitle(R, QSizeF(40, 16), std::nullopt, {}, 0);
    EXPECT_FALSE(l.wrapIntoRect);
    EXPECT_EQ(l.titleOrigin, QPointF(30, 7));
    EXPECT_EQ(l.returned, QRectF(30, 7, 100, 30));

    // wider than R: drawn into R from its left edge
    l = layoutTitle(QRectF(5, 2, 100, 30), QSizeF(140, 16), std::nullopt, {}, 0);
    EXPECT_TRUE(l.wrapIntoRect);
    EXPECT_EQ(l.titleRect, QRectF(5, 9, 100, 30));
}

TEST(HoverButtonLook, IconAndTitleAreCentredAsIfTwentySixPointsWider)
{
    const QRectF R(0, 0, 120, 32);
    // Two icon widths show that the starting x ignores the icon's real width; just the title moves
    // with it, to 45 and then 59.
    for (const qreal iconWidth : {16.0, 30.0}) {
        // w = trunc(40.6 + 26) = 66, x0 = (120 - 66) / 2 - 2 = 25
        const TitleLayout l = layoutTitle(R, QSizeF(40.6, 16), QSizeF(iconWidth, 15), QPointF(1, -2), 4);
        EXPECT_TRUE(l.hasIcon);
        // The offset (1, -2) shifts the icon alone. Its y is rounded up before the offset is
        // added: 8.5 becomes 9, then 7.
        EXPECT_EQ(l.iconOrigin, QPointF(25 + 1, std::ceil((32 - 15) / 2.0) - 2));
        EXPECT_EQ(l.titleOrigin, QPointF(25 + iconWidth + 4, 8));
    }
}

TEST(HoverButtonLook, BadgeSitsFivePointsInFromTheTopRight)
{
    // The x is 80 - 5 - 7 = 68 both times. The flag chooses the end y is measured from: 5, or 30 -
    // 5 - 7 = 18.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 80, 30), true), QRectF(68, 5, 7, 7));
    EXPECT_EQ(badgeRect(QRectF(0, 0, 80, 30), false), QRectF(68, 18, 7, 7));
}

TEST(HoverButtonLook, PresetLooks)
{
    struct Row
    {
        int type;
        const char *normal, *hover, *down, *disabled;
        const char *normalColorName;
        int font;
    } rows[] = {
        {1, "ButtonLowGray_Nomal", "ButtonLowGray_OnDown", "LowButton_Pressed", "ButtonLowGray_Disabled",
         "hBStrokeNormalTextColor", 11},
        {2, "window-212_", "window-213_", "SecondaryButton_Pressed", "window-214_", "hBFillNormalTextColor", 13},
        {3, "window-210_", "window-211_", "PrimaryButton_Pressed", "window-214_", "hBAccentTextColor", 13},
        {4, "window-190_", "window-192_", "SecondaryButton_Pressed", "window-194_", "hBFillNormalTextColor", 13},
        {5, "window-186_", "window-188_", "PrimaryButton_Pressed", "window-194_", "hBAccentTextColor", 13},
        {6, "window-210_", "window-211_", "PrimaryButton_Pressed", "window-214_", "hBAccentTextColor", 13},
    };
    for (const Row &r : rows) {
        const Preset p = preset(r.type);
        EXPECT_TRUE(p.setsSlices);
        EXPECT_EQ(p.faces.normal, QLatin1String(r.normal));
        EXPECT_EQ(p.faces.hover, QLatin1String(r.hover));
        EXPECT_EQ(p.faces.down, QLatin1String(r.down));
        EXPECT_EQ(p.faces.disable, QLatin1String(r.disabled));
        EXPECT_EQ(p.colors.normal.themeName(), QLatin1String(r.normalColorName)) << r.type;
        EXPECT_EQ(p.fontPixelSize, r.font);
        // Every state's title colour is a theme name, so a theme change reaches it.
        for (const ColorRef &c : {p.colors.over, p.colors.down, p.colors.disable})
            EXPECT_FALSE(c.themeName().isEmpty()) << r.type;
    }
    // any other type: the stroke colours only
    const Preset other = preset(0);
    EXPECT_FALSE(other.setsSlices);
    EXPECT_EQ(other.fontPixelSize, 0);
    EXPECT_EQ(other.colors.over.themeName(), QStringLiteral("hBStrokeOverTextColor"));
    EXPECT_EQ(other.colors.disable.themeName(), QStringLiteral("hBStrokeDisableTextColor"));
}
