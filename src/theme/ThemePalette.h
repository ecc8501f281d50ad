#pragma once

#include <QPalette>
#include <QString>

class Theme;

// What Qt draws by itself (dialogs, combo box lists, menus, tool tips, plain labels and fields) in the
// colours of a theme's table, so that those widgets look like the skinned ones. The accent marks the
// selection and focus everywhere; disabled text is dimmed in every colour group.
namespace ThemePalette {

// The application palette of a theme.
QPalette palette(const Theme &theme);
// The application style sheet of a theme: the tool tip's colours.
QString styleSheet(const Theme &theme);

// Of the theme's text colours for dark and for light fills, the one with more contrast on background.
QColor readableTextColor(const QColor &background);

} // namespace ThemePalette
