// The media-information window on the offscreen platform: what it shows and copies for a generated
// file, how it is placed, and that each showing starts afresh.

#include "MediaInfomationWinCtrl.h"

#include "../../convert/widgets/DialogTestSupport.h"
#include "AudioStreamInfoViewCtrl.h"
#include "ImportWidgetsTestMedia.h"
#include "MGHoverButton.h"
#include "MediaInfomationView.h"
#include "SubtitleStreamInfoViewCtrl.h"
#include "VideoStreamInfoViewCtrl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using DialogTestSupport::whenModal;

namespace {

// The order is video, then audio, then subtitle, whatever the layout on screen. The tests compare
// the whole list, so a missing, surplus or leftover panel shows up as a mismatch, and an empty
// list means that no panel is left.
QStringList titles(const MediaInfomationWinCtrl &w)
{
    QStringList list;
    for (const StreamInfoViewCtrl *p : w.videoPanels())
        list << p->title();
    for (const StreamInfoViewCtrl *p : w.audioPanels())
        list << p->title();
    for (const StreamInfoViewCtrl *p : w.subtitlePanels())
        list << p->title();
    return list;
}

// Checks copied lines against expected ones; an expected line that starts with '^' is a pattern.
void expectLines(const QStringList &actual, const QStringList &expected)
{
    // The failed assertion leaves this helper before the loop, which would otherwise index a
    // shorter actual list out of range. It does not stop the calling test.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(u'|').toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The match is a search, so '^' ties down the start and the pattern needs its own '$' for
        // the end. "^Bit Rate: \\d+ KB/s$" takes "Bit Rate: 128 KB/s" but not "Bit Rate: 128 KB/s
        // extra".
        if (expected[i].startsWith(u'^'))
            EXPECT_TRUE(QRegularExpression(expected[i]).match(actual[i]).hasMatch()) << actual[i].toStdString();
        else
            EXPECT_EQ(actual[i], expected[i]);
    }
}

// Only the kind is set; the rest keeps its defaults, which is enough for tests that look at titles
// and heights.
ZQStreamInfo stream(ZQStreamInfo::Kind kind)
{
    ZQStreamInfo s;
    s.kind = kind;
    return s;
}

} // namespace

TEST(MediaInformationWindow, ShowsAndCopiesTheStreamsOfAFileWithOneVideoAndTwoAudioTracks)
{
    const IM_MediaItemPtr item = ImportWidgetsTestMedia::probedItem(ImportWidgetsTestMedia::oneVideoTwoAudio());
    ASSERT_TRUE(item);
    MediaInfomationWinCtrl window;
    // Set at the end of the callback and tested after the run, so that a callback that never ran
    // cannot pass unnoticed.
    bool checked = false;
    // Has to be set up before the run below, which returns only when the window is closed; the
    // last click in here does that.
    whenModal<MediaInfomationWinCtrl>([&](MediaInfomationWinCtrl &w) {
        EXPECT_EQ(w.windowTitle(), u"Information"_s);
        EXPECT_EQ(titles(w), (QStringList {u"Video Stream#1"_s, u"Audio Stream#1"_s, u"Audio Stream#2"_s}));
        // One video panel of 220 and two audio panels of 180 each make 580.
        EXPECT_EQ(w.infoView()->height(), w.baseView()->height() + 580);
        // Panels follow each other without gaps below the general block.
        EXPECT_EQ(w.videoPanels()[0]->y(), w.baseView()->height());
        EXPECT_EQ(w.audioPanels()[0]->y(), w.baseView()->height() + 220);
        // The second audio panel starts after the video panel and the first audio panel: 220 + 180
        // = 400.
        EXPECT_EQ(w.audioPanels()[1]->y(), w.baseView()->height() + 400);

        // Foreign text goes in first, so that the text read back must come from the click and not
        // from an earlier copy.
        QGuiApplication::clipboard()->setText(u"something else"_s);
        QTest::mouseClick(w.copyButton(), Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        // Blank lines are looked for in the raw text, because the split below skips empty parts
        // and would hide them.
        EXPECT_FALSE(copied.contains(u"\n\n"_s));
        EXPECT_TRUE(copied.endsWith(u'\n'));
        // There are 24 lines: 8 general ones, 6 for the video stream and 5 for each of the two
        // audio streams. Bit rates and size are patterns since they depend on how the file was
        // encoded; the aspect ratio is exact, 320 / 240 = 1.33.
        expectLines(copied.split(u'\n', Qt::SkipEmptyParts),
                    {u"Name: one_video_two_audio"_s,
                     u"Format: mp4"_s,
                     u"Duration: 00:00:01"_s,
                     u"^Bit Rate: \\d+ KB/s$"_s,
                     u"^Size: \\d+\\.\\d KB$"_s,
                     u"Video Stream: 1"_s,
                     u"Audio Stream: 2"_s,
                     u"Subtitle Stream: 0"_s,
                     u"Video Stream#1"_s,
                     u"Encoder: H264"_s,
                     u"^Bit Rate: \\d+ KB/s$"_s,
                     u"Resolution: 320 X 240"_s,
                     u"Aspect Ratio: 1.33 : 1"_s,
                     u"Frame Rate: 25 fps"_s,
                     u"Audio Stream#1"_s,
                     u"Encoder: AAC"_s,
                     u"^Bit Rate: \\d+ KB/s$"_s,
                     u"Channel: 2"_s,
                     u"Sample Rate: 44100"_s,
                     u"Audio Stream#2"_s,
                     u"Encoder: AAC"_s,
                     u"^Bit Rate: \\d+ KB/s$"_s,
                     u"Channel: 1"_s,
                     u"Sample Rate: 22050"_s});
        DialogTestSupport::expectAccessibleControls(w);
        checked = true;
        QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(window.runModalWithMediaItem(item, QRect()), 0);
    EXPECT_TRUE(checked);
    // Closing removes the panels and lets the item go.
    EXPECT_TRUE(titles(window).isEmpty());
    // The one reference left is the test's own, so the window holds none after closing.
    EXPECT_EQ(item.use_count(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(MediaInformationWindow, EachOpeningShowsOnlyItsItemsStreamsCentredOnTheGivenFrame)
{
    ZQProgramInfo first;
    first.videoStreamInfos << stream(ZQStreamInfo::Kind::Video);
    first.audioStreamInfos << stream(ZQStreamInfo::Kind::Audio);
    first.subPicStreamInfos << stream(ZQStreamInfo::Kind::Subtitle) << stream(ZQStreamInfo::Kind::Subtitle);
    ZQProgramInfo second;
    second.audioStreamInfos << stream(ZQStreamInfo::Kind::Audio);

    struct Opening
    {
        ZQProgramInfo program;
        QRect parent;
        QStringList titles;
        // Height that the panels add below the general block. The first opening adds 220 for
        // video, 180 for audio and 300 for two subtitle panels, 700 in all.
        int extraHeight;
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const Opening openings[] = {
        {first,
         QRect(101, 50, 1001, 700),
         {u"Video Stream#1"_s, u"Audio Stream#1"_s, u"Subtitle Stream#1"_s, u"Subtitle Stream#2"_s},
         220 + 180 + 300},
        {second, QRect(), {u"Audio Stream#1"_s}, 180},
    };
    // One window serves both openings. The second item has fewer streams than the first, so a
    // panel kept from the first would spoil both the titles and the height.
    MediaInfomationWinCtrl window;
    for (const Opening &o : openings) {
        const IM_MediaItemPtr item = IM_MediaItem::create(o.program, nullptr);
        item->setMediaPath(u"/nowhere/clip.avi"_s);
        whenModal<MediaInfomationWinCtrl>([&](MediaInfomationWinCtrl &w) {
            EXPECT_EQ(titles(w), o.titles);
            EXPECT_EQ(w.infoView()->height(), w.baseView()->height() + o.extraHeight);
            // An empty frame stands for the available area of the primary screen.
            const QRect host = o.parent.isEmpty() ? screen : o.parent;
            const QPoint centre = w.frameGeometry().center();
            // One pixel of play allows for integer rounding: the frame that starts at y 50 with
            // height 700 has its middle at 399.5, and QRect gives 399.
            EXPECT_LE(std::abs(centre.x() - host.center().x()), 1);
            EXPECT_LE(std::abs(centre.y() - host.center().y()), 1);
            w.reject(); // the close box
        });
        EXPECT_EQ(window.runModalWithMediaItem(item, o.parent), 0);
        EXPECT_EQ(item.use_count(), 1);
    }
}
