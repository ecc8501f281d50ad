#pragma once

#include "TestMedia.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QVariantMap>

// Generated media copied where a test may change it, and the tags as ffprobe reads them.
namespace MetaTestSupport {

// A fresh copy of a generated file under the test's home, named name.
QString copyOf(TestMedia::Kind kind, const QString &name);
// The container's tags, keys in lower case.
QVariantMap ffprobeTags(const QString &path);
// Number of attached pictures (cover art) in the file.
int attachedPictures(const QString &path);
// A small picture encoded in the format ("PNG", "JPEG").
QByteArray pictureBytes(const QColor &color, const char *format);
QByteArray fileBytes(const QString &path);
QString writeFile(const QString &path, const QByteArray &data);

} // namespace MetaTestSupport
