// The lines and texts of the media-information window, without a display.

#include "MediaInfomationText.h"

#include "IM_MediaItem.h"
#include "ZQStreamInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace MediaInfomationText;

namespace {

// Packs the characters with the first in the lowest byte, so H264 becomes 0x34363248. The step
// through uint8_t matters where char is signed: a negative value would otherwise spread ones over
// the higher bytes.
constexpr std::uint32_t code(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 | std::uint32_t(std::uint8_t(c)) << 16
        | std::uint32_t(std::uint8_t(d)) << 24;
}

// Looks a line up by its label, so a test need not know its position. A missing label records a
// failure and gives an empty text, which keeps that case apart from a line whose value is empty.
QString valueOf(const QList<Line> &lines, const QString &label)
{
    for (const Line &line : lines) {
        if (line.label == label)
            return line.value;
    }
    ADD_FAILURE() << "no line " << label.toStdString();
    return {};
}

// The codec name stays h264 whatever code is passed. With a code of 0 it is the one thing left to
// name the encoder, which the fallback test relies on.
ZQStreamInfo video(int width, int height, double frameRate, std::uint32_t fourCC = code('H', '2', '6', '4'))
{
    ZQStreamInfo s;
    s.kind = ZQStreamInfo::Kind::Video;
    s.fourCC = fourCC;
    s.codecName = u"h264"_s;
    s.videoSrcInfo.width = width;
    s.videoSrcInfo.height = height;
    s.videoSrcInfo.frameRate = frameRate;
    return s;
}

} // namespace

TEST(MediaInfomationText, VideoLinesGiveResolutionAspectAndFrameRate)
{
    struct Case
    {
        int width, height;
        double frameRate;
        QString resolution, aspect, frameRateText;
    };
    // The ratio is width over height with two decimals: 1920 / 1080 = 1.777 gives 1.78, and 720 /
    // 1280 = 0.5625 gives 0.56 for an upright picture. Frame rates keep their decimals but gain no
    // trailing zeros.
    const Case cases[] = {
        {1920, 1080, 29.97, u"1920 X 1080"_s, u"1.78 : 1"_s, u"29.97 fps"_s},
        {320, 240, 25, u"320 X 240"_s, u"1.33 : 1"_s, u"25 fps"_s},
        {720, 1280, 30, u"720 X 1280"_s, u"0.56 : 1"_s, u"30 fps"_s},
        // No height: no ratio, and no division by zero.
        {640, 0, 0, u"640 X 0"_s, u""_s, u"0 fps"_s},
        {0, -2, 23.976, u"0 X -2"_s, u""_s, u"23.976 fps"_s},
    };
    for (const Case &c : cases) {
        const QList<Line> lines = streamLines(StreamKind::Video, video(c.width, c.height, c.frameRate));
        // Must stop the test on a wrong count, since the lines are then read by index. The line at
        // index 1 is the bit rate, which these cases leave unset.
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[0], (Line {u"Encoder:"_s, u"H264"_s}));
        EXPECT_EQ(lines[2], (Line {u"Resolution:"_s, c.resolution}));
        EXPECT_EQ(lines[3], (Line {u"Aspect Ratio:"_s, c.aspect})) << c.width << "x" << c.height;
        EXPECT_EQ(lines[4], (Line {u"Frame Rate:"_s, c.frameRateText}));
    }
}

TEST(MediaInfomationText, VideoEncoderFallsBackToTheCodesBytes)
{
    struct Case
    {
        std::uint32_t fourCC;
        QString text;
    };
    // Trailing blanks of a code are dropped, so "AAC " reads AAC. In the fifth case the byte 1
    // cannot be printed and shows as a question mark without ending the text, while a zero after
    // the first character does end it.
    const Case cases[] = {
        {code('H', 'E', 'V', 'C'), u"HEVC"_s},
        {code('A', 'A', 'C', ' '), u"AAC"_s},
        // Not a text code: the bytes from the lowest, a zero lowest byte skipped, up to the next zero.
        {code('\0', 'a', 'b', '\0'), u"ab"_s},
        {code('\0', 'x', '\0', 'y'), u"x"_s},
        {code('a', '\x01', 'b', 'c'), u"a?bc"_s},
        {0, u""_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(videoEncoderText(c.fourCC), c.text) << std::hex << c.fourCC;

    // With neither, the panel names the codec the prober found.
    EXPECT_EQ(valueOf(streamLines(StreamKind::Video, video(320, 240, 25, 0)), u"Encoder:"_s), u"H264"_s);
}

TEST(MediaInfomationText, RatesAreShownAsBytesPerSecond)
{
    // The prober counts bits; 1.4 Mb/s is 175 kB/s.
    ZQStreamInfo audio;
    audio.kind = ZQStreamInfo::Kind::Audio;
    audio.fourCC = code('A', 'A', 'C', ' ');
    // 1400000 bits / 8 = 175000 bytes, and a KB counts 1000 bytes here, which gives 175.
    audio.bitRate = 1400000;
    audio.audioInfo.channels = 6;
    audio.audioInfo.sampleRate = 48000;
    EXPECT_EQ(streamLines(StreamKind::Audio, audio),
              (QList<Line> {{u"Encoder:"_s, u"AAC"_s},
                            {u"Bit Rate:"_s, u"175 KB/s"_s},
                            {u"Channel:"_s, u"6"_s},
                            {u"Sample Rate:"_s, u"48000"_s}}));
    ZQStreamInfo fast = video(1920, 1080, 25);
    // 40000000 / 8 = 5000000 bytes per second, large enough for the unit to change to MB.
    fast.bitRate = 40000000;
    EXPECT_EQ(valueOf(streamLines(StreamKind::Video, fast), u"Bit Rate:"_s), u"5 MB/s"_s);
}

TEST(MediaInfomationText, SubtitleLinesPreferTheStreamsOwnNames)
{
    struct Case
    {
        QString streamName, codecName, language, description;
        std::uint32_t fourCC;
        QString encoder, languageText;
    };
    // The encoder is the stream's name, else its code, else the codec name in upper case; each row
    // takes away one more source. The language is the language text, else the stream description,
    // as the second row shows.
    const Case cases[] = {
        {u"Director's comments"_s, u"subrip"_s, u"eng"_s, u"1: English - SRT"_s, code('S', 'R', 'T', ' '),
         u"Director's comments"_s, u"eng"_s},
        {u""_s, u"subrip"_s, u""_s, u"1: SRT"_s, code('S', 'R', 'T', ' '), u"SRT"_s, u"1: SRT"_s},
        {u""_s, u"hdmv_pgs_subtitle"_s, u"fre"_s, u""_s, 0, u"HDMV_PGS_SUBTITLE"_s, u"fre"_s},
    };
    for (const Case &c : cases) {
        ZQStreamInfo s;
        s.kind = ZQStreamInfo::Kind::Subtitle;
        s.streamName = c.streamName;
        s.codecName = c.codecName;
        s.languageDesc = c.language;
        s.streamDescription = c.description;
        s.fourCC = c.fourCC;
        EXPECT_EQ(streamLines(StreamKind::Subtitle, s),
                  (QList<Line> {{u"Encoder:"_s, c.encoder}, {u"Language:"_s, c.languageText}}));
    }
}

TEST(MediaInfomationText, BaseLinesOfAProbedProgramAndOfAMissingFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"holiday.2024.mkv"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing data. 2500000 bytes show as 2.5 MB, so
    // sizes count in steps of 1000 as well.
    ASSERT_TRUE(file.resize(2500000));
    file.close();

    ZQProgramInfo program;
    // 3725.6 s is 1 h, 2 min and 5.6 s. The fraction is cut off and not rounded, hence 01:02:05.
    program.mediaLength = 3725.6;
    // 8000000 / 8 is exactly 1000 KB per second and is still shown in KB; the change to MB comes
    // above that.
    program.bitrate = 8000000;
    program.videoStreamInfos << video(1280, 720, 25);
    program.audioStreamInfos << ZQStreamInfo() << ZQStreamInfo();
    program.subPicStreamInfos << ZQStreamInfo() << ZQStreamInfo() << ZQStreamInfo();
    // There is no file record behind this item, so the stream counts have to come from the program
    // alone.
    IM_MediaItem item(program, nullptr);
    ASSERT_TRUE(item.setMediaPath(path));
    EXPECT_EQ(baseLines(item),
              (QList<Line> {{u"Name:"_s, u"holiday.2024"_s},
                            {u"Format:"_s, u"mkv"_s},
                            {u"Duration:"_s, u"01:02:05"_s},
                            {u"Bit Rate:"_s, u"1000 KB/s"_s},
                            {u"Size:"_s, u"2.5 MB"_s},
                            {u"Video Stream:"_s, u"1"_s},
                            {u"Audio Stream:"_s, u"2"_s},
                            {u"Subtitle Stream:"_s, u"3"_s}}));

    // The size is read from the disk when the lines are built, so it drops to 0 once the file is
    // gone. The name comes from the path and loses only its last suffix, so the inner ".2024"
    // stays.
    ASSERT_TRUE(QFile::remove(path));
    const QList<Line> gone = baseLines(item);
    EXPECT_EQ(valueOf(gone, u"Size:"_s), u"0 MB"_s);
    EXPECT_EQ(valueOf(gone, u"Name:"_s), u"holiday.2024"_s);

    // An item made from a bare record has no streams to count.
    IM_MediaItem bare;
    // Null-like input must still give every line: the count and the duration read as zero instead
    // of being left out.
    EXPECT_EQ(valueOf(baseLines(bare), u"Video Stream:"_s), u"0"_s);
    EXPECT_EQ(valueOf(baseLines(bare), u"Duration:"_s), u"00:00:00"_s);
}

TEST(MediaInfomationText, BlockTextsAreOneLinePerRowWithoutBlankLines)
{
    // Stream positions count from 0, the titles from 1.
    EXPECT_EQ(panelTitle(StreamKind::Video, 0), u"Video Stream#1"_s);
    EXPECT_EQ(panelTitle(StreamKind::Audio, 1), u"Audio Stream#2"_s);
    EXPECT_EQ(panelTitle(StreamKind::Subtitle, 2), u"Subtitle Stream#3"_s);
    // Only the sum is checked here, one video panel and two audio panels, so a change to either
    // height has to keep the total of 580 or change it here.
    EXPECT_EQ(panelHeight(StreamKind::Video) + 2 * panelHeight(StreamKind::Audio), 580);
    EXPECT_EQ(panelHeight(StreamKind::Subtitle), 150);

    const QList<Line> lines {{u"Encoder:"_s, u"AAC"_s}, {u"Language:"_s, u""_s}};
    // A row with an empty value keeps its label and the blank after the colon, and the last row
    // ends with a line break too.
    EXPECT_EQ(blockText(lines), u"Encoder: AAC\nLanguage: \n"_s);
    EXPECT_EQ(panelText(u"Audio Stream#1"_s, lines), u"Audio Stream#1\nEncoder: AAC\nLanguage: \n"_s);
}
