#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// Replaces the file at path with data in one step: the bytes go to a temporary file in the same
// folder, which is flushed and then renamed over the destination. Readers see either the old file
// or the new one, never a half-written file. On failure the old file is left untouched, no
// temporary file is left behind, false is returned and *error (when given) says why.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// The picture encoded in format ("PNG", "JPEG"...) and written as above; false (with *error) when
// it cannot be encoded or written.
bool writeImageAtomically(const QString &path, const QImage &image, const char *format, QString *error = nullptr);
