/*
 * Encodes a small subtitled film through the test media cache, then puts a copy and a sidecar
 * subtitle in the caller's directory, leaving the cached clip untouched.
 */
#include "EditorTestMedia.h"

#include "TestMedia.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

namespace EditorTestMedia {

// A 2 s clip with two subtitle tracks of its own (English, German), copied into dir as "film.mkv"
// with "film.fr.srt" beside it.
QString filmWithSubtitles(const QTemporaryDir &dir)
{
    const std::string made = TestMedia::cached("two_subtitle_languages.mkv", [](const std::string &tmp) {
        const std::string en = tmp + ".en.srt", de = tmp + ".de.srt";
        // Each temporary stream closes at the end of its statement, so the text is on disk before
        // ffmpeg reads it.
        std::ofstream(en) << "1\n00:00:00,000 --> 00:00:02,000\nHello\n";
        std::ofstream(de) << "1\n00:00:00,000 --> 00:00:02,000\nHallo\n";
        // Input 0 is the picture, 1 English, 2 German; the map order makes them subtitle streams 0
        // and 1, which the language tags below rely on.
        std::vector<std::string> args {
            "-f",  "lavfi", "-i", "testsrc2=size=320x240:rate=25:d=2", "-i", en, "-i", de, "-map", "0:v", "-map",
            "1:s", "-map",  "2:s"};
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
        args.insert(
            args.end(),
            {"-c:s", "srt", "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=ger", "-f", "matroska"});
        const bool made = TestMedia::ffmpeg(args, tmp);
        // The result is held so that both inputs go even when ffmpeg fails.
        std::remove(en.c_str());
        std::remove(de.c_str());
        return made;
    });
    const QString film = dir.filePath(QStringLiteral("film.mkv"));
    // QFile::copy never overwrites, so a film.mkv already in dir stays.
    QFile::copy(QString::fromStdString(made), film);
    QFile srt(dir.filePath(QStringLiteral("film.fr.srt")));
    if (srt.open(QIODevice::WriteOnly))
        srt.write("1\n00:00:00,000 --> 00:00:02,000\nBonjour\n");
    return film;
}

} // namespace EditorTestMedia
