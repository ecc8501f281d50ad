#include "NumberedTitle.h"

#include <gtest/gtest.h>

// One reading of a trailing "(n)" for every list that numbers names. Whether "clip()" counts differs
// by caller (the output titles say it does, the download library's file names that it does not).
TEST(NumberedTitle, OnlyDigitsInTrailingBracketsAfterANameAreACounter)
{
    using NumberedTitle::EmptyCounter;
    const struct
    {
        const char *title;
        const char *counts; // the base when an empty counter counts
        const char *emptyName; // the base when it is part of the name
    } cases[] = {
        {"clip", "clip", "clip"},
        {"clip(3)", "clip", "clip"},
        {"clip(12)", "clip", "clip"},
        {"clip()", "clip", "clip()"},
        {"clip(ab)", "clip(ab)", "clip(ab)"},
        {"clip(1a)", "clip(1a)", "clip(1a)"},
        {"(3)", "(3)", "(3)"},
        {"a(1)(2)", "a(1)", "a(1)"},
        {"clip(3)x", "clip(3)x", "clip(3)x"},
        {"clip(2) ", "clip(2) ", "clip(2) "},
        {"clip(\xd9\xa3)", "clip(\xd9\xa3)", "clip(\xd9\xa3)"}, // an Arabic-Indic three is no counter
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const QString title = QString::fromUtf8(c.title);
        EXPECT_EQ(NumberedTitle::withoutCounter(title), QString::fromUtf8(c.counts)) << c.title;
        EXPECT_EQ(NumberedTitle::withoutCounter(title, EmptyCounter::IsPartOfTheName), QString::fromUtf8(c.emptyName))
            << c.title;
    }
    EXPECT_EQ(NumberedTitle::counterStart(u"clip(3)"), 4);
    EXPECT_EQ(NumberedTitle::counterStart(u"clip"), -1);
}
