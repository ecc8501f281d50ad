#pragma once

#include "NoFollow.h"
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

// Writes a file, making its folder first. What lies at path must be a regular file if anything: a link
// is never written through.
inline void writeFile(const QString &path, const QByteArray &data = "data")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(NoFollow::write(QFile::encodeName(path).toStdString(), data.toStdString(), 0666)) << str(path);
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
