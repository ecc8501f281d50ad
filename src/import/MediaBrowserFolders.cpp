/*
 * Holds the extension lists of the media browser and pairs each with its user folder.
 * userFolders() looks the locations up and splits the lists anew on each call, so a caller that
 * keeps the result won't see a folder that moves later.
 */
#include "MediaBrowserFolders.h"

#include <QStandardPaths>

namespace MediaBrowserFolders {

QString videoExtensions()
{
    return QStringLiteral("mts;m2ts;mov;mp4;m4v;wmv;asf;flv;f4v;dat;m2v;dpg;mpg;mpeg;ps;vob;mod;evo;ts;trp;tod;avi;3gp;"
                          "3gpp;3g2;divx;mkv;dv;dif;dv-avi;rm;rmvb;ogg;ogm;ogv;webm;m2t;ifo;bup;tp;mxf;dvr-ms");
}

QString audioExtensions()
{
    return QStringLiteral(
        "mp3;m4a;wma;m4r;aac;ac3;aiff;caf;wav;ape;flac;alac;mka;ogg;mp2;amr;aif;au;mpa;ra;ram;amr;3ga;"
        "cda;dts;dtshd;iff;atrac;mpga;oga;nsa;sd;sd2");
}

QString pictureExtensions()
{
    return QStringLiteral("jpg;jpeg;png;gif;bmp;tif;tiff;webp;heic");
}

QStringList splitExtensions(const QString &list)
{
    QStringList out;
    for (const QString &part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Entries are normalised before the duplicate check, so "MP4; mp4;;" gives just "mp4". The
        // audio list relies on this: it names amr twice. First occurrences keep their order.
        const QString ext = part.trimmed().toLower();
        if (!ext.isEmpty() && !out.contains(ext))
            out << ext;
    }
    return out;
}

QList<Folder> userFolders()
{
    return {
        {Page::Videos, QStringLiteral("Videos"), QStandardPaths::writableLocation(QStandardPaths::MoviesLocation),
         splitExtensions(videoExtensions())},
        {Page::Music, QStringLiteral("Music"), QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
         splitExtensions(audioExtensions())},
        {Page::Pictures, QStringLiteral("Pictures"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
         splitExtensions(pictureExtensions())},
    };
}

} // namespace MediaBrowserFolders
