/*
 * Checks that a chosen subtitle is drawn into the converted picture, at the right place and time.
 * One test builds the ffmpeg arguments for each kind of choice and searches them as text; the
 * others convert real clips and measure pixels of the output. The sources are generated with
 * ffmpeg, spumux and dvdauthor: a shared set made once for the suite, and larger clips obtained
 * through TestMedia::cached. Timing is checked with clips whose pictures carry their own frame
 * number, so an output picture can be traced to its source frame whatever was trimmed. The fixture
 * needs the shared media and the format catalogue in place before a test body runs.
 */
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FourCC.h"
#include "IM_ConvertTask.h"
#include "QelTranscodeKit.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace TranscodeTestSupport;

namespace {

// Size of the small clips. The raw-frame helpers below also count bytes with it: a grey frame is
// 320 x 240 = 76800 bytes.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kMp4Format = 47; // MP4, everything as the source
constexpr int kMkvFormat = 57;
constexpr int kMp3Format = 69;

// A name with every character the filter graph treats specially in an argument.
const QString kAwkwardName = QStringLiteral("it's: a, [sub];.srt");

// A short write counts as a failure too, so a truncated source does not reach ffmpeg.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Big-endian fields of a picture-subtitle stream.
void put(QByteArray &out, quint32 value, int bytes)
{
    // Goes from the highest byte to the lowest: put(out, 0x1234, 2) shifts by 8 and then by 0 and
    // appends 0x12, 0x34. Bits above the given number of bytes are dropped.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Wraps a payload in the 13-byte header of a stream segment: the two letters, display time,
// decoding time (left at 0), type and payload size. The size field has two bytes, so a payload may
// hold at most 65535 bytes.
QByteArray segment(quint32 pts90k, int type, const QByteArray &payload)
{
    QByteArray out("PG");
    put(out, pts90k, 4);
    put(out, 0, 4);
    put(out, quint32(type), 1);
    put(out, quint32(payload.size()), 2);
    return out + payload;
}

// A Blu-ray picture subtitle stream: a white 200x40 box in the lower part of a 320x240 picture,
// shown from 0 s and taken away at 1.8 s.
QByteArray pictureSubtitles()
{
    // The box must fit the picture: it ends at 60 + 200 = 260 of 320 columns and at 180 + 40 = 220
    // of 240 rows. That puts it wholly in the lower third, the part that pixel comparisons take as
    // the subtitle area.
    constexpr int x = 60, y = 180, w = 200, h = 40;
    // Builds the segment that says what is on screen. With the box it is 19 bytes long; without it
    // the object count is 0 and the 8 bytes describing the object are left out, which clears the
    // screen.
    const auto composition = [](int number, bool shown) {
        QByteArray p;
        put(p, kWidth, 2);
        put(p, kHeight, 2);
        put(p, 0x10, 1); // frame rate code
        put(p, quint32(number), 2);
        put(p, shown ? 0x80 : 0x00, 1); // epoch start, or a normal update
        put(p, 0, 1); // no palette-only update
        put(p, 0, 1); // palette 0
        put(p, shown ? 1 : 0, 1); // objects
        if (shown) {
            put(p, 0, 2); // object 0
            put(p, 0, 1); // window 0
            put(p, 0, 1); // not cropped
            put(p, x, 2);
            put(p, y, 2);
        }
        return p;
    };
    QByteArray window;
    put(window, 1, 1); // one window
    put(window, 0, 1); // window 0
    for (const int v : {x, y, w, h})
        put(window, quint32(v), 2);
    // The length is given because the data starts with zero bytes; read as a C string it would end
    // at once and be empty.
    const QByteArray palette("\x00\x00\x01\xeb\x80\x80\xff", 7); // entry 1: opaque white
    QByteArray lines;
    for (int row = 0; row < h; ++row) {
        put(lines, 0, 1);
        // The two top bits mark a long run with a colour, the lower 14 hold its length: 0xc000 |
        // 200 is 0xc0c8.
        put(lines, 0xc000 | w, 2); // a run of w pixels ...
        put(lines, 1, 1); // ... of entry 1
        put(lines, 0, 2); // end of line
    }
    QByteArray object;
    put(object, 0, 2);
    put(object, 0, 1);
    put(object, 0xc0, 1); // first and last fragment
    // This length field also counts the width and height that follow it, hence the 4 extra bytes.
    // Each row takes 6 bytes, so 40 rows give 240 and the field holds 244.
    put(object, quint32(lines.size() + 4), 3);
    put(object, w, 2);
    put(object, h, 2);
    object += lines;
    constexpr quint32 hide = 18 * 9000; // 1.8 s at 90 kHz
    // A display set opens with its composition and closes with the end segment 0x80. The second
    // set carries no palette or object since it draws nothing; it is there only to end the first
    // one at 1.8 s.
    return segment(0, 0x16, composition(0, true)) + segment(0, 0x17, window) + segment(0, 0x14, palette)
        + segment(0, 0x15, object) + segment(0, 0x80, {}) + segment(hide, 0x16, composition(1, false))
        + segment(hide, 0x17, window) + segment(hide, 0x80, {});
}

// Sources made once for the suite: a 2 s picture with sound, subtitle files beside it and the same
// clip with a text subtitle track muxed in.
struct Media
{
    // Owns the files below: they are removed with this object, so the paths are good only as long
    // as the Media lives.
    QTemporaryDir dir;
    QString clip; // 2 s, 320x240, H.264 + AAC in MP4
    QString utf8Srt; // a cue over the whole clip, in a file named kAwkwardName
    QString legacySrt; // Cyrillic text stored as windows-1251
    QString shiftJisSrt; // Japanese text stored as Shift-JIS
    QString utf16Srt; // UTF-16LE without a byte order mark
    QString lateSrt; // a cue from 1 s to 2 s
    QString mkv; // clip + a subtitle track (the whole clip) in MKV
    QString vobSubIndex; // an index of picture subtitles (only its name matters)
    QString pgsMkv; // clip + a picture subtitle track in MKV

    // Fills in the paths first and then makes the files in one chain that stops at the first
    // failure. The order in the chain matters: both MKVs are muxed from the finished clip, and
    // each needs its subtitle file written before.
    bool make()
    {
        if (!dir.isValid())
            return false;
        clip = dir.filePath(QStringLiteral("clip.mp4"));
        utf8Srt = dir.filePath(kAwkwardName);
        legacySrt = dir.filePath(QStringLiteral("legacy.srt"));
        shiftJisSrt = dir.filePath(QStringLiteral("japanese.srt"));
        utf16Srt = dir.filePath(QStringLiteral("wide.srt"));
        lateSrt = dir.filePath(QStringLiteral("late.srt"));
        mkv = dir.filePath(QStringLiteral("clip with subs.mkv"));
        vobSubIndex = dir.filePath(QStringLiteral("clip.idx"));
        pgsMkv = dir.filePath(QStringLiteral("pictures.mkv"));
        // Kept local because only the muxing of pgsMkv reads this file.
        const QString sup = dir.filePath(QStringLiteral("pictures.sup"));
        const QByteArray whole = "1\n00:00:00,000 --> 00:00:02,000\nMMMM WWWW MMMM\n\n";
        const QByteArray late = "1\n00:00:01,000 --> 00:00:02,000\nMMMM WWWW MMMM\n\n";
        // "Привет мир" in windows-1251: not valid UTF-8, so it only reads with the encoding named.
        const QByteArray legacy = "1\n00:00:00,000 --> 00:00:02,000\n\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0\n\n";
        // "MMMM こんにちは世界" in Shift-JIS.
        const QByteArray shiftJis = "1\n00:00:00,000 --> 00:00:02,000\nMMMM \x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd"
                                    "\x90\xa2\x8a\x45\n\n";
        // utf16() gives the code units in the machine's byte order, little-endian on the usual
        // platforms, and puts no mark in front. Each unit takes two bytes, hence size() * 2.
        const QString wideText = QString::fromUtf8("1\n00:00:00,000 --> 00:00:02,000\nMMMM WWWW мир\n\n");
        const QByteArray wide(reinterpret_cast<const char *>(wideText.utf16()), wideText.size() * 2);
        return writeFile(utf8Srt, whole) && writeFile(vobSubIndex, "# VobSub index file, v7\n")
            && writeFile(lateSrt, late) && writeFile(legacySrt, legacy) && writeFile(shiftJisSrt, shiftJis)
            && writeFile(utf16Srt, wide)
            && runFFmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=2").arg(kWidth).arg(kHeight),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=44100:duration=2"), QStringLiteral("-c:v"),
                          QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                          QStringLiteral("aac"), QStringLiteral("-shortest"), clip})
            && runFFmpeg({QStringLiteral("-i"), clip, QStringLiteral("-i"), utf8Srt, QStringLiteral("-map"),
                          QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                          QStringLiteral("copy"), QStringLiteral("-c:a"), QStringLiteral("copy"),
                          QStringLiteral("-c:s"), QStringLiteral("srt"), mkv})
            && writeFile(sup, pictureSubtitles())
            && runFFmpeg({QStringLiteral("-i"), clip, QStringLiteral("-i"), sup, QStringLiteral("-map"),
                          QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"),
                          QStringLiteral("copy"), pgsMkv});
    }
};

// Lives at namespace scope so that the capture-less lambdas in the case tables can read it. It is
// null outside the suite and when the media could not be made.
Media *media = nullptr;

// The row's choices as the subtitle window writes them into the item.
void chooseExternal(IM_MediaItem &item, const QString &path, const QString &encoding)
{
    // An ASSERT needs a function returning void and leaves only this helper, not the test that
    // called it.
    ASSERT_TRUE(item.loadExternalSubtitle(path, encoding));
    item.setUseExternalSubtitle(true);
    // -1 stands for no embedded track, so that the external file is the only choice left in the
    // item. The "no subtitle" flag is cleared for the same reason.
    item.setIndexOfSelectedSubtitle(-1);
    item.setValue(QStringLiteral("isNoSubtitleKey"), false);
}

// The index counts subtitle tracks, not streams: index 0 is the first subtitle, which is stream 2
// in the clips made here, after picture and sound. The external path is emptied so that an earlier
// choice does not linger.
void chooseEmbedded(IM_MediaItem &item, int index)
{
    item.setUseExternalSubtitle(false);
    item.setExternalSubtitlePath(QString());
    item.setIndexOfSelectedSubtitle(index);
    item.setValue(QStringLiteral("isNoSubtitleKey"), false);
}

// The path as the filter graph reads it: a filter option value inside a graph argument.
QString escaped(const QString &path)
{
    // Two levels of escaping are added up. The option value first turns ' into \' and : into \:,
    // then the graph escapes those backslashes and its own special characters, giving \\\' and \\:
    // but only \, for the comma. Only the awkward name is replaced; a path without it, such as
    // that of the MKV, comes back unchanged.
    QString name = path;
    return name.replace(kAwkwardName, QStringLiteral("it\\\\\\'s\\\\: a\\, \\[sub\\]\\;.srt"));
}

class SubtitleBurn : public ::testing::Test
{
protected:
    // The clips are encoded once for the whole suite, as doing it for each test would be slow.
    // After a failure the pointer goes back to null, which SetUp then reports in each test.
    static void SetUpTestSuite()
    {
        media = new Media;
        if (!media->make()) {
            delete media;
            media = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }
    void SetUp() override
    {
        // As a fatal failure in SetUp it also skips the test body, so the tests can use the
        // pointer without checking it.
        ASSERT_NE(media, nullptr) << "the test media could not be made";
        installCatalogue();
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }
};

// The same options serve each argument case, so differences in the arguments come from the items
// alone.
ConvertOptions options()
{
    ConvertOptions o;
    o.tag = QStringLiteral("t1");
    return o;
}

} // namespace

// Compares text only and runs no conversion of the items. Each case lists pieces that must be in
// the joined arguments and pieces that must not.
TEST_F(SubtitleBurn, ArgumentsForEachChoice)
{
    struct Case
    {
        const char *name;
        // A function instead of a finished item, so that each item is made within the trace of its
        // own case.
        std::function<IM_MediaItemPtr()> item;
        QStringList present; // in the arguments joined by newlines
        QStringList absent;
    };
    const QString awkward = escaped(media->utf8Srt);
    const QString mkvPath = escaped(media->mkv);
    // The expected strings hold newlines where one argument ends and the next begins. They
    // therefore check the order of neighbouring arguments as well, for example that the stream map
    // comes right before the filter.
    const QList<Case> cases {
        {"external file read with its encoding",
         [] {
             auto item = itemWithFormat(media->clip, kMp4Format);
             chooseExternal(*item, media->utf8Srt, QStringLiteral("WINDOWS-1251"));
             return item;
         },
         {QStringLiteral("-vf\nsubtitles=filename=%1:charenc=WINDOWS-1251").arg(awkward), QStringLiteral("-sn")},
         {QStringLiteral("-c:v\ncopy")}},
        {"external file, encoding guessed",
         [] {
             // With no encoding named, the file name must be followed directly by the style
             // option, with no charenc in between.
             auto item = itemWithFormat(media->clip, kMp4Format);
             chooseExternal(*item, media->utf8Srt, QString());
             return item;
         },
         {QStringLiteral("subtitles=filename=%1:force_style=").arg(awkward)},
         {QStringLiteral("charenc")}},
        {"embedded text stream",
         [] {
             // si=0 is the index among the subtitle streams. The file is read a second time by the
             // filter itself, so its path appears in the filter and not as another input.
             auto item = itemWithFormat(media->mkv, kMp4Format);
             chooseEmbedded(*item, 0);
             return item;
         },
         {QStringLiteral("-map\n0:0\n-vf\nsubtitles=filename=%1:si=0,").arg(mkvPath)},
         {}},
        {"embedded picture stream laid over the video",
         [] {
             // Picture subtitles cannot go through the text filter, so the file is opened again as
             // input 1 and its stream 2 is laid over the video. The setpts expression moves only
             // the first subtitle picture, one tick earlier: PTS 0 becomes -1, later ones stay.
             // With eof_action=pass the video goes on after the last subtitle. The result comes
             // from a complex graph, so it is mapped by its label and -vf must not appear.
             auto item = itemWithFormat(media->pgsMkv, kMp4Format);
             chooseEmbedded(*item, 0);
             return item;
         },
         {QStringLiteral("-noaccurate_seek\n-itsoffset\n0.000001\n-i\n%1\n").arg(media->pgsMkv),
          QStringLiteral("-filter_complex\n[1:2]setpts='if(eq(N,0),PTS-1,PTS)'[vsubpictures0];[0:0][vsubpictures0]"
                         "overlay=eof_action=pass"),
          QStringLiteral("[vburnt]\n-map\n[vburnt]")},
         {QStringLiteral("subtitles="), QStringLiteral("-vf")}},
        {"external picture subtitles: a second input on the same time line, read from before the start",
         [] {
             // The section starts at 1 s, so the subtitle input is shifted by -1 s: a picture
             // stamped 1.5 s lands 0.5 s into the output. The seek options are expected before the
             // -i they belong to, as ffmpeg applies them to the next input.
             auto item = itemWithFormat(media->clip, kMp4Format);
             item->addTrimSection(TrimSection::create(1.0, 1.0));
             chooseExternal(*item, media->vobSubIndex, QString());
             return item;
         },
         {QStringLiteral("-seek_timestamp\n1\n-noaccurate_seek\n-itsoffset\n-1.000000\n-i\n%1\n")
              .arg(media->vobSubIndex),
          QStringLiteral("-filter_complex\n[1:s:0]setpts='if(eq(N,0),PTS-1,PTS)'[vsubpictures0];[0:0][vsubpictures0]"
                         "overlay=eof_action=pass")},
         {QStringLiteral("subtitles=")}},
        {"a later start keeps the subtitle on the source's time line",
         [] {
             // The trimmed video starts at 0 while the cue is timed 1 s to 2 s. Adding 1 s before
             // the filter and taking it off afterwards lets a picture at 0.5 s be looked up at 1.5
             // s, inside the cue, and still leave at 0.5 s.
             auto item = itemWithFormat(media->clip, kMp4Format);
             item->addTrimSection(TrimSection::create(1.0, 1.0));
             chooseExternal(*item, media->lateSrt, QString());
             return item;
         },
         {QStringLiteral("setpts=PTS+1.000000/TB,subtitles=filename=%1:force_style=").arg(media->lateSrt),
          QStringLiteral(",setpts=PTS-1.000000/TB")},
         {}},
        {"external picture subtitles read for each of two sections",
         [] {
             // Inputs 0 and 1 are the source, one for each section, so the subtitle file follows
             // as inputs 2 and 3. Each section gets its own overlay, placed before the trim so
             // that both are still on the source's clock. A single arg() fills both %1 marks.
             auto item = itemWithFormat(media->clip, kMp4Format);
             item->addTrimSection(TrimSection::create(0.2, 0.5));
             item->addTrimSection(TrimSection::create(1.2, 0.5));
             chooseExternal(*item, media->vobSubIndex, QString());
             return item;
         },
         {QStringLiteral("-seek_timestamp\n1\n-noaccurate_seek\n-i\n%1\n-seek_timestamp\n1\n-noaccurate_seek\n-i\n%1\n")
              .arg(media->vobSubIndex),
          QStringLiteral("[2:s:0]setpts='if(eq(N,0),PTS-1,PTS)'[vsubpictures0];[0:0][vsubpictures0]"
                         "overlay=eof_action=pass,trim="),
          QStringLiteral("[3:s:0]setpts='if(eq(N,0),PTS-1,PTS)'[vsubpictures1];[1:0][vsubpictures1]"
                         "overlay=eof_action=pass,trim=")},
         {QStringLiteral("subtitles=")}},
        {"a copied video is encoded to take the subtitle",
         [] {
             auto item = itemWithFormat(media->clip, kMp4Format);
             // Asks for a stream copy, which cannot take a drawn subtitle. The choice of a
             // subtitle has to win, so the copy arguments must be gone.
             item->mediaInfo().videoCopied = true;
             chooseExternal(*item, media->utf8Srt, QString());
             return item;
         },
         {QStringLiteral("subtitles=filename=")},
         {QStringLiteral("-c:v\ncopy")}},
        {"keeping all tracks is left to the muxer",
         [] {
             // Here nothing is drawn: the subtitle goes out as a stream of its own, stream 2
             // mapped and copied, so no filter may appear.
             auto item = itemWithFormat(media->mkv, kMkvFormat);
             item->setIsKeepAllSubtitle(true);
             return item;
         },
         {QStringLiteral("-map\n0:2\n-c:s\ncopy")},
         {QStringLiteral("subtitles="), QStringLiteral("overlay")}},
        {"an output without video ignores the choice",
         [] {
             // The chosen file stays in the item, but there is no picture to draw it on. The video
             // is switched off and no filter may be built.
             auto item = itemWithFormat(media->clip, kMp3Format);
             chooseExternal(*item, media->utf8Srt, QString());
             return item;
         },
         {QStringLiteral("-vn")},
         {QStringLiteral("subtitles="), QStringLiteral("overlay")}},
        {"No Subtitle after a file was chosen",
         [] {
             // Chooses a file first and then takes it back, to show that nothing of the earlier
             // choice reaches the arguments.
             auto item = itemWithFormat(media->clip, kMp4Format);
             chooseExternal(*item, media->utf8Srt, QString());
             item->setUseExternalSubtitle(false);
             item->setExternalSubtitlePath(QString());
             item->setValue(QStringLiteral("isNoSubtitleKey"), true);
             return item;
         },
         {},
         {QStringLiteral("subtitles="), QStringLiteral("overlay")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = c.item();
        ASSERT_TRUE(item);
        // The output path is just a name here, the same for each case whatever its format, since
        // the test only reads the arguments.
        const auto job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.mp4"), options());
        ASSERT_TRUE(job.isValid()) << job.error.toStdString();
        // Joined by newlines, so "-c:v\ncopy" matches only where the two arguments stand next to
        // each other.
        const QString joined = job.arguments.join(QLatin1Char('\n'));
        for (const QString &text : c.present)
            EXPECT_TRUE(joined.contains(text)) << text.toStdString() << "\nin\n" << joined.toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(joined.contains(text)) << text.toStdString() << "\nin\n" << joined.toStdString();
    }
}

namespace {

// One frame of a file as 8-bit grey, kWidth x kHeight.
QByteArray greyFrame(const QString &file, double at)
{
    // Seeks on the input side and writes a single raw picture to the pipe. A failed run gives an
    // empty array, which callers notice by checking the size before they index into it.
    QByteArray frame;
    if (!runFFmpeg({QStringLiteral("-ss"), QString::number(at), QStringLiteral("-i"), file, QStringLiteral("-frames:v"),
                    QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("gray"), QStringLiteral("pipe:1")},
                   &frame))
        return {};
    return frame;
}

// Pixels of two frames that differ clearly, in rows [from, to).
int differingPixels(const QByteArray &a, const QByteArray &b, int from, int to)
{
    // Both frames must hold at least to * kWidth bytes. The bytes go through quint8 because a
    // plain char may be signed and turn bright pixels negative. A difference must exceed 48 to
    // count, which leaves small encoding noise out: 200 against 150 counts, 200 against 152 does
    // not.
    int count = 0;
    for (int i = from * kWidth; i < to * kWidth; ++i)
        count += std::abs(int(quint8(a.at(i))) - int(quint8(b.at(i)))) > 48 ? 1 : 0;
    return count;
}

} // namespace

// Real conversions: the frame with the burnt subtitle differs from the same frame converted without
// it in the lower part of the picture, where subtitles are drawn, and hardly anywhere else.
TEST_F(SubtitleBurn, ConvertedPictureCarriesTheSubtitle)
{
    // Trimming is kept apart from the choice because it applies to both conversions of a case,
    // while the subtitle goes into one of them only. Otherwise the two frames would not show the
    // same moment.
    struct Case
    {
        const char *name;
        QString source;
        std::function<void(IM_MediaItem &)> choose;
        std::function<void(IM_MediaItem &)> trim;
    };
    const auto noTrim = [](IM_MediaItem &) {};
    const auto lateHalf = [](IM_MediaItem &item) { item.addTrimSection(TrimSection::create(1.0, 1.0)); };
    const QList<Case> cases {
        {"external UTF-8 file with an awkward name", media->clip,
         [](IM_MediaItem &item) { chooseExternal(item, media->utf8Srt, QString()); }, noTrim},
        {"external windows-1251 file", media->clip,
         [](IM_MediaItem &item) { chooseExternal(item, media->legacySrt, QStringLiteral("WINDOWS-1251")); }, noTrim},
        // "Automatic": the encoding is found before the file reaches ffmpeg, which reads only UTF-8.
        {"external windows-1251 file on Automatic", media->clip,
         [](IM_MediaItem &item) { chooseExternal(item, media->legacySrt, QString()); }, noTrim},
        {"external Shift-JIS file on Automatic", media->clip,
         [](IM_MediaItem &item) { chooseExternal(item, media->shiftJisSrt, QString()); }, noTrim},
        {"external UTF-16 file without a byte order mark on Automatic", media->clip,
         [](IM_MediaItem &item) { chooseExternal(item, media->utf16Srt, QString()); }, noTrim},
        {"external file, the second half of the source", media->clip,
         [](IM_MediaItem &item) { chooseExternal(item, media->lateSrt, QString()); }, lateHalf},
        {"embedded text stream", media->mkv, [](IM_MediaItem &item) { chooseEmbedded(item, 0); }, noTrim},
        {"embedded picture stream", media->pgsMkv, [](IM_MediaItem &item) { chooseEmbedded(item, 0); }, noTrim},
    };
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        // Returns a value, so it cannot use ASSERT; it records the failure and returns an empty
        // path instead. The flag goes into the file name, so case 3 writes 3-0.mp4 without the
        // subtitle and 3-1.mp4 with it.
        const auto convert = [&](bool withSubtitle) {
            auto item = itemWithFormat(c.source, kMp4Format);
            EXPECT_TRUE(item);
            if (!item)
                return QString();
            c.trim(*item);
            if (withSubtitle)
                c.choose(*item);
            const QString path = out.filePath(QStringLiteral("%1-%2.mp4").arg(n).arg(withSubtitle ? 1 : 0));
            // Declared before the task that reports to it, so it is still there when the task is
            // destroyed.
            TaskSpy spy;
            auto task = QelTranscodeKit::createConvertTask(item, path, &spy);
            EXPECT_TRUE(task);
            if (!task)
                return QString();
            task->start();
            EXPECT_TRUE(waitForEnd(*task));
            EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
            return path;
        };
        const QString plain = convert(false);
        const QString burnt = convert(true);
        // 0.4 s lies inside the cue in each case: most cues cover the whole clip, and in the
        // trimmed case it is 1.4 s of the source, within the cue from 1 s to 2 s.
        const QByteArray a = greyFrame(plain, 0.4);
        const QByteArray b = greyFrame(burnt, 0.4);
        // Catches a failed conversion or an unreadable frame before the comparison below reads the
        // bytes by index.
        ASSERT_EQ(a.size(), kWidth * kHeight);
        ASSERT_EQ(b.size(), kWidth * kHeight);
        // Rows 160 to 239 against rows 0 to 119. The band between them is not counted, as a tall
        // line of text may reach into it.
        const int lower = differingPixels(a, b, kHeight * 2 / 3, kHeight);
        const int upper = differingPixels(a, b, 0, kHeight / 2);
        // Two conditions: enough pixels changed to be a subtitle, and the upper half changed by
        // less than a quarter of that. With 40 changed pixels below, at most 9 may differ above.
        EXPECT_GE(lower, 40) << "lower " << lower << ", upper " << upper;
        EXPECT_LT(upper * 4, lower) << "lower " << lower << ", upper " << upper;
    }
}

namespace {

// The cues of the numbered clips below, in seconds after their first picture.
struct Shown
{
    // The start belongs to the cue and the end does not, as the comparison in the timing test
    // takes it.
    double start;
    double end;
};
// In order and without overlap, so a moment belongs to one cue at most. The times must stay below
// 60 s, since the subtitle files are written with a fixed "00:00:" in front of the seconds.
const QList<Shown> kNumberedCues {{1.0, 1.6}, {2.4, 3.0}, {4.0, 4.6}, {5.4, 6.0}};
// Has to match r=25 in the generated picture, as it turns a frame number back into a time: frame
// 60 is 60 / 25 = 2.4 s.
constexpr int kRate = 25;

// 7 s, 320x240 at 25 fps: the upper half of frame n shows n (see TestMedia::numberedFrame), the lower
// half is plain grey, where a burnt subtitle shows white. Each of kNumberedCues is a text cue ("CUE k")
// or a white DVD subpicture box in the lower half. `kind`: text in MKV or MP4 whose clock starts
// `clock` seconds in; DVD subpictures in a program stream (its clock starts about 0.5 s in), in a
// transport stream as DVB subtitles (about 1.4 s), or in an MKV whose clock starts 30 s in.
QString numberedSubtitledClip(const std::string &kind, const std::string &clock = "0")
{
    // The number is split over the two halves of the upper part: the left shows n mod 32, the
    // right n / 32, each as 16 plus 6 times the value. Frame 100 has 4 on the left and 3 on the
    // right, so the levels are 40 and 34. Steps of 6 survive lossy encoding better than single
    // levels, and the brightest possible is 16 + 6 * 31 = 202.
    const std::string picture = "color=c=gray:s=320x240:r=25:d=7,format=yuv420p,"
                                "geq=lum='if(lt(Y,H/2),16+6*if(lt(X,W/2),mod(N,32),floor(N/32)),128)':cb=128:cr=128";
    // Seconds with two decimals, padded to five characters: 2.4 becomes "00:00:02.40", the form
    // the subpicture script uses.
    const auto stamp
        = [](double t) { return QStringLiteral("00:00:%1").arg(t, 5, 'f', 2, QLatin1Char('0')).toStdString(); };
    if (kind == "matroska" || kind == "mp4") {
        const std::string srt = TestMedia::cached("burn-numbered.srt", [&](const std::string &tmp) {
            QByteArray text;
            for (int k = 0; k < kNumberedCues.size(); ++k) {
                // The milliseconds are rounded, not cut: 2.4 - 2 is slightly less than 0.4 in
                // binary, so cutting would write 399 where 400 is meant.
                const auto time = [](double t) {
                    return QStringLiteral("00:00:%1,%2")
                        .arg(int(t), 2, 10, QLatin1Char('0'))
                        .arg(qRound((t - int(t)) * 1000), 3, 10, QLatin1Char('0'))
                        .toUtf8();
                };
                text += QByteArray::number(k + 1) + '\n' + time(kNumberedCues.at(k).start) + " --> "
                    + time(kNumberedCues.at(k).end) + "\nCUE " + QByteArray::number(k + 1) + " WWWW MMMM\n\n";
            }
            return writeFile(QString::fromStdString(tmp), text);
        });
        const bool mp4 = kind == "mp4";
        // The clock is part of the cached name because it changes the content; without it, the
        // clips starting at 1.4 s and at 30 s would share one file.
        return QString::fromStdString(
            TestMedia::cached("burn-numbered-" + clock + (mp4 ? ".mp4" : ".mkv"), [&](const std::string &tmp) {
                // MP4 holds text subtitles as mov_text, MKV as plain SRT, so the codec follows the
                // container. The offset moves picture, sound and cues together, which keeps them
                // in step. Keyframes are at most 12 frames apart, and sections may start between
                // them: 0.8 s is frame 20.
                return TestMedia::ffmpeg({"-f",
                                          "lavfi",
                                          "-i",
                                          picture,
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "sine=frequency=440:sample_rate=44100:duration=7",
                                          "-i",
                                          srt,
                                          "-map",
                                          "0:v",
                                          "-map",
                                          "1:a",
                                          "-map",
                                          "2:s",
                                          "-c:v",
                                          "libx264",
                                          "-preset",
                                          "ultrafast",
                                          "-g",
                                          "12",
                                          "-c:a",
                                          "aac",
                                          "-c:s",
                                          mp4 ? "mov_text" : "srt",
                                          "-output_ts_offset",
                                          clock,
                                          "-f",
                                          kind},
                                         tmp);
            }));
    }
    // First a program stream without subtitles is encoded, then spumux multiplexes the boxes into
    // it. The helper files take their names from the temporary name, so they lie beside the result
    // and do not clash with those of another clip.
    const std::string vob = TestMedia::cached("burn-numbered.vob", [&](const std::string &tmp) {
        const QString base = QString::fromStdString(tmp) + QStringLiteral(".base.mpg");
        const QString image = QString::fromStdString(tmp) + QStringLiteral(".png");
        const QString script = QString::fromStdString(tmp) + QStringLiteral(".xml");
        if (!TestMedia::ffmpeg({"-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000:duration=7", "-c:v", "mpeg2video", "-g", "12",
                                "-q:v", "4", "-c:a", "mp2", "-f", "vob"},
                               base.toStdString()))
            return false;
        // Only the inner 88 x 24 pixels are white, the border stays transparent. Placed at 112,
        // 184 the white covers columns 116 to 203 and rows 188 to 211, inside the grey lower half.
        QImage box(96, 32, QImage::Format_ARGB32);
        box.fill(Qt::transparent);
        for (int y = 4; y < 28; ++y) {
            for (int x = 4; x < 92; ++x)
                box.setPixelColor(x, y, Qt::white);
        }
        QByteArray spus;
        for (const Shown &cue : kNumberedCues)
            spus += QByteArray("<spu start=\"") + stamp(cue.start).c_str() + "\" end=\"" + stamp(cue.end).c_str()
                + "\" image=\"" + QFile::encodeName(image) + "\" xoffset=\"112\" yoffset=\"184\"/>\n";
        bool made = box.save(image, "PNG")
            && writeFile(script, "<subpictures><stream>\n" + spus + "</stream></subpictures>\n");
        if (made) {
            // spumux reads the stream from standard input and writes the result to standard
            // output. A timeout, a crash and a non-zero exit code each count as failure, so a
            // partial file is not reported as made.
            QProcess spumux;
            spumux.setStandardInputFile(base);
            spumux.setStandardOutputFile(QString::fromStdString(tmp));
            spumux.start(QStringLiteral("spumux"), {QStringLiteral("-m"), QStringLiteral("dvd"), script});
            made = spumux.waitForFinished(60000) && spumux.exitStatus() == QProcess::NormalExit
                && spumux.exitCode() == 0;
        }
        // The helper files go whether or not the result was made.
        QFile::remove(base);
        QFile::remove(image);
        QFile::remove(script);
        return made;
    });
    // An empty path means that the clip could not be made. It is returned for the transport stream
    // and the MKV as well, since both are converted from this file; the test takes it as a
    // failure.
    if (vob.empty() || kind == "program stream")
        return QString::fromStdString(vob);
    if (kind == "transport stream")
        return QString::fromStdString(TestMedia::cached("burn-numbered.ts", [&](const std::string &tmp) {
            // Picture and sound are copied, only the subpictures are encoded anew as DVB
            // subtitles, the kind this container carries.
            return TestMedia::ffmpeg(
                {"-i", vob, "-map", "0", "-c:v", "copy", "-c:a", "copy", "-c:s", "dvbsub", "-f", "mpegts"}, tmp);
        }));
    // Reached by any kind not named above; the clock argument is not read here, the 30 s are
    // fixed. genpts fills in timestamps that the program stream leaves out, as the MKV muxer needs
    // one for each packet.
    return QString::fromStdString(TestMedia::cached("burn-numbered-pictures-30.mkv", [&](const std::string &tmp) {
        return TestMedia::ffmpeg(
            {"-fflags", "+genpts", "-i", vob, "-map", "0", "-c", "copy", "-output_ts_offset", "30", "-f", "matroska"},
            tmp);
    }));
}

// Converts the item to `output` as a row does and expects it to succeed; `task` is the finished task,
// which reported to `spy`.
void convertWell(const IM_MediaItemPtr &item, const QString &output, TaskSpy &spy, IM_ConvertTaskPtr *task)
{
    *task = QelTranscodeKit::createConvertTask(item, output, &spy);
    // The function returns void so that it can use ASSERT, which is why the task comes back
    // through a pointer. A failure ends only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(*task);
    (*task)->start();
    ASSERT_TRUE(waitForEnd(**task, 120000));
    ASSERT_EQ((*task)->state(), IM_ConvertTask::Succeeded) << (*task)->failureReason().toStdString();
}

// Seconds from a file's earliest time to its first picture.
double firstPictureOf(const QString &path)
{
    // Prints one bare number per line and reads the first, as ffprobe may list a stream more than
    // once. Text that is no number reads as 0. For a file starting at 30.00 s with its first
    // picture at 30.08 s, the two calls give a difference of 0.08.
    const auto value = [&](const QString &entry, const QStringList &select) {
        return ffprobeOutput(select
                             + QStringList {QStringLiteral("-show_entries"), entry, QStringLiteral("-of"),
                                            QStringLiteral("default=noprint_wrappers=1:nokey=1"), path})
            .trimmed()
            .split('\n')
            .first()
            .trimmed()
            .toDouble();
    };
    return value(QStringLiteral("stream=start_time"), {QStringLiteral("-select_streams"), QStringLiteral("v:0")})
        - value(QStringLiteral("format=start_time"), {});
}

// Each picture of a converted numbered clip, brought to 320x240: the source frame it shows, and
// whether something white (a cue's letters or a box) is drawn below its top strip.
struct BurntFrame
{
    // -1 stands for no number; the timing test stops on any picture with a number below 0.
    int number = -1;
    bool marked = false;
};

QList<BurntFrame> burntFrames(const QString &path)
{
    QByteArray raw;
    // Scaling brings the outputs to one size, so the fixed positions below hold even when a
    // conversion changed the picture size.
    if (!runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"),
                    QStringLiteral("scale=%1:%2").arg(kWidth).arg(kHeight), QStringLiteral("-f"),
                    QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                    QStringLiteral("pipe:1")},
                   &raw))
        return {};
    // A yuv420p picture is a full plane of brightness and two colour planes of a quarter each:
    // 76800 * 3 / 2 = 115200 bytes. The loop stops before an incomplete last picture.
    const qsizetype frameSize = qsizetype(kWidth) * kHeight * 3 / 2;
    QList<BurntFrame> frames;
    for (qsizetype at = 0; at + frameSize <= raw.size(); at += frameSize) {
        // Brightness comes first in each picture, so the colour planes can be passed over.
        const auto luma = [&](int x, int y) { return int(quint8(raw.at(at + qsizetype(y) * kWidth + x))); };
        // Averages a patch 100 pixels wide in the top strip, taking every second pixel and row: 11
        // rows of 50 samples. The mean evens out encoding noise. The patches at 30 and 190 stay
        // clear of the border between the halves at column 160.
        const auto level = [&](int from) {
            double sum = 0;
            int count = 0;
            for (int y = 2; y < 24; y += 2)
                for (int x = from; x < from + 100; x += 2, ++count)
                    sum += luma(x, y);
            return sum / count;
        };
        // Numbers are drawn no brighter than 202; a DVB page drawn for a bigger screen lands higher up.
        int white = 0;
        // Starts below the strip that holds the measured number. The limit of 222 lies above the
        // brightest number, 202, so only a drawn cue passes it, and 20 such pixels are asked for
        // so that a few stray ones do not count.
        for (int y = 32; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                white += luma(x, y) > 222 ? 1 : 0;
        frames.append({TestMedia::numberedFrame(level(30), level(190)), white >= 20});
    }
    return frames;
}

} // namespace

// A burnt subtitle shows over the pictures it belongs to and no others, as the source plays them:
// untrimmed, in one section and in three (one starting inside a cue), for text cues and DVD or DVB
// subpictures, wherever the source's clock starts (at 0, 0.5, 1.4 or 30 s). Each output picture is
// matched to its source frame by the number drawn into it.
TEST_F(SubtitleBurn, BurntCuesSitOverTheirOwnPictures)
{
    struct Source
    {
        const char *name;
        std::string kind;
        // Used for the text clips only; the clock of the picture clips comes from how they are
        // muxed.
        std::string clock;
    };
    const QList<Source> sources {
        {"text in MKV from 0 s", "matroska", "0"},
        {"text in MKV from 1.4 s", "matroska", "1.4"},
        {"text in MKV from 30 s", "matroska", "30"},
        {"text in MP4 from 30 s", "mp4", "30"},
        {"DVD subpictures in a VOB", "program stream", "0"},
        {"DVB subtitles in a transport stream", "transport stream", "0"},
        {"DVD subpictures in MKV from 30 s", "mkv pictures", "30"},
    };
    // Sections (start, length) in seconds after the first picture; none: untrimmed.
    const QList<QPair<const char *, QList<QPair<double, double>>>> trims {
        {"untrimmed", {}},
        {"one section", {{0.8, 5.0}}},
        {"three sections", {{0.8, 1.0}, {2.7, 1.6}, {5.2, 1.2}}},
    };
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int n = 0;
    for (const Source &source : sources) {
        const QString path = numberedSubtitledClip(source.kind, source.clock);
        ASSERT_FALSE(path.isEmpty()) << source.name;
        // Sections are given from the first picture, but the item is trimmed from the file's
        // earliest time, so this lead has to be added to each start.
        const double picture = firstPictureOf(path);
        for (const auto &[trimName, sections] : trims) {
            SCOPED_TRACE(std::string(source.name) + ", " + trimName);
            auto item = itemWithFormat(path, kMkvFormat);
            ASSERT_TRUE(item);
            // With three sections the second runs from 2.7 s to 4.3 s: it begins inside the cue of
            // 2.4 s to 3.0 s and ends inside the one of 4.0 s to 4.6 s. Both cues must show, but
            // only for the part that is left.
            for (const auto &[start, length] : sections)
                item->addTrimSection(TrimSection::create(picture + start, length));
            chooseEmbedded(*item, 0);
            const QString output = out.filePath(QStringLiteral("burnt%1.mkv").arg(++n));
            // Outlives the task declared after it, which reports to it.
            TaskSpy spy;
            IM_ConvertTaskPtr task;
            ASSERT_NO_FATAL_FAILURE(convertWell(item, output, spy, &task));
            const QList<BurntFrame> frames = burntFrames(output);
            // Guards against an empty or very short result, in which no picture could be wrong.
            // The shortest case, three sections, keeps 3.8 s or about 95 pictures.
            ASSERT_GT(frames.size(), 25);
            QSet<int> cuesSeen;
            QStringList wrong;
            for (const BurntFrame &frame : frames) {
                ASSERT_GE(frame.number, 0);
                // The time comes from the number seen in the picture, not from its place in the
                // output, so the check holds across cuts.
                const double t = double(frame.number) / kRate;
                int cue = -1;
                bool nearEdge = false;
                for (int k = 0; k < kNumberedCues.size(); ++k) {
                    const Shown &c = kNumberedCues.at(k);
                    if (t >= c.start && t < c.end)
                        cue = k;
                    // Pictures are 0.04 s apart, so a limit of 0.05 s excuses the one at an edge
                    // and its neighbour on either side: frames 59, 60 and 61 around 2.4 s.
                    // Rounding of timestamps may move a cue by that much.
                    nearEdge = nearEdge || std::fabs(t - c.start) < 0.05 || std::fabs(t - c.end) < 0.05;
                }
                // Counted near an edge too, as this only asks whether the cue shows at all.
                if (frame.marked && cue >= 0)
                    cuesSeen.insert(cue);
                // Wrong in both directions: 70- is a picture inside a cue without it, 80+ one that
                // shows a cue outside its time. The numbers are collected so that one message
                // shows the whole pattern.
                if (!nearEdge && frame.marked != (cue >= 0))
                    wrong << QStringLiteral("%1%2")
                                 .arg(frame.number)
                                 .arg(frame.marked ? QLatin1Char('+') : QLatin1Char('-'));
            }
            EXPECT_TRUE(wrong.isEmpty()) << "frames with (+) or without (-) a cue against the source: "
                                         << wrong.join(QLatin1Char(' ')).toStdString();
            // Every cue the sections hold shows.
            for (int k = 0; k < kNumberedCues.size(); ++k) {
                const Shown &c = kNumberedCues.at(k);
                // The overlap is the earlier end minus the later start: for the cue of 2.4 s to
                // 3.0 s and the section of 2.7 s to 4.3 s it is 3.0 - 2.7 = 0.3 s. It is negative
                // when the two lie apart. More than 0.1 s is asked for, so that a sliver lost in
                // the edge tolerance is not demanded.
                const bool held = sections.isEmpty()
                    || std::any_of(sections.cbegin(), sections.cend(), [&](const QPair<double, double> &s) {
                                      return std::min(c.end, s.first + s.second) - std::max(c.start, s.first) > 0.1;
                                  });
                EXPECT_EQ(cuesSeen.contains(k), held) << "cue " << k + 1;
            }
        }
    }
}

namespace {

// A DVD folder with one 3 s NTSC title whose subpicture track shows a white box from 1 s to 2 s.
QString boxedSubpictureDvdFolder()
{
    // The cached result is a folder here: dvdauthor fills it, while the helper files lie beside it
    // under the same name with endings added.
    return QString::fromStdString(TestMedia::cached("burn-subtitled-dvd", [](const std::string &tmp) {
        const QString base = QString::fromStdString(tmp) + QStringLiteral(".base.mpg");
        const QString muxed = QString::fromStdString(tmp) + QStringLiteral(".mpg");
        const QString image = QString::fromStdString(tmp) + QStringLiteral(".png");
        const QString script = QString::fromStdString(tmp) + QStringLiteral(".xml");
        QImage box(96, 32, QImage::Format_ARGB32);
        // White to the border, unlike the box of the numbered clips. At 300, 400 it covers columns
        // 300 to 395 and rows 400 to 431 of the 720 x 480 title.
        box.fill(Qt::white);
        bool made
            = TestMedia::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=30000/1001:duration=3", "-f", "lavfi",
                                 "-i", "sine=sample_rate=48000:duration=3", "-target", "ntsc-dvd", "-shortest"},
                                base.toStdString())
            && box.save(image, "PNG")
            && writeFile(script,
                         "<subpictures><stream>\n<spu start=\"00:00:01.00\" end=\"00:00:02.00\" image=\""
                             + QFile::encodeName(image)
                             + "\" xoffset=\"300\" yoffset=\"400\"/>\n</stream></subpictures>\n");
        if (made) {
            QProcess spumux;
            spumux.setStandardInputFile(base);
            spumux.setStandardOutputFile(muxed);
            spumux.start(QStringLiteral("spumux"), {QStringLiteral("-m"), QStringLiteral("dvd"), script});
            made = spumux.waitForFinished(60000) && spumux.exitStatus() == QProcess::NormalExit
                && spumux.exitCode() == 0;
        }
        ::setenv("VIDEO_FORMAT", "NTSC", 1); // dvdauthor's table of contents needs it
        // Two runs in this order: the first writes the title with one chapter at 0, the second
        // adds the table of contents for the folder. The variable set above stays in the
        // environment for the child processes.
        made = made && TestMedia::run({"dvdauthor", "-o", tmp, "-t", "-c", "0", muxed.toStdString()}) == 0
            && TestMedia::run({"dvdauthor", "-o", tmp, "-T"}) == 0;
        for (const QString &file : {base, muxed, image, script})
            QFile::remove(file);
        return made;
    }));
}

// Whether the white box of boxedSubpictureDvdFolder's subpicture is drawn on the picture of a file at
// `at` seconds (the picture seen at the title's size).
bool boxShownAt(const QString &file, double at)
{
    // The crop takes 80 x 24 pixels at 308, 404, which lies inside the box with 8 columns and 4
    // rows to spare on each side. Scaling blur at the border therefore does not matter.
    QByteArray box;
    if (!runFFmpeg({QStringLiteral("-ss"), QString::number(at), QStringLiteral("-i"), file, QStringLiteral("-frames:v"),
                    QStringLiteral("1"), QStringLiteral("-vf"), QStringLiteral("scale=720:480,crop=80:24:308:404"),
                    QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("gray"), QStringLiteral("pipe:1")},
                   &box)
        || box.isEmpty())
        return false;
    // More than nine tenths must be nearly white: of 80 * 24 = 1920 pixels, at least 1729. Bright
    // spots of the test pattern alone do not reach that.
    const auto white = std::count_if(box.cbegin(), box.cend(), [](char c) { return quint8(c) > 200; });
    return white > box.size() * 9 / 10;
}

} // namespace

// A disc title's chosen subtitle is burnt in as a file's is, whole or trimmed: the box shows on the
// pictures of its second, and on no other.
TEST_F(SubtitleBurn, DiscTitleHasItsSubtitleBurntIn)
{
    const QString folder = boxedSubpictureDvdFolder();
    ASSERT_FALSE(folder.isEmpty());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const bool trimmed : {false, true}) {
        SCOPED_TRACE(trimmed ? "trimmed" : "whole");
        auto item = itemWithFormat(folder, kMkvFormat);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->programInfo());
        // The index 0 chosen below must name an existing track; stopping here also tells a folder
        // read without its subtitle from one converted without it.
        ASSERT_FALSE(item->programInfo()->subPicStreamInfos.isEmpty());
        // Keeps 0.5 s to 2.5 s of the title, so the box lies fully inside and both of its edges
        // can be checked.
        if (trimmed)
            item->addTrimSection(TrimSection::create(0.5, 2.0));
        chooseEmbedded(*item, 0);
        const QString output = out.filePath(trimmed ? QStringLiteral("trimmed.mkv") : QStringLiteral("whole.mkv"));
        TaskSpy spy;
        IM_ConvertTaskPtr task;
        ASSERT_NO_FATAL_FAILURE(convertWell(item, output, spy, &task));
        // The conversion must finish without a remark. Compared as a standard string so that a
        // failure prints the text.
        EXPECT_EQ(task->resultNote().toStdString(), std::string());
        // The box shows from 1 s to 2 s of the title; the trimmed output starts 0.5 s in.
        const double lead = trimmed ? 0.5 : 0.0;
        // The four moments lie 0.2 s to 0.3 s from the edges of the box, on both sides of each, so
        // a shift larger than that is noticed. In the trimmed output they fall at 0.2, 0.7, 1.3
        // and 1.8 s, within its 2 s.
        EXPECT_FALSE(boxShownAt(output, 0.7 - lead));
        EXPECT_TRUE(boxShownAt(output, 1.2 - lead));
        EXPECT_TRUE(boxShownAt(output, 1.8 - lead));
        EXPECT_FALSE(boxShownAt(output, 2.3 - lead));
    }
}
