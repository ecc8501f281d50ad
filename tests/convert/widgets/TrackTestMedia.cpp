/*
 * Supplies the track tests with small media files, subtitle files, probed items and format ids.
 * The two-subtitle clip is made with ffmpeg from generated pictures and tones, through the cache
 * of TestMedia; the other clip comes from TestMedia as it is. Failures come back as a null item or
 * as -1, while copyAs and writeSrt return the path whether or not the file was written.
 */
#include "TrackTestMedia.h"

#include "EncFormatMgr.h"
#include "MediaProbe.h"
#include "TestMedia.h"
#include "ZQMediaFileInfo.h"

#include <QDir>
#include <QFile>

#include <fstream>

namespace TrackTestMedia {

QString twoSubtitleClip()
{
    return QString::fromStdString(TestMedia::cached("tracks_two_subtitles.mkv", [](const std::string &tmp) {
        const std::string srt = tmp + ".srt";
        {
            // The inner block closes the stream, so the text is on disk before ffmpeg reads it.
            std::ofstream out(srt);
            out << "1\n00:00:00,000 --> 00:00:00,900\nHello\n";
        }
        // Input 0 is the picture, 1 and 2 are the tones, 3 is the subtitle file. Mapping input 3
        // twice makes two subtitle tracks out of one file.
        std::vector<std::string> args {"-f",   "lavfi", "-i",   "testsrc2=size=160x120:rate=25:duration=1",
                                       "-f",   "lavfi", "-i",   "sine=frequency=440:sample_rate=44100:duration=1",
                                       "-f",   "lavfi", "-i",   "sine=frequency=880:sample_rate=44100:duration=1",
                                       "-i",   srt,     "-map", "0:v",
                                       "-map", "1:a",   "-map", "2:a",
                                       "-map", "3:s",   "-map", "3:s"};
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
        args.insert(args.end(),
                    {"-c:a", "aac", "-c:s", "srt", "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fre",
                     "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=portuguese-br", "-f", "matroska"});
        const bool made = TestMedia::ffmpeg(args, tmp);
        std::remove(srt.c_str());
        return made;
    }));
}

QString oneSubtitleClip()
{
    return QString::fromStdString(TestMedia::path(TestMedia::Kind::MkvTwoAudioSrt));
}

IM_MediaItemPtr probedItem(const QString &path)
{
    const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
    if (!info || info->programInfos.isEmpty())
        return nullptr;
    return IM_MediaItem::create(info->programInfos.first(), info);
}

QString copyAs(const QString &source, const QString &folder, const QString &name)
{
    const QString target = QDir(folder).filePath(name);
    // QFile::copy does not overwrite, so an older file of that name has to go first.
    QFile::remove(target);
    QFile::copy(source, target);
    return target;
}

int formatWith(const QString &ext, bool multiTrack)
{
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        // The extension is compared with its dot, as in ".mkv".
        if (format->formatExt() == ext && format->supportsMultipleAudioTracks() == multiTrack)
            return format->iD();
    }
    return -1;
}

QString writeSrt(const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("1\n00:00:00,000 --> 00:00:00,900\nHi\n");
    return path;
}

} // namespace TrackTestMedia
