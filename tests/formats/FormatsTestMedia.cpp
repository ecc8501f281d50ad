/*
 * Turns generated clips into probed media items and loads them with a format's default settings,
 * for tests that run catalogue formats on real files. The clips come from ffmpeg's synthetic
 * picture and tone inputs, given as input arguments followed by output arguments. itemWithFormat()
 * builds on itemFor() and looks the format up in the shared catalogue, so the catalogue it should
 * use has to be installed first.
 */
#include "FormatsTestMedia.h"

#include "EncFormatMgr.h"
#include "MediaProbe.h"
#include "ParameterRules.h"
#include "TempHome.h"
#include "TestMedia.h"
#include "tagEncodeParamEx.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <cstring>
#include <string>
#include <vector>

namespace FormatsTestMedia {

namespace {

using Args = std::vector<std::string>;

Args concat(std::initializer_list<Args> parts)
{
    Args all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The inputs have to come before the output options, because ffmpeg applies an option to the next
// file on its command line.
QString cached(const char *name, const Args &inputs, const Args &output)
{
    return QString::fromStdString(TestMedia::cachedFfmpeg(name, concat({inputs, output})));
}

// video("160x120", 25) asks for one second of 25 frames. The rate is a whole number, so a
// fractional one such as 30000/1001 has to be written out by the caller.
Args video(const char *size, int rate)
{
    return {"-f", "lavfi", "-i",
            std::string("testsrc2=size=") + size + ":rate=" + std::to_string(rate) + ":duration=1"};
}

// ffmpeg's sine source is mono; a clip that needs more channels has to ask for them in its output
// options.
Args sine(int sampleRate)
{
    return {"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=" + std::to_string(sampleRate)};
}

} // namespace

QString smallClip()
{
    return cached("formats_clip_160x120.mp4", concat({video("160x120", 25), sine(44100)}),
                  {"-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                   "96k", "-shortest", "-f", "mp4"});
}

QList<Source> sources()
{
    // For the surround clip, pan copies the single sine channel c0 into all six channels of 5.1.
    QList<Source> list {
        {QStringLiteral("h264_aac"), QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac))},
        {QStringLiteral("wav"), QString::fromStdString(TestMedia::path(TestMedia::Kind::Wav))},
        {QStringLiteral("mkv_two_audio_srt"), QString::fromStdString(TestMedia::path(TestMedia::Kind::MkvTwoAudioSrt))},
        {QStringLiteral("mp3"), QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp3))},
        {QStringLiteral("1080p60_surround"),
         cached("formats_1080p60_51.mkv", concat({video("1920x1080", 60), sine(48000)}),
                {"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0", "-c:v", "libx264", "-preset", "ultrafast",
                 "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", "-f", "matroska"})},
        {QStringLiteral("portrait_mono"),
         cached("formats_portrait_mono.mp4", concat({video("360x640", 30), sine(22050)}),
                {"-ac", "1", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                 "-shortest", "-f", "mp4"})},
        {QStringLiteral("tiny_ntsc"),
         cached("formats_tiny_ntsc.mp4",
                concat({Args {"-f", "lavfi", "-i", "testsrc2=size=48x32:rate=30000/1001:duration=1"}, sine(8000)}),
                {"-ac", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                 "-shortest", "-f", "mp4"})},
        {QStringLiteral("small_clip"), smallClip()},
    };
    return list;
}

IM_MediaItemPtr itemFor(const QString &path)
{
    // The sweeps ask for the same few sources thousands of times: each file is probed once (per
    // size and time of change, in case a later case writes another file there).
    static QHash<QString, ZQMediaFileInfoPtr> probed;
    const QFileInfo file(path);
    const QString key
        = path + u'|' + QString::number(file.size()) + u'|' + QString::number(file.lastModified().toMSecsSinceEpoch());
    auto found = probed.find(key);
    // A failed probe is stored as null too, so an unreadable file is not probed again until its
    // size or time changes.
    if (found == probed.end())
        found = probed.insert(key, MediaProbe::probeFile(path));
    const ZQMediaFileInfoPtr info = found.value();
    if (!info)
        return nullptr;
    const auto items = MediaProbe::itemsForFile(info);
    return items.isEmpty() ? nullptr : items.first();
}

IM_MediaItemPtr itemWithFormat(const QString &path, int formatId)
{
    auto item = itemFor(path);
    // An unreadable file and an unknown format ID both give null, so callers must check the
    // result.
    const auto format = EncFormatMgr::sharedManager()->formatItemForID(formatId);
    if (!item || !format)
        return nullptr;
    // Zeroed first, so that a field neither this function nor the format's defaults fill in is 0
    // and not stack garbage.
    tagEncodeParamEx param;
    std::memset(&param, 0, sizeof param);
    param.VideoParam.VideoEncodeSpeed = 3; // the fastest preset keeps the sweeps quick
    format->getDefaultSettings(&param);
    item->setEncodeParam(&param);
    item->setFormatId(formatId);
    return item;
}

void installSourceCatalogue()
{
    // The custom formats file lies in the temporary home, apart from the catalogue that is read
    // from the source tree.
    const QString custom = QString::fromStdString(TempHome::path()) + QStringLiteral("/CustomFormat2.pro");
    EncFormatMgr::installSharedManagerForTesting(
        std::make_unique<EncFormatMgr>(QStringLiteral(VANTIQA_SOURCE_RESOURCES "/formats/Format.pro"), custom));
}

void installSourceRules()
{
    ParameterRules::installSharedForTesting(
        ParameterRules::load(QStringLiteral(VANTIQA_SOURCE_RESOURCES "/ParamterRules_Std.plist")));
}

} // namespace FormatsTestMedia
