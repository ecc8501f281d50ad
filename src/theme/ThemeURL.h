#pragma once

#include <QString>

// Paths of the current theme by asset name.
class ThemeURL
{
public:
    // The current theme's asset of that name as a path; empty when the theme has none.
    static QString urlWithSelector(const QString &name);
    // The skin folder of the current theme. The light theme has no skin of its own and would leave
    // every view without artwork, so it falls back to the default (dark) theme's skin folder.
    static QString themeURL();
};
