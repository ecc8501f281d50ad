#pragma once

#include "TempHome.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

// Small helpers that many test programs share.

// A QString as GoogleTest prints it in a message.
inline std::string str(const QString &text)
{
    return text.toStdString();
}

// The temporary home of the running test.
inline QString home()
{
    return QString::fromStdString(TempHome::path());
}

// Writes a file, making its folder first.
inline void writeFile(const QString &path, const QByteArray &data = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << str(path);
    file.write(data);
}

// The files below a folder, hidden ones included, as sorted paths relative to it.
inline QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}
