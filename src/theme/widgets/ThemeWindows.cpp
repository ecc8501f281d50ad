#include "ThemeWindows.h"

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

void install()
{
    ThemeManager::setWindowRefresher(&themeAllWindows);
}

} // namespace ThemeWindows
