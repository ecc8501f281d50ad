#include "ThemeWindows.h"

#include "NotificationCenter.h"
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
    // The look is applied as the first answer to "kAppThemeDidChange", ahead of the views that restyle
    // themselves on it: a new application style sheet re-polishes every widget and gives back the
    // palettes widgets had before, so a view's own colours must come after it.
    static ObserverToken observer;
    observer = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(ThemeManager::kDidChange), nullptr,
                                                               [](const Notification &) { applyApplicationLook(); });
    ThemeManager::setWindowRefresher([] { themeAllWindows(); });
    applyApplicationLook();
}

} // namespace ThemeWindows
