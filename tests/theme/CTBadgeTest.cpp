/*
 * Checks the badge drawing class from its text rules, through the metrics chosen for each size, to
 * rendered images. The first two tests call static helpers only; the last draws with a red badge
 * and samples pixels, so it tolerates shading instead of demanding exact colours.
 */
#include "CTBadge.h"

#include <gtest/gtest.h>

TEST(CTBadge, TextsAndMasks)
{
    EXPECT_EQ(CTBadge::stringForValue(100000), QString(QChar(0x221E)));
    EXPECT_EQ(CTBadge::stringForValue(99999), QStringLiteral("99999"));
    EXPECT_EQ(CTBadge::maskNameForLength(5), QStringLiteral("CTBadge_5.pdf"));
    EXPECT_EQ(CTBadge::maskNameForLength(2), QStringLiteral("CTBadge_1.pdf"));
    // Six characters are cut to the first three plus an ellipsis and a zero-width space; five
    // still fit unchanged.
    EXPECT_EQ(CTBadge::labelText(QStringLiteral("123456")), QStringLiteral("123") + QChar(0x2026) + QChar(0x200B));
    EXPECT_EQ(CTBadge::labelText(QStringLiteral("12345")), QStringLiteral("12345"));
}

TEST(CTBadge, StylesBySize)
{
    struct Row
    {
        float size;
        bool large;
        unsigned label;
        float pad, off, alpha, extra;
    };
    // The third row is 34.5 / 46 = 0.75 of the large size: its label shrinks from 24 to 18, while
    // the pad stays 2.
    const Row rows[] = {
        {23, false, 11, 1, 1, 0.6f, 1}, {46, true, 24, 2, 1, 0.8f, 0}, {34.5f, true, 18, 2, 1, 0.8f, 0}, // scale 0.75
    };
    for (const Row &r : rows) {
        const auto s = CTBadge::styleForSize(r.size);
        EXPECT_EQ(s.large, r.large) << r.size;
        EXPECT_EQ(s.labelSize, r.label) << r.size;
        EXPECT_EQ(s.pad, r.pad) << r.size;
        EXPECT_EQ(s.off, r.off) << r.size;
        EXPECT_FLOAT_EQ(s.shadowAlpha, r.alpha);
        EXPECT_EQ(s.extraHeight, r.extra) << r.size;
    }
    EXPECT_EQ(CTBadge::angleForLength(3), -45.f);
    EXPECT_EQ(CTBadge::angleForLength(4), -30.f);
    EXPECT_EQ(CTBadge::labelFont(11).bold(), true);
    EXPECT_EQ(CTBadge::labelFont(24).family(), QStringLiteral("Helvetica"));
}

TEST(CTBadge, DrawsABadgeInItsColourAndRefusesNonPositiveSizes)
{
    CTBadge badge(QColor(200, 0, 0), Qt::white);
    const QImage img = badge.smallBadgeForString(QStringLiteral("7"));
    // Stops the test on a null image, as the size and pixel checks below need a real one.
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 23 + 2);
    // Left of the label, inside the shape: the badge colour.
    const QColor inside = img.pixelColor(5, img.height() / 2);
    EXPECT_GT(inside.red(), 120);
    EXPECT_LT(inside.green(), 40);
    EXPECT_TRUE(badge.badgeOfSize(0, QStringLiteral("1")).isNull());
    EXPECT_TRUE(badge.badgeOfSize(-3, QStringLiteral("1")).isNull());
    const QImage overlay = badge.badgeOverlayImageForValue(3, 4, 4);
    EXPECT_EQ(overlay.size(), QSize(128, 128));
    // This point lies near the bottom left corner, which the overlay must leave fully transparent
    // around the badge.
    EXPECT_EQ(overlay.pixelColor(2, 120).alpha(), 0);
}
