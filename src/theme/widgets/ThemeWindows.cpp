#include "ThemeWindows.h"

#include "ThemeColor.h"
#include "ThemeManager.h"

#include <QApplication>

namespace ThemeWindows {

QList<QWidget *> windowsNeedRefreshTheme()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows << w;
    return windows;
}

void themeAllWindows()
{
    for (QWidget *w : windowsNeedRefreshTheme())
        w->update();
}

namespace {

// The platform's default selection highlight follows the named colour color_7B4DBC.
void applySelectionColor()
{
    QPalette pal = QApplication::palette();
    pal.setColor(QPalette::Highlight, ThemeColor::color_7B4DBC().resolvedThemeColor());
    QApplication::setPalette(pal);
}

} // namespace

void install()
{
    ThemeManager::setWindowRefresher([] {
        applySelectionColor();
        themeAllWindows();
    });
    applySelectionColor();
}

} // namespace ThemeWindows
