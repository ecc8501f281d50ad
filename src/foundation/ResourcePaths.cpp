#include "ResourcePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

} // namespace

QString resourceDir()
{
    const QString fromEnv = qEnvironmentVariable("VANTIQA_RESOURCE_DIR");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(QDir(fromEnv).absolutePath());
    const QString exeDir = executableDir();
    const QString inBuildTree = QDir::cleanPath(exeDir + QStringLiteral("/../../resources"));
    if (QFileInfo(inBuildTree).isDir())
        return inBuildTree;
    return QDir::cleanPath(exeDir + QStringLiteral("/resources"));
}

QString resourcePath(const QString &relative)
{
    return QDir::cleanPath(resourceDir() + QLatin1Char('/') + relative);
}
