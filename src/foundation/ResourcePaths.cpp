#include "ResourcePaths.h"

#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

QString resourceDir()
{
    return AppPaths::resourcesFolder();
}

QString resourcePath(const QString &relative)
{
    return QDir::cleanPath(resourceDir() + QLatin1Char('/') + relative);
}

QStringList applicationIconPaths()
{
    // The sizes the build renders (tools/appicon); the desktop picks among them by size.
    static const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
    QStringList paths;
    for (const int size : sizes) {
        const QString path = resourcePath(QStringLiteral("icons/hicolor/%1x%1/apps/vantiqa.png").arg(size));
        if (QFileInfo(path).isFile())
            paths << path;
    }
    return paths;
}
