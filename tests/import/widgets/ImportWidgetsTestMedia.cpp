/*
 * Makes a small MP4 with ffmpeg and turns a media file into the item the widgets work on, by
 * probing it and taking the first item found.
 */
#include "ImportWidgetsTestMedia.h"

#include "MediaProbe.h"
#include "TestMedia.h"

namespace ImportWidgetsTestMedia {

QString oneVideoTwoAudio()
{
    // The order of the -map options fixes the stream order: video, 440 Hz tone, 880 Hz tone. The
    // sine source is mono, so "-ac:a:0 2" is what makes the first track stereo.
    const std::string path = TestMedia::cachedFfmpeg(
        "one_video_two_audio.mp4",
        {"-f",      "lavfi",     "-i",       "testsrc2=size=320x240:rate=25:duration=1",
         "-f",      "lavfi",     "-i",       "sine=frequency=440:sample_rate=44100:duration=1",
         "-f",      "lavfi",     "-i",       "sine=frequency=880:sample_rate=22050:duration=1",
         "-map",    "0:v",       "-map",     "1:a",
         "-map",    "2:a",       "-c:v",     "libx264",
         "-preset", "ultrafast", "-pix_fmt", "yuv420p",
         "-c:a",    "aac",       "-ac:a:0",  "2",
         "-ac:a:1", "1",         "-f",       "mp4"});
    return QString::fromStdString(path);
}

IM_MediaItemPtr probedItem(const QString &path)
{
    const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
    if (!info)
        return nullptr;
    // A file can be probed and still give no items, which also ends in null.
    const IM_MediaItemList items = MediaProbe::itemsForFile(info);
    return items.isEmpty() ? nullptr : items.first();
}

} // namespace ImportWidgetsTestMedia
