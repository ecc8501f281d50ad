#include "ResourcePaths.h"

#include "AppPaths.h"

#include <QDir>

QString resourceDir()
{
    return AppPaths::resourcesFolder();
}

QString resourcePath(const QString &relative)
{
    return QDir::cleanPath(resourceDir() + QLatin1Char('/') + relative);
}
