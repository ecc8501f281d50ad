#include "ThemePalette.h"

#include "ColorMath.h"
#include "Theme.h"
#include "ThemeColor.h"

namespace ThemePalette {

namespace {

QColor named(const Theme &theme, const char *name)
{
    return ThemeColor::colorForTheme(theme, QString::fromLatin1(name));
}

QString css(const QColor &c)
{
    return c.alpha() == 255
        ? c.name()
        : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

QPalette palette(const Theme &theme)
{
    const QColor window = named(theme, "backgroundColor");
    const QColor text = named(theme, "commonTextColor");
    const QColor base = named(theme, "baseColor");
    const QColor button = named(theme, "buttonColor");
    const QColor disabled = named(theme, "disabledTextColor");
    const QColor selection = named(theme, "selectionBGColor");
    const QColor selectionText = named(theme, "selectionTextColor");

    QPalette pal;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        pal.setColor(group, QPalette::Window, window);
        pal.setColor(group, QPalette::WindowText, off ? disabled : text);
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::AlternateBase, named(theme, "tableViewcommon_Color"));
        pal.setColor(group, QPalette::Text, off ? disabled : text);
        pal.setColor(group, QPalette::PlaceholderText, off ? disabled : named(theme, "placeholderTextColor"));
        pal.setColor(group, QPalette::Button, button);
        pal.setColor(group, QPalette::ButtonText, off ? disabled : text);
        pal.setColor(group, QPalette::BrightText, named(theme, "errorColor"));
        pal.setColor(group, QPalette::Highlight, off ? named(theme, "slotColor") : selection);
        pal.setColor(group, QPalette::HighlightedText, off ? disabled : selectionText);
        pal.setColor(group, QPalette::Link, named(theme, "linkColor"));
        pal.setColor(group, QPalette::LinkVisited, named(theme, "linkColor"));
        pal.setColor(group, QPalette::ToolTipBase, named(theme, "bubbleBGColor"));
        pal.setColor(group, QPalette::ToolTipText, text);
        // The bevel shades Fusion derives its frames from.
        pal.setColor(group, QPalette::Light, ColorMath::highlightWithLevel(button, 0.25));
        pal.setColor(group, QPalette::Midlight, ColorMath::highlightWithLevel(button, 0.12));
        pal.setColor(group, QPalette::Mid, ColorMath::shadowWithLevel(button, 0.2));
        pal.setColor(group, QPalette::Dark, ColorMath::shadowWithLevel(button, 0.4));
        pal.setColor(group, QPalette::Shadow, ColorMath::shadowWithLevel(window, 0.6));
    }
    return pal;
}

QString styleSheet(const Theme &theme)
{
    // Kept to what the palette cannot say: an application style sheet reaches every widget and wins
    // over their own palettes (tables that fill their selected rows themselves keep a clear highlight),
    // so it holds only the tool tip, which Qt draws from its own defaults, and the states of the plain
    // push buttons Qt draws (dialogue buttons), whose hover, press and focus the palette cannot tell
    // apart: a ring for the pointer and the focus, a filled face for the press and for a toggle that
    // is on (a choice among several must show which one holds). Flat buttons are links or icons and
    // keep their own look.
    const QString toolTip = QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; }\n")
                                .arg(css(named(theme, "bubbleBGColor")), css(named(theme, "commonTextColor")),
                                     css(named(theme, "menuSeparatorColor")));
    const QString button
        = QStringLiteral(
              "QPushButton:!flat { background: %1; border: 2px solid %2; border-radius: 5px;"
              " padding: 3px 10px; }\n"
              "QPushButton:!flat:hover, QPushButton:!flat:focus { border-color: %3; }\n"
              "QPushButton:!flat:pressed, QPushButton:!flat:checked { background: %4; border-color: %4; color: %5; }\n"
              "QPushButton:!flat:disabled { border-color: %6; color: %7; }\n")
              .arg(css(named(theme, "buttonColor")), css(named(theme, "slotColor")),
                   css(named(theme, "hoverRingColor")), css(named(theme, "pressedFaceColor")),
                   css(named(theme, "pressedFaceTextColor")), css(named(theme, "buttonColor")),
                   css(named(theme, "disabledTextColor")));
    return toolTip + button;
}

QColor readableTextColor(const QColor &background)
{
    const QColor onDark = ThemeColor::textOnDarkColor(), onLight = ThemeColor::textOnLightColor();
    return ColorMath::contrastRatio(onDark, background) >= ColorMath::contrastRatio(onLight, background) ? onDark
                                                                                                         : onLight;
}

} // namespace ThemePalette
