/*
 * Prepares media files for tests to work on and reads back what they contain. Files are made by
 * copying generated media or writing raw bytes. Tags and cover art are read by running ffprobe and
 * parsing its JSON, so the result does not depend on a Qt-side tag reader.
 */
#include "MetaTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace MetaTestSupport {

QString copyOf(TestMedia::Kind kind, const QString &name)
{
    const QString folder = QDir::homePath() + QStringLiteral("/media");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    // QFile::copy refuses to overwrite, so a leftover from an earlier run has to go first.
    QFile::remove(path);
    QFile::copy(QString::fromStdString(TestMedia::path(kind)), path);
    // The copy takes over the source's permissions; owner write access is set here so that a test
    // can change the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

static QJsonObject probe(const QString &path, const char *entries)
{
    const TestMedia::Captured out = TestMedia::runCapturing(
        {"ffprobe", "-v", "error", "-show_entries", entries, "-of", "json", path.toStdString()});
    // Output that is not JSON parses to an empty object, so callers see no tags or a count of 0
    // rather than an error.
    return QJsonDocument::fromJson(QByteArray::fromStdString(out.out)).object();
}

QVariantMap ffprobeTags(const QString &path)
{
    QVariantMap tags;
    const QJsonObject format = probe(path, "format_tags").value(QLatin1String("format")).toObject();
    const QJsonObject raw = format.value(QLatin1String("tags")).toObject();
    // Keys that differ only in case fall together here, and the one inserted later wins.
    for (auto it = raw.begin(); it != raw.end(); ++it)
        tags.insert(it.key().toLower(), it.value().toVariant());
    return tags;
}

int attachedPictures(const QString &path)
{
    int count = 0;
    const QJsonArray streams
        = probe(path, "stream=index:stream_disposition=attached_pic").value(QLatin1String("streams")).toArray();
    for (const QJsonValue &stream : streams) {
        if (stream.toObject()
                .value(QLatin1String("disposition"))
                .toObject()
                .value(QLatin1String("attached_pic"))
                .toInt())
            ++count;
    }
    return count;
}

QByteArray pictureBytes(const QColor &color, const char *format)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // An unopenable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // WriteOnly truncates, so earlier content is replaced. The file is closed when the function
    // returns.
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

} // namespace MetaTestSupport
