/*
 * Checks the text of the ffmpeg filter chains made from an item's edit records, then runs such
 * chains to see their effect in real pixels. The text tests use an item built from bare numbers,
 * with no file behind it, and compare whole chains, the order of steps, watermark geometry and the
 * converted sound and colour values. The pixel tests pull one frame of the quadrant clip through
 * the chain and measure the grey of chosen areas. The fixture shares a small effect catalogue,
 * since a filter is found there by its GUID.
 */
#include "EditFilterBuilder.h"
#include "IM_MediaItem.h"
#include "RotationEdits.h"
#include "TranscodeTestSupport.h"
#include "VideoEffectCatalogue.h"
#include "WideString.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace TranscodeTestSupport;

namespace {

const QString kSepiaGuid = QStringLiteral("{SEPIA}");
const QString kSepiaGraph = QStringLiteral("colorchannelmixer=rr=0.393:rg=0.769:rb=0.189");

// The effect catalogue is global, so it is replaced before each test by two known entries and
// reset afterwards. The tests can then rely on the sepia GUID being present and on others, such as
// {GONE}, being absent.
class EditFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VideoEffectCatalogue::setShared(QList<VideoEffectEntry> {
            {QStringLiteral("None"), {}, {}, {}}, {QStringLiteral("Sepia"), kSepiaGuid, {}, kSepiaGraph}});
    }
    void TearDown() override { VideoEffectCatalogue::setShared(std::nullopt); }
};

IM_MediaItemPtr plainItem(int width = 320, int height = 240)
{
    MediaInfo info;
    info.width = width;
    info.height = height;
    info.videoIndicator = 1;
    info.frameRate = 25;
    // A crop rectangle that covers the whole picture counts as no crop, which is why an item made
    // here yields an empty chain.
    info.cropRect = tagRECT {0, 0, width, height};
    return IM_MediaItem::create(info);
}

// The frame at 0.5 s of source through chain, as a picture.
QImage frameThrough(const QString &source, const QString &chain, const QString &folder)
{
    const QString out = folder + QStringLiteral("/frame.png");
    // The old frame is deleted first, so a run that writes nothing cannot hand back the picture of
    // an earlier case.
    QFile::remove(out);
    QStringList args {QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-i"), source};
    // An item without edits has an empty chain, and then the -vf option is left out altogether.
    if (!chain.isEmpty())
        args << QStringLiteral("-vf") << chain;
    args << QStringLiteral("-frames:v") << QStringLiteral("1") << out;
    if (!runFFmpeg(args))
        return {};
    return QImage(out);
}

// Mean grey level of a rectangle of a picture.
double meanGrey(const QImage &image, const QRect &area)
{
    double sum = 0;
    int count = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so the loops include
    // them: QRect(5, 5, 150, 110) covers columns 5 to 154 and rows 5 to 114. The area must lie
    // within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += qGray(image.pixel(x, y));
            ++count;
        }
    }
    // An empty area gives -1, which cannot be mistaken for a grey level from 0 to 255.
    return count ? sum / count : -1;
}

} // namespace

// What each record turns into, and that an untouched item needs no filter at all.
TEST_F(EditFilters, RecordsToFilterText)
{
    struct Case
    {
        const char *name;
        std::function<void(IM_MediaItem &)> edit;
        EditFilterOptions options;
        QString expected; // the whole chain
    };
    const EditFilterOptions automatic;
    EditFilterOptions vga;
    // The frame has the item's 4:3 shape at twice its size. Shown as 16:9 the picture is 640 wide
    // and 640·9/16 = 360 high, so padding adds 60 lines above and below.
    vga.outputSize = QSize(640, 480);
    EditFilterOptions preview;
    preview.preview = true;
    const QList<Case> cases {
        {"untouched", [](IM_MediaItem &) {}, automatic, QString()},
        {"preview keeps a colour step to change live", [](IM_MediaItem &) {}, preview,
         QStringLiteral("eq=brightness=0:contrast=1:saturation=1")},
        {"crop",
         [](IM_MediaItem &i) {
             // The rectangle holds edges, not sizes: 170 - 10 = 160 wide and 140 - 20 = 120 high.
             i.cropRect() = tagRECT {10, 20, 170, 140};
         },
         automatic, QStringLiteral("crop=w=160:h=120:x=10:y=20")},
        {"crop of odd size is made even",
         [](IM_MediaItem &i) {
             // The edges give 101x51, which is rounded down to 100x50 while the corner stays at
             // 1,1. Common 4:2:0 video needs even sides.
             i.cropRect() = tagRECT {1, 1, 102, 52};
         },
         automatic, QStringLiteral("crop=w=100:h=50:x=1:y=1")},
        {"crop beyond the picture is kept inside it",
         [](IM_MediaItem &i) {
             i.cropRect() = tagRECT {-8, 200, 400, 300};
         },
         automatic, QStringLiteral("crop=w=320:h=40:x=0:y=200")},
        {"quarter turn",
         [](IM_MediaItem &i) {
             // The first number counts clockwise quarter turns; a 1 in the second adds the
             // horizontal mirror.
             i.setRotation({1, 0, 1, {}});
         },
         automatic, QStringLiteral("transpose=clock")},
        {"half turn is both mirrors",
         [](IM_MediaItem &i) {
             i.setRotation({2, 0, 1, {}});
         },
         automatic, QStringLiteral("hflip,vflip")},
        {"three quarters and a mirror",
         [](IM_MediaItem &i) {
             // Three clockwise turns are written as one anticlockwise turn, and the mirror comes
             // after it. The order matters, because mirroring before a quarter turn gives a
             // different picture.
             i.setRotation({3, 1, 1, {}});
         },
         automatic, QStringLiteral("transpose=cclock,hflip")},
        {"brightness", [](IM_MediaItem &i) { i.effect().brightness = 50; }, automatic,
         QStringLiteral("eq=brightness=0.25:contrast=1:saturation=1")},
        {"contrast and saturation, clamped",
         [](IM_MediaItem &i) {
             // Contrast -40 becomes 1 - 0.4 = 0.6. Saturation 500 is held at 100, which gives 1 +
             // 1 = 2.
             i.effect().contrast = -40;
             i.effect().saturation = 500;
         },
         automatic, QStringLiteral("eq=brightness=0:contrast=0.6:saturation=2")},
        {"repeat odd field", [](IM_MediaItem &i) { i.effect().deinterlace = 1; }, automatic,
         QStringLiteral("field=type=top,setsar=sar/2,scale=w=iw:h=240:flags=neighbor")},
        {"even interpolate", [](IM_MediaItem &i) { i.effect().deinterlace = 4; }, automatic,
         QStringLiteral("field=type=bottom,setsar=sar/2,scale=w=iw:h=240:flags=bicubic")},
        {"unknown deinterlace style", [](IM_MediaItem &i) { i.effect().deinterlace = 9; }, automatic, QString()},
        {"catalogue filter", [](IM_MediaItem &i) { StringToWChar(kSepiaGuid, i.effect().filterGuid); }, automatic,
         kSepiaGraph},
        {"filter missing from the catalogue",
         [](IM_MediaItem &i) { StringToWChar(QStringLiteral("{GONE}"), i.effect().filterGuid); }, automatic, QString()},
        {"original resolution to a bigger frame", [](IM_MediaItem &i) { i.setImageResizeModel(1); }, vga,
         QStringLiteral("scale=640:480:force_original_aspect_ratio=decrease:force_divisible_by=2,"
                        "pad=640:480:(ow-iw)/2:(oh-ih)/2,setsar=1")},
        {"full screen stretches", [](IM_MediaItem &i) { i.setImageResizeModel(0); }, vga,
         QStringLiteral("scale=640:480,setsar=1")},
        {"16:9 inside a 4:3 frame", [](IM_MediaItem &i) { i.setImageResizeModel(2); }, vga,
         QStringLiteral("scale=640:360,pad=640:480:(ow-iw)/2:(oh-ih)/2,setsar=1")},
        {"pan and scan fills", [](IM_MediaItem &i) { i.setImageResizeModel(5); }, vga,
         QStringLiteral("scale=640:480:force_original_aspect_ratio=increase,crop=640:480,setsar=1")},
        {"text watermark",
         [](IM_MediaItem &i) {
             // The position is a fraction of the picture: 0.5·320 = 160 and 0.25·240 = 60. Opacity
             // 50 becomes the alpha byte 80 in hex, 128 of 255. With expansion=none the percent
             // sign stays literal. The colon needs two backslashes because both the graph parser
             // and the option parser take one away, while brackets mean something to the graph
             // parser only.
             i.setEnableWatermark(true);
             i.setUseImageWatermark(false);
             i.setWatermarkText(QStringLiteral("50% off: [now]"));
             i.watermarkEffect().position = tagFRECT {0.5f, 0.25f, 1.0f, 0.5f};
             i.setWatermarkOpacity(50);
         },
         automatic,
         QStringLiteral(
             "drawtext=expansion=none:text=50% off\\\\: \\[now\\]:fontsize=24:fontcolor=0xffffff80:x=160:y=60")},
        {"watermark switched off",
         [](IM_MediaItem &i) {
             // Text and position are set but the watermark is not enabled, so the switch alone
             // must keep it out of the chain.
             i.setWatermarkText(QStringLiteral("x"));
             i.watermarkEffect().position = tagFRECT {0, 0, 1, 1};
         },
         automatic, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = plainItem();
        c.edit(*item);
        // The whole chain is compared, so an extra step fails as well as a missing one.
        EXPECT_EQ(EditFilterBuilder::videoChain(*item, c.options).toStdString(), c.expected.toStdString());
    }
}

TEST_F(EditFilters, StepsComeInOneOrderAndPathsStayEscaped)
{
    auto item = plainItem();
    item->effect().deinterlace = 3;
    item->cropRect() = tagRECT {0, 0, 200, 160};
    tagRotationData turn {};
    RotationEdits::turnClockwise(turn);
    item->setRotation(turn);
    item->effect().contrast = 10;
    item->effect().enhance = 1;
    StringToWChar(kSepiaGuid, item->effect().filterGuid);
    // The chain is only built as text here, so neither this picture nor the subtitle file has to
    // exist. The name holds a quote, a colon, a comma, brackets and a semicolon, which all mean
    // something in a filter graph.
    const QString awkward = QStringLiteral("/tmp/it's: a, [mark];.png");
    setWatermarkPicture(*item, awkward, tagFRECT {0.1f, 0.1f, 0.3f, 0.2f}, 40);
    ASSERT_TRUE(item->setExternalSubtitlePath(QStringLiteral("/tmp/sub,1.srt")));
    item->setUseExternalSubtitle(true);
    EditFilterOptions options;
    options.outputSize = QSize(480, 640);
    // The overlay needs named links inside the graph; the prefix goes into those names, so chains
    // with different prefixes can share one graph.
    options.linkPrefix = QStringLiteral("p3");
    const QString chain = EditFilterBuilder::videoChain(*item, options);
    // Each entry carries enough text to match the intended step: scale=480 is the scaling to the
    // frame and not the watermark's scale=96:60, and setsar=1 is not the setsar=sar/2 that a
    // deinterlace step can write.
    const QStringList order {QStringLiteral("field="),    QStringLiteral("crop=w=200"), QStringLiteral("transpose="),
                             QStringLiteral("eq="),       QStringLiteral("normalize="), kSepiaGraph,
                             QStringLiteral("scale=480"), QStringLiteral("overlay="),   QStringLiteral("subtitles="),
                             QStringLiteral("setsar=1")};
    // Starting at -1 lets the first step sit at position 0. A step that is absent also gives -1,
    // which is not greater than the last position, so it fails too.
    qsizetype last = -1;
    for (const QString &step : order) {
        const qsizetype at = chain.indexOf(step);
        EXPECT_GT(at, last) << step.toStdString() << " in " << chain.toStdString();
        last = at;
    }
    EXPECT_EQ(chain.count(QStringLiteral("eq=")), 1);
    EXPECT_TRUE(chain.contains(QStringLiteral("movie=filename=") + EditFilterBuilder::filterGraphValue(awkward)));
    EXPECT_TRUE(chain.contains(QStringLiteral("[p3main]")));
    EXPECT_TRUE(chain.contains(QStringLiteral("colorchannelmixer=aa=0.4")));
    // The watermark is placed and sized on the picture, 480x600 between bars 20 high in the 480x640
    // frame: 20 % of 480 wide and 10 % of 600 high, at 10 % of each from the picture's corner.
    EXPECT_TRUE(chain.contains(QStringLiteral("scale=96:60"))) << chain.toStdString();
    EXPECT_TRUE(chain.contains(QStringLiteral("overlay=x=48:y=80"))) << chain.toStdString();

    // The preview without burn-in leaves the subtitle to the player.
    options.burnSubtitles = false;
    EXPECT_FALSE(EditFilterBuilder::videoChain(*item, options).contains(QStringLiteral("subtitles=")));
    // The automatic size depends on the item alone and not on the options: the 200x160 crop after
    // a quarter turn is 160x200.
    EXPECT_EQ(EditFilterBuilder::automaticOutputSize(*item), QSize(160, 200));
}

// A cropped and turned picture (320x240 cut to 200x120, a quarter turn: 120x200) is shown by the
// preview in the frame the row had before the edits, between bars, and converted to a frame of its
// own shape. The watermark lands on the same place of the picture, at the same size relative to it,
// whatever the frame.
TEST_F(EditFilters, TheWatermarkSitsOnThePictureWhateverTheFrame)
{
    auto item = plainItem();
    item->cropRect() = tagRECT {0, 0, 200, 120};
    tagRotationData turn {};
    RotationEdits::turnClockwise(turn);
    item->setRotation(turn);
    item->setEnableWatermark(true);
    item->setUseImageWatermark(false);
    item->setWatermarkText(QStringLiteral("mark"));
    item->watermarkEffect().text.fontSize = 20;
    item->watermarkEffect().position = tagFRECT {0.25f, 0.5f, 0.75f, 0.6f};
    // In the preview the 120x200 picture grows by 240/200 = 1.2 to 144x240, with (320 - 144)/2 =
    // 88 columns of bar on each side. In the tall 16:9 case 240·9/16 = 135 lines are made even as
    // 134, with (400 - 134)/2 = 133 lines above.
    const struct
    {
        const char *name;
        int resizeMode;
        QSize frame;
        QRect picture; // where the picture lies in the frame
    } cases[] = {
        {"the output, the picture's own frame", 1, QSize(120, 200), QRect(0, 0, 120, 200)},
        {"the preview, the frame from before the edits", 1, QSize(320, 240), QRect(88, 0, 144, 240)},
        {"twice the size", 1, QSize(240, 400), QRect(0, 0, 240, 400)},
        {"stretched over a wide frame", 0, QSize(320, 240), QRect(0, 0, 320, 240)},
        {"shown 16:9 in a tall frame", 2, QSize(240, 400), QRect(0, 133, 240, 134)},
    };
    const QRegularExpression drawn(QStringLiteral("fontsize=(\\d+):.*:x=(\\d+):y=(\\d+)"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        item->setImageResizeModel(c.resizeMode);
        EditFilterOptions options;
        options.outputSize = c.frame;
        const QString chain = EditFilterBuilder::videoChain(*item, options);
        const auto match = drawn.match(chain);
        ASSERT_TRUE(match.hasMatch()) << chain.toStdString();
        EXPECT_EQ(EditFilterBuilder::pictureArea(*item, c.frame), c.picture);
        // For the preview this expects x near 88 + 0.25·144 = 124 and y near 0.5·240 = 120. One
        // pixel of tolerance allows for rounding to whole pixels.
        EXPECT_NEAR(match.captured(2).toInt(), c.picture.x() + 0.25 * c.picture.width(), 1) << chain.toStdString();
        EXPECT_NEAR(match.captured(3).toInt(), c.picture.y() + 0.5 * c.picture.height(), 1) << chain.toStdString();
        // 20 pixels of the 200 lines of the picture at its own size: a tenth of its height.
        EXPECT_NEAR(match.captured(1).toInt(), 0.1 * c.picture.height(), 1) << chain.toStdString();
    }
}

TEST_F(EditFilters, SoundAndColourValues)
{
    auto item = plainItem();
    // An untouched volume needs no filter, so the chain is empty rather than volume=1.
    EXPECT_EQ(EditFilterBuilder::audioChain(*item), QString());
    item->effect().volume = 150;
    EXPECT_EQ(EditFilterBuilder::audioChain(*item), QStringLiteral("volume=1.5"));
    // A negative volume is held at 0, which is silence.
    item->effect().volume = -20;
    EXPECT_EQ(EditFilterBuilder::audioChain(*item), QStringLiteral("volume=0"));

    // A zeroed record means no change, yet eq's neutral values are 0 for brightness but 1 for
    // contrast and saturation, so the conversion cannot simply copy the numbers.
    tagEffectData neutral {};
    const EditColourValues identity = EditFilterBuilder::colourValues(neutral);
    EXPECT_EQ(identity.brightness, 0);
    EXPECT_EQ(identity.contrast, 1);
    EXPECT_EQ(identity.saturation, 1);
    tagEffectData extreme {};
    extreme.brightness = -100;
    extreme.contrast = 100;
    extreme.saturation = -1000;
    const EditColourValues v = EditFilterBuilder::colourValues(extreme);
    // Brightness is divided by 200, so -100 gives -0.5. Contrast 100 gives 1 + 1 = 2, and
    // saturation -1000 is first held at -100, which gives 0.
    EXPECT_DOUBLE_EQ(v.brightness, -0.5);
    EXPECT_DOUBLE_EQ(v.contrast, 2);
    EXPECT_DOUBLE_EQ(v.saturation, 0);
}

// The ffmpeg program run with the chain on the quadrant clip (white top-left quarter on black)
// shows each edit in the pixels.
TEST_F(EditFilters, ChainsShowInThePixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = quadrantClip();
    const QString mark = dir.filePath(QStringLiteral("it's: a, [mark];.png"));
    {
        QImage white(32, 32, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(white.save(mark));
    }
    const QString subtitle = dir.filePath(QStringLiteral("words, [1].srt"));
    {
        // The inner block closes the file before ffmpeg reads it, so the text is flushed to disk.
        // The line is shown from 0 to 5 s, which includes the frame taken at 0.5 s.
        QFile srt(subtitle);
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:05,000\nHELLO WORLD HELLO\n\n");
    }
    struct Case
    {
        const char *name;
        std::function<void(IM_MediaItem &)> edit;
        QSize size;
        // Expected white is above 230 and expected black below 30, not exactly 255 and 0, and the
        // sampled areas stay a few pixels inside the edges, where scaling and compression blur the
        // picture.
        std::function<void(const QImage &)> check;
    };
    const QList<Case> cases {
        {"crop keeps the white quarter",
         [](IM_MediaItem &i) {
             i.cropRect() = tagRECT {0, 0, 160, 120};
         },
         QSize(160, 120), [](const QImage &f) { EXPECT_GT(meanGrey(f, QRect(5, 5, 150, 110)), 230); }},
        {"a quarter turn moves the white quarter to the top right",
         [](IM_MediaItem &i) {
             tagRotationData r {};
             // The 160x120 white quarter becomes 120x160 and lies at columns 120 to 239 and rows 0
             // to 159 of the 240x320 frame.
             RotationEdits::turnClockwise(r);
             i.setRotation(r);
         },
         QSize(240, 320),
         [](const QImage &f) {
             EXPECT_GT(meanGrey(f, QRect(130, 10, 100, 140)), 230);
             EXPECT_LT(meanGrey(f, QRect(10, 10, 100, 140)), 30);
         }},
        {"a mirror moves it to the bottom left",
         [](IM_MediaItem &i) {
             tagRotationData r {};
             RotationEdits::flipVertical(r);
             i.setRotation(r);
         },
         QSize(320, 240), [](const QImage &f) { EXPECT_GT(meanGrey(f, QRect(10, 130, 140, 100)), 230); }},
        {"brightness lifts the black", [](IM_MediaItem &i) { i.effect().brightness = 80; }, QSize(320, 240),
         [](const QImage &f) { EXPECT_GT(meanGrey(f, QRect(170, 130, 140, 100)), 90); }},
        {"opaque watermark picture",
         [&](IM_MediaItem &i) {
             // The fractions give an 80x60 mark at 160,120 on the 320x240 picture. One area inside
             // it must be white, while one beyond its lower right corner and one below it must
             // stay black, so a mark that is too large is caught.
             setWatermarkPicture(i, mark, tagFRECT {0.5f, 0.5f, 0.75f, 0.75f}, 100);
         },
         QSize(320, 240),
         [](const QImage &f) {
             EXPECT_GT(meanGrey(f, QRect(165, 125, 70, 50)), 230);
             EXPECT_LT(meanGrey(f, QRect(250, 190, 60, 40)), 30);
             EXPECT_LT(meanGrey(f, QRect(165, 190 + 0, 70, 40)), 30);
         }},
        {"half-transparent watermark picture",
         [&](IM_MediaItem &i) {
             setWatermarkPicture(i, mark, tagFRECT {0.5f, 0.5f, 0.75f, 0.75f}, 50);
         },
         QSize(320, 240),
         [](const QImage &f) {
             // White at half opacity over black lands near 127, so a mark drawn opaque or not at
             // all falls outside the range.
             const double grey = meanGrey(f, QRect(165, 125, 70, 50));
             EXPECT_GT(grey, 100);
             EXPECT_LT(grey, 160);
         }},
        {"burnt-in subtitle",
         [&](IM_MediaItem &i) {
             ASSERT_TRUE(i.loadExternalSubtitle(subtitle));
             i.setUseExternalSubtitle(true);
         },
         QSize(320, 240),
         [](const QImage &f) {
             // Rows 160 to 239 are black in the clip, since its white quarter ends at row 119, so
             // bright pixels there come from the burnt-in words.
             int bright = 0;
             for (int y = 160; y < 240; ++y)
                 for (int x = 0; x < 320; ++x)
                     bright += qGray(f.pixel(x, y)) > 160 ? 1 : 0;
             EXPECT_GT(bright, 100);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemFor(source);
        ASSERT_TRUE(item);
        c.edit(*item);
        // The default options set no output size, so the frame keeps the size that the crop or
        // turn leaves.
        const QString chain = EditFilterBuilder::videoChain(*item, {});
        const QImage frame = frameThrough(source, chain, dir.path());
        ASSERT_FALSE(frame.isNull()) << chain.toStdString();
        EXPECT_EQ(frame.size(), c.size) << chain.toStdString();
        // The check reads fixed pixel positions, which lie inside the image only when it has the
        // expected size.
        if (frame.size() == c.size)
            c.check(frame);
    }
}

// A picture's or a subtitle file's name goes into the filter graph as one value: ffmpeg itself opens
// each awkward name through it (blanks at either end are dropped by its parsers unless escaped).
TEST_F(EditFilters, FfmpegOpensAwkwardNamesThroughTheGraph)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const QString &name : {QStringLiteral("mark.png "), QStringLiteral(" mark.png"),
                                QStringLiteral("mark\t.png\t"), QStringLiteral("it's: a, [mark];\\.png  ")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        // The format is given outright because a name ending in a blank or a tab has no extension
        // that Qt could recognise.
        ASSERT_TRUE(picture.save(path, "PNG"));
        // The movie source opens the file while the graph is set up, so a wrongly escaped name
        // makes ffmpeg end with an error status. One frame to the null output is enough, and no
        // file is written.
        const TestMedia::Captured run = runFFmpegCapturing(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("movie=filename=") + EditFilterBuilder::filterGraphValue(path), QStringLiteral("-frames:v"),
             QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        EXPECT_EQ(run.status, 0) << run.err;
    }
}
