#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The image types the converter knows, named by their type identifiers ("public.jpeg"), with the
// image plugin that reads and writes each, its display name and its file-name extensions.
//
// What this platform reads and writes is what the packaged Qt image plugins do; GIF is written by the
// project's own GIF encoder. Types no plugin here can write (JPEG 2000, Photoshop, PDF, OpenEXR, TGA,
// PBM as anything but 1-bit, HEIC, PVR) are not offered; ICO and ICNS are written but never offered,
// like HEIC and PVR on every platform.
class ImageIOHelper
{
public:
    // Type identifiers the plugins here can read, in the table's order.
    static QStringList readableTypes();
    // Type identifiers that can be written, in the order the output menu lists them.
    static QStringList writableTypes();
    // Types never offered as an output type, writable or not.
    static QStringList unsupportedTypes();
    // File-name extensions of the readable types (lower case, no dot).
    static QStringList readableExts();

    // The type's display name ("JPEG image"), localised; the identifier itself when unknown.
    static QString ImageIOLocalizedString(const QString &type);
    // The preferred file-name extension of a type ("jpeg" for public.jpeg); empty when unknown.
    static QString preferredExtension(const QString &type);
    // The type of a plugin's format name ("jpeg", "png"); empty when none.
    static QString typeForFormat(const QByteArray &format);
    // The plugin format that writes a type; empty when none does (GIF: see isGif).
    static QByteArray writerFormat(const QString &type);
    static bool isGif(const QString &type);
    // Whether the type has a lossy quality that the output options' quality applies to.
    static bool hasLossyQuality(const QString &type);
};
