/*
 * Checks where a link label reacts to the mouse and how its shortened address is tidied, using
 * plain rectangles and strings.
 */
#include "UrlLabelLayout.h"

#include <gtest/gtest.h>

TEST(UrlLabelLayout, ClickableAreaFollowsTheAlignment)
{
    const QRectF bounds(0, 0, 300, 20);
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 80, Qt::AlignLeft), QRectF(0, 0, 90, 20));
    // The area is the text width plus 10, so right alignment starts it at 300 - 90 = 210.
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 80, Qt::AlignRight), QRectF(210, 0, 90, 20));
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 400, Qt::AlignLeft), bounds);
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 400, Qt::AlignRight), bounds);
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 80, Qt::AlignHCenter), bounds);
    // the mouse-over area is not capped
    EXPECT_EQ(UrlLabelLayout::hoverTextFrame(bounds, 400), QRectF(0, 0, 410, 20));
}

TEST(UrlLabelLayout, ElisionLeavesNoDotsAgainstTheEllipsis)
{
    // Dots and spaces touching the ellipsis go, on either side. A final dot without an ellipsis
    // stays, as does a lone ellipsis.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"https://example…./show", u"https://example…/show"},
        {u"https://example.…org/a", u"https://example…org/a"},
        {u"www. … .org", u"www…org"},
        {u"https://exa…mple.org", u"https://exa…mple.org"},
        {u"no cut here.", u"no cut here."},
        {u"…", u"…"},
    };
    for (const auto &[elided, shown] : cases)
        EXPECT_EQ(UrlLabelLayout::tidyElision(QString::fromUtf16(elided)), QString::fromUtf16(shown))
            << QString::fromUtf16(elided).toStdString();
}
