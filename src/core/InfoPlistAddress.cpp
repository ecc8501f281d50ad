/*
 * Resolves an address to a URL, trying it as a full URL first and as a file path only when it has
 * no scheme.
 */
#include "InfoPlistAddress.h"

#include "AppPaths.h"

#include <QDir>

QUrl InfoPlistAddressURL(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl given(text, QUrl::StrictMode);
    if (given.isValid() && !given.scheme().isEmpty())
        return given;
    // A path, with its "#anchor" if any.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    const QString relative = hash < 0 ? text : text.left(hash);
    if (relative.isEmpty())
        return {};
    const QString path
        = QDir::isAbsolutePath(relative) ? relative : AppPaths::resourcesFolder() + QLatin1Char('/') + relative;
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
    // Set separately because fromLocalFile takes "#" as part of the file name.
    if (hash >= 0)
        url.setFragment(text.mid(hash + 1));
    return url;
}
