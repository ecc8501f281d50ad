#include "ThemeWindows.h"

#include "ThemeManager.h"
#include "ThemePalette.h"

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

void applyApplicationLook()
{
    const auto theme = ThemeManager::share().theme();
    // Setting the palette and the sheet posts a change event to every widget, so Qt-drawn widgets,
    // open dialogs and menus repaint in the new colours like the skinned ones.
    QApplication::setPalette(ThemePalette::palette(*theme));
    qApp->setStyleSheet(ThemePalette::styleSheet(*theme));
}

void install()
{
    ThemeManager::setWindowRefresher([] {
        applyApplicationLook();
        themeAllWindows();
    });
    applyApplicationLook();
}

} // namespace ThemeWindows
