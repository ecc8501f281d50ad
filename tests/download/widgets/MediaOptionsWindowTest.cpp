// The media options window over a fake engine: the analysis fills the choice, the result is cached,
// a failed analysis closes the window with -1 and a late result after closing is ignored.

#include "FakeMediaDownloadTaskDispatcher.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MediaOptionsWndCtrl.h"
#include "VideoInfosCache.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the result that the tests feed in: ten minutes of video in four qualities, lowest first,
// with sizes of 1000 bytes per line, so 1080 lines give 1,080,000 bytes. The order matters to the
// test that changes the size at index 3.
ZQMediaSniffingResult analysed()
{
    ZQMediaSniffingResult result;
    result.mediaTitle = u"Page Title"_s;
    result.duration = 600;
    for (int quality : {144, 360, 720, 1080}) {
        ZQCandidateMedia media;
        media.mediaQuality = quint32(quality);
        media.fileSize = quality * 1000;
        media.mediaFormat = ZQMediaSniffingResult::fourCCForExtension(u"mp4"_s);
        result.candidateMedias.append(media);
    }
    result.candidateSubtitles = {u"fr"_s};
    return result;
}

// Plays the engine's part when an analysis ends. The result and the status are set before the
// observers are called, because an observer reads them from the task during the call.
void complete(ZQMediaDownloadTask &task, const ZQMediaSniffingResult &result)
{
    task.setSniffingResult(result);
    task.setDownloadStatus(4);
    task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidCompleted(task); });
}

} // namespace

TEST(MediaOptionsWindow, TheAnalysisFillsTheChoiceAndIsCached)
{
    // The engine is declared before the windows that hold a pointer to it, so it is destroyed
    // after them.
    FakeMediaDownloadTaskDispatcher engine;
    const QString url = u"https://www.youtube.com/watch?v=xyz"_s;
    MediaOptionsWndCtrl window(&engine);
    window.startAnalysis(url, QString());
    ASSERT_EQ(engine.sniffers.size(), 1);
    // Until the analysis brings a title, the address takes its place.
    EXPECT_EQ(window.titleText(), url);
    EXPECT_FALSE(window.downloadButton()->isEnabled());

    complete(*engine.sniffers[0], analysed());
    EXPECT_TRUE(window.downloadButton()->isEnabled());
    EXPECT_EQ(window.titleText(), u"Page Title"_s);
    ASSERT_EQ(window.videoTable()->rowCount(), 3); // 144 lines is left out
    EXPECT_EQ(window.videoTable()->item(0, 2)->text(), u"1080P"_s);
    EXPECT_EQ(window.videoTable()->item(0, 1)->text(), u"MP4"_s);
    // The largest file size in the result is 1,080,000 bytes, so this figure cannot be taken from
    // there; it is worked out from the duration of 600 seconds.
    EXPECT_EQ(window.audioTable()->item(0, 3)->text(), u"23.4MB"_s);
    // The rows run from the highest quality down: 1080, 720, 360. Row 1 is chosen without any
    // click.
    EXPECT_EQ(window.chosenVideoRow(), 1); // 720
    EXPECT_EQ(window.getVideoResolution(), 720);
    EXPECT_EQ(window.getSubtitleCode(), u"fr"_s);
    // Both tables share one choice, so picking an audio row clears the video row, and the
    // resolution becomes -1.
    window.chooseRow(true, 0); // MP3
    EXPECT_EQ(window.chosenVideoRow(), -1);
    EXPECT_EQ(window.getVideoResolution(), -1);
    EXPECT_EQ(window.getVideoFormat(), u"mp3"_s);
    EXPECT_TRUE(VideoInfosCache::read(url));

    // A second window reads the cache yet still asks the engine.
    MediaOptionsWndCtrl again(&engine);
    again.startAnalysis(url, QString());
    EXPECT_EQ(engine.sniffers.size(), 2);
}

TEST(MediaOptionsWindow, FailureAnswersMinusOneAndLateResultsAreIgnored)
{
    FakeMediaDownloadTaskDispatcher engine;
    MediaOptionsWndCtrl failing(&engine);
    // Each analysis uses an address of its own. The cache is shared between windows, and a result
    // stored by another test would fill the tables here before the engine answers.
    failing.startAnalysis(u"https://www.youtube.com/watch?v=bad"_s, QString());
    engine.fakeFailed(*engine.sniffers[0], true);
    EXPECT_EQ(failing.result(), QDialog::Rejected);
    // The window has to take itself off the task when it closes, or the task would go on calling a
    // window that may be gone.
    EXPECT_FALSE(engine.sniffers[0]->hasObserver(&failing));

    MediaOptionsWndCtrl closed(&engine);
    closed.startAnalysis(u"https://www.youtube.com/watch?v=late"_s, QString());
    closed.closeWindowWithCode(0);
    EXPECT_FALSE(engine.sniffers[1]->hasObserver(&closed));
    // The engine keeps its tasks in the order of the requests, so index 1 is the one of the second
    // window.
    complete(*engine.sniffers[1], analysed()); // nobody listens any more
    EXPECT_EQ(closed.videoTable()->rowCount(), 0);
}

// At the window's own size every text of both tables shows whole, the sizes above all ("1.2 GB", the
// audio's size of a long video), and no column runs past the table's visible part.
TEST(MediaOptionsWindow, EveryColumnShowsItsTextsWholeAtTheWindowsSize)
{
    FakeMediaDownloadTaskDispatcher engine;
    MediaOptionsWndCtrl window(&engine);
    window.startAnalysis(u"https://www.youtube.com/watch?v=sizes"_s, QString());
    ZQMediaSniffingResult result = analysed();
    result.duration = 3 * 3600;
    // Index 3 is the entry of 1080 lines. The size reads "1.2 GB" because it is divided by a
    // thousand million; dividing by 1024 three times would give 1.1.
    result.candidateMedias[3].fileSize = 1'234'567'890; // 1080 lines
    complete(*engine.sniffers[0], result);
    window.show();
    // The widths are measured after the window is on screen, when the layout has given the tables
    // their final size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (QTableWidget *table : {window.videoTable(), window.audioTable()}) {
        SCOPED_TRACE(table->accessibleName().toStdString());
        // An item's text is inset on both sides by the style's focus margin plus one pixel, so
        // that much is needed beyond the text itself.
        const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
        // The viewport leaves out the frame and any scroll bar, so a column that ends within it is
        // fully visible.
        const int right = table->viewport()->width();
        for (int column = 0; column < table->columnCount(); ++column) {
            const int x = table->columnViewportPosition(column);
            const int width = table->columnWidth(column);
            EXPECT_LE(x + width, right) << "column " << column << " runs past the table";
            EXPECT_GE(width, table->horizontalHeader()->sectionSizeHint(column)) << "column " << column;
            for (int row = 0; row < table->rowCount(); ++row) {
                const QString text = table->item(row, column)->text();
                EXPECT_GE(width, table->fontMetrics().horizontalAdvance(text) + margins)
                    << "\"" << text.toStdString() << "\" is cut";
            }
        }
    }
    // Confirms that the long size text was really in the table while the widths were checked.
    EXPECT_EQ(window.videoTable()->item(0, 3)->text(), u"1.2 GB"_s);
}
