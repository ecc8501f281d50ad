/*
 * Answers questions about image types from one constant table that links type identifiers, plugin
 * format names, display names and extensions. Lookups by identifier go through imageTypeEntry,
 * while typeForFormat goes the other way, from a plugin's name to an identifier. The lists of
 * readable and writable types also ask Qt which plugins are present, so they can differ between
 * installations. There is no mutable state here. A new type needs a table row, and its position
 * decides where it appears in the lists.
 */
#include "ImageIOHelper.h"

#include "Localizer.h"

#include <QImageReader>
#include <QImageWriter>

namespace {

// One row per type. Reading and writing names are separate because a type can be readable without
// being writable, as TGA is here.
struct ImageTypeEntry
{
    const char *type;
    const char *displayName;
    const char *readFormat; // the plugin's format name for reading; nullptr: not read here
    const char *writeFormat; // for writing; nullptr: no plugin writes it (GIF has its own encoder)
    const char *extensions; // space separated, preferred first
    bool lossy;
};

// The order of the writable entries is the output menu's order.
constexpr ImageTypeEntry kImageTypes[] = {
    {"public.jpeg", "JPEG image", "jpeg", "jpeg", "jpeg jpg jpe", true},
    {"public.png", "PNG image", "png", "png", "png", false},
    {"com.compuserve.gif", "GIF image", "gif", nullptr, "gif", false},
    {"public.tiff", "TIFF image", "tiff", "tiff", "tiff tif", false},
    {"com.microsoft.ico", "Windows icon image", "ico", "ico", "ico", false},
    {"com.microsoft.bmp", "Windows bitmap image", "bmp", "bmp", "bmp dib", false},
    {"com.apple.icns", "Apple icon image", "icns", "icns", "icns", false},
    {"com.truevision.tga-image", "TGA image", "tga", nullptr, "tga", false},
    {"public.pbm", "Portable bitmap image", "pbm", nullptr, "pbm pgm ppm", false},
    {"org.webmproject.webp", "WebP image", "webp", "webp", "webp", true},
};

// The match is exact and case-sensitive. The pointer leads into the constant table, so it stays
// valid and must not be deleted.
const ImageTypeEntry *imageTypeEntry(const QString &type)
{
    for (const ImageTypeEntry &entry : kImageTypes) {
        if (type == QLatin1String(entry.type))
            return &entry;
    }
    return nullptr;
}

bool pluginReads(const char *format)
{
    // The null test comes first, so a row without a format name counts as unsupported and no list
    // is searched.
    return format && QImageReader::supportedImageFormats().contains(QByteArray(format));
}

bool pluginWrites(const char *format)
{
    return format && QImageWriter::supportedImageFormats().contains(QByteArray(format));
}

} // namespace

QStringList ImageIOHelper::readableTypes()
{
    QStringList types;
    for (const ImageTypeEntry &entry : kImageTypes) {
        if (pluginReads(entry.readFormat))
            types << QLatin1String(entry.type);
    }
    return types;
}

QStringList ImageIOHelper::writableTypes()
{
    QStringList types;
    for (const ImageTypeEntry &entry : kImageTypes) {
        // GIF has no writer format in the table, so the plugin test alone would drop it from the
        // list.
        if (pluginWrites(entry.writeFormat) || isGif(QLatin1String(entry.type)))
            types << QLatin1String(entry.type);
    }
    return types;
}

// This is a list of exclusions, not the opposite of writableTypes: ICO is in both when its plugin
// is present. PVR and HEIC have no table row at all.
QStringList ImageIOHelper::unsupportedTypes()
{
    return {QStringLiteral("com.microsoft.ico"), QStringLiteral("com.apple.icns"), QStringLiteral("public.pvr"),
            QStringLiteral("public.heic")};
}

QStringList ImageIOHelper::readableExts()
{
    QStringList exts;
    for (const QString &type : readableTypes()) {
        // Not tested for null, because readableTypes returns only identifiers taken from this same
        // table.
        const ImageTypeEntry *entry = imageTypeEntry(type);
        for (const QString &ext : QString::fromLatin1(entry->extensions).split(QLatin1Char(' '))) {
            if (!exts.contains(ext))
                exts << ext;
        }
    }
    return exts;
}

// The English display name is the key passed to Localizer.
QString ImageIOHelper::ImageIOLocalizedString(const QString &type)
{
    const ImageTypeEntry *entry = imageTypeEntry(type);
    return entry ? Localizer::string(QString::fromLatin1(entry->displayName)) : type;
}

QString ImageIOHelper::preferredExtension(const QString &type)
{
    const ImageTypeEntry *entry = imageTypeEntry(type);
    if (!entry)
        return {};
    // Takes the first word of the list, so "tiff tif" gives "tiff"; reordering a row's extensions
    // changes the names of output files.
    return QString::fromLatin1(entry->extensions).section(QLatin1Char(' '), 0, 0);
}

QString ImageIOHelper::typeForFormat(const QByteArray &format)
{
    // Lowering the case lets "PNG" match the table's "png".
    const QByteArray name = format.toLower();
    for (const ImageTypeEntry &entry : kImageTypes) {
        if (name == entry.readFormat)
            return QLatin1String(entry.type);
    }
    // Plugin names that differ from the table's reading names.
    if (name == "jpg")
        return QStringLiteral("public.jpeg");
    if (name == "tif")
        return QStringLiteral("public.tiff");
    // These share the PBM row, whose reading name is only "pbm", so the loop above does not find
    // them.
    if (name == "pgm" || name == "ppm")
        return QStringLiteral("public.pbm");
    return {};
}

// Empty both for an unknown type and for a known one without a writer, so the result alone does
// not tell them apart.
QByteArray ImageIOHelper::writerFormat(const QString &type)
{
    const ImageTypeEntry *entry = imageTypeEntry(type);
    return entry && entry->writeFormat ? QByteArray(entry->writeFormat) : QByteArray();
}

bool ImageIOHelper::isGif(const QString &type)
{
    return type == QLatin1String("com.compuserve.gif");
}

bool ImageIOHelper::hasLossyQuality(const QString &type)
{
    const ImageTypeEntry *entry = imageTypeEntry(type);
    return entry && entry->lossy;
}
