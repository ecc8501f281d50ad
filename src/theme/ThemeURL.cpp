/*
 * Reads path strings from the current theme's assets, with the default theme supplying the skin
 * folder when the current one gives none.
 */
#include "ThemeURL.h"

#include "ThemeManager.h"

QString ThemeURL::urlWithSelector(const QString &name)
{
    const QVariant v = ThemeManager::share().theme()->themeAsset(name);
    // An asset of another type gives an empty string, not a converted value.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

QString ThemeURL::themeURL()
{
    const QString url = urlWithSelector(QStringLiteral("themeURL"));
    if (!url.isEmpty())
        return url;
    return ThemeManager::defaultTheme()->themeAsset(QStringLiteral("themeURL")).toString();
}
