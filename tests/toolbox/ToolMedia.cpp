/*
 * Builds small test videos with the ffmpeg program and reads facts back from video files with
 * ffprobe and ffmpeg. Clips are produced inside a callback given to the TestMedia cache, while the
 * probing functions run their program anew at each call and parse or judge its captured output.
 */
#include "ToolMedia.h"

#include "TestMedia.h"

#include <QFile>
#include <QSize>

namespace ToolMedia {

QString clip(const QString &name, const QString &videoSource, double seconds, bool withAudio)
{
    // Only name reaches the cache, so a different source, length or sound needs a different name.
    const std::string file = TestMedia::cached(name.toStdString(), [&](const std::string &tmp) {
        std::vector<std::string> argv {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", videoSource.toStdString()};
        if (withAudio) {
            argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)});
            // These follow the last -i so that ffmpeg applies them to the output, not to an input.
            argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "128k"});
        }
        // -t ends sources that have no length of their own, such as a bare testsrc2.
        argv.insert(argv.end(),
                    {"-c:v", "libx264", "-preset", "veryfast", "-crf", "16", "-pix_fmt", "yuv420p", "-r", "25", "-t",
                     std::to_string(seconds), "-f", "mp4", tmp});
        return TestMedia::run(argv) == 0;
    });
    return QString::fromStdString(file);
}

QString videoSideData(const QString &path)
{
    const TestMedia::Captured probe
        = TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                   "stream_side_data=side_data_type,projection,type,bound_left,bound_right", "-of",
                                   "default=nw=1", QFile::encodeName(path).toStdString()});
    return QString::fromStdString(probe.out);
}

QSize videoSize(const QString &path)
{
    const TestMedia::Captured probe = TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                               "-show_entries", "stream=width,height", "-of",
                                                               "default=nw=1", QFile::encodeName(path).toStdString()});
    // Stays at -1 x -1, an invalid size, when ffprobe prints neither line.
    QSize size;
    for (const QString &line : QString::fromStdString(probe.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("width=")))
            size.setWidth(line.mid(6).toInt());
        else if (line.startsWith(QLatin1String("height=")))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

bool decodesCleanly(const QString &path)
{
    const TestMedia::Captured run = TestMedia::runCapturing(
        {"ffmpeg", "-v", "error", "-i", QFile::encodeName(path).toStdString(), "-f", "null", "-"});
    // ffmpeg can report decoding errors and still exit with 0, so its error output must be empty
    // too.
    return run.status == 0 && run.err.empty();
}

} // namespace ToolMedia
