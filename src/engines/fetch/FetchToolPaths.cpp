/*
 * Turns a configured path and a program name into the path to start, moving silently to the next
 * place when a candidate fails.
 */
#include "FetchToolPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    // A folder can carry the execute bit too; isFile() keeps it from passing.
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

} // namespace

QString FetchToolPaths::resolve(const QString &configuredPath, const QString &programName)
{
    if (isExecutableFile(configuredPath))
        return QFileInfo(configuredPath).absoluteFilePath();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(programName);
    if (QCoreApplication::instance() && isExecutableFile(beside))
        return beside;
    return QStandardPaths::findExecutable(programName);
}
