#pragma once

#include "TempHome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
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
