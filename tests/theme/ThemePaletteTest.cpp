/*
 * Checks that the palette and style sheet built from a theme are readable and use that theme's
 * named colours. The contrast formula is tested first against known values, because the checks on
 * both themes rest on it. The palette test then runs a table of role pairs through that formula
 * for each theme, and the last test looks for the tool tip colours in the sheet. Themes are passed
 * in as arguments, so nothing here switches the current one.
 */
#include "ThemePalette.h"
#include "ColorMath.h"
#include "Theme.h"
#include "ThemeColor.h"
#include "ThemeManager.h"

#include <gtest/gtest.h>

namespace {

// One contrast requirement: the two roles are looked up in the same group and their ratio must
// reach minimum. The table asks 4.5 for text and 3.0 for the selection against its surroundings,
// the WCAG AA levels for normal text and for interface parts.
struct Pair
{
    const char *what;
    QPalette::ColorGroup group;
    QPalette::ColorRole fore, back;
    qreal minimum;
};

} // namespace

TEST(ThemePalette, ContrastRatioFollowsTheWcagFormula)
{
    // The largest possible ratio: (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(ColorMath::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ColorMath::contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    // Known values: pure blue on white 8.59, mid grey #777 on white 4.48, and symmetric.
    EXPECT_NEAR(ColorMath::contrastRatio(QColor(0, 0, 255), Qt::white), 8.59, 0.01);
    // The lighter colour comes first here and second in the line above, which is how the symmetry
    // is covered.
    EXPECT_NEAR(ColorMath::contrastRatio(Qt::white, QColor(0x77, 0x77, 0x77)), 4.48, 0.01);
    EXPECT_EQ(ThemePalette::readableTextColor(Qt::black), QColor(ThemeColor::textOnDarkColor()));
    // This green has a relative luminance of about 0.43: black on it reaches about 9.7 and white
    // only about 2.2, so it counts as a light background.
    EXPECT_EQ(ThemePalette::readableTextColor(QColor(32, 198, 163)), QColor(ThemeColor::textOnLightColor()));
}

// Every pair of roles Qt draws text with is readable in both themes, the selection and the focus stand
// out from the field they sit on, and disabled text is told apart from enabled text.
TEST(ThemePalette, BothThemesGiveReadableRolesAndVisibleStates)
{
    const Pair pairs[] = {
        {"window text", QPalette::Active, QPalette::WindowText, QPalette::Window, 4.5},
        {"field text", QPalette::Active, QPalette::Text, QPalette::Base, 4.5},
        {"placeholder", QPalette::Active, QPalette::PlaceholderText, QPalette::Base, 4.5},
        {"button text", QPalette::Active, QPalette::ButtonText, QPalette::Button, 4.5},
        {"selected text", QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, 4.5},
        {"selected text, inactive window", QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight, 4.5},
        {"link on window", QPalette::Active, QPalette::Link, QPalette::Window, 4.5},
        {"link in a field", QPalette::Active, QPalette::Link, QPalette::Base, 4.5},
        {"tool tip", QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
        {"alternate rows", QPalette::Active, QPalette::Text, QPalette::AlternateBase, 4.5},
        {"selection on a field", QPalette::Active, QPalette::Highlight, QPalette::Base, 3.0},
        {"selection on the window", QPalette::Active, QPalette::Highlight, QPalette::Window, 3.0},
    };
    for (const auto &theme : {ThemeManager::darkTheme(), ThemeManager::lightTheme()}) {
        const QPalette pal = ThemePalette::palette(*theme);
        // Put into the failure messages, as the same checks run for both themes.
        const std::string name = theme->identifier().toStdString();
        for (const Pair &p : pairs) {
            const qreal ratio = ColorMath::contrastRatio(pal.color(p.group, p.fore), pal.color(p.group, p.back));
            EXPECT_GE(ratio, p.minimum) << name << ": " << p.what;
        }
        // Disabled text reads as dimmed: nearer to the background than enabled text and told apart from it.
        const QColor enabled = pal.color(QPalette::Active, QPalette::Text);
        // Taken from the Disabled group, while the enabled colour comes from Active; both are then
        // measured against the disabled base.
        const QColor disabled = pal.color(QPalette::Disabled, QPalette::Text);
        const QColor base = pal.color(QPalette::Disabled, QPalette::Base);
        // The two checks bound the dimming from both sides: at least 1.8 away from enabled text,
        // yet closer to the base than it.
        EXPECT_GE(ColorMath::contrastRatio(enabled, disabled), 1.8) << name;
        EXPECT_LT(ColorMath::contrastRatio(disabled, base), ColorMath::contrastRatio(enabled, base)) << name;
        // The palette is the theme's: window and selection are its named colours.
        EXPECT_EQ(pal.color(QPalette::Window), ThemeColor::colorForTheme(*theme, QStringLiteral("backgroundColor")));
        EXPECT_EQ(pal.color(QPalette::Highlight), ThemeColor::colorForTheme(*theme, QStringLiteral("accentColor")));
    }
    EXPECT_TRUE(ThemeManager::darkTheme()->isDark());
    // Contrast is symmetric and judged for each theme alone, so it would not notice light and dark
    // being swapped; comparing the two windows' luminance does.
    EXPECT_GT(ColorMath::relativeLuminance(ThemePalette::palette(*ThemeManager::lightTheme()).color(QPalette::Window)),
              ColorMath::relativeLuminance(ThemePalette::palette(*ThemeManager::darkTheme()).color(QPalette::Window)));
}

TEST(ThemePalette, StyleSheetColoursTheToolTip)
{
    for (const auto &theme : {ThemeManager::darkTheme(), ThemeManager::lightTheme()}) {
        // QColor::name() writes lower-case #rrggbb without alpha, so the sheet has to spell its
        // colours that way, with one space after the colon.
        const QString sheet = ThemePalette::styleSheet(*theme);
        EXPECT_TRUE(
            sheet.contains(QStringLiteral("background: %1")
                               .arg(ThemeColor::colorForTheme(*theme, QStringLiteral("bubbleBGColor")).name())));
        EXPECT_TRUE(
            sheet.contains(QStringLiteral("color: %1")
                               .arg(ThemeColor::colorForTheme(*theme, QStringLiteral("commonTextColor")).name())));
    }
}
