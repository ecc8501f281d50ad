// Shows a few rows of the conversion list in several states in one window and saves a picture of it,
// so that the look can be checked by eye: convert_rows_gallery <output.png> [light] (the dark theme
// unless "light"). Run by hand (offscreen or under Xvfb); not a test.

#include "EncFormatMgr.h"
#include "IM_MediaItem.h"
#include "MGPullDownButton.h"
#include "MediaItemView.h"
#include "MediaItemViewCtr.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// A landscape standing in for a video frame.
QString writeFrame(const QTemporaryDir &dir, const QString &name, const QColor &sky, const QColor &ground)
{
    QImage frame(320, 180, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient gradient(0, 0, 0, 180);
    // The stops at 0.6 and 0.61 lie so close that sky turns to ground within about two pixels,
    // near row 108 of 180, which draws a horizon.
    gradient.setColorAt(0, sky.lighter(130));
    gradient.setColorAt(0.6, sky);
    gradient.setColorAt(0.61, ground);
    gradient.setColorAt(1, ground.darker(150));
    p.fillRect(frame.rect(), gradient);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(240, 50), 22, 22);
    // Painting has to end before the image is saved.
    p.end();
    const QString path = dir.filePath(name);
    frame.save(path);
    return path;
}

// Builds an item from stated values alone, without probing the file. An audio item gets no video
// flag and a size of 0 by 0.
IM_MediaItemPtr makeItem(const QString &path, const QString &title, double seconds, bool video)
{
    MediaInfo info;
    info.setSourcePath(path);
    info.mediaLength = seconds;
    info.videoIndicator = video ? 1 : 0;
    info.width = info.copyWidth = video ? 1920 : 0;
    info.height = info.copyHeight = video ? 1080 : 0;
    info.overallBitrate = 4'000'000;
    auto item = IM_MediaItem::create(info);
    const int formatId = video ? 47 : 69;
    // Only a format found in the catalogue sets parameters, format id and the output name with its
    // extension; without one the item keeps just its title.
    if (const auto format = EncFormatMgr::sharedManager()->formatItemForID(formatId)) {
        tagEncodeParamEx param {};
        format->getDefaultSettings(&param);
        item->setEncodeParam(&param);
        item->setFormatId(formatId);
        item->setDstName(title + format->formatExt());
    }
    item->setDstTitle(title);
    return item;
}

} // namespace

int main(int argc, char **argv)
{
    // Settings and caches of this run stay in a scratch home.
    QTemporaryDir home;
    // The environment is changed before QApplication exists, so that paths looked up from then on
    // lead into the scratch home.
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(var, QDir(home.path()).filePath(QString::fromLatin1(var)).toLocal8Bit());
    // A resource folder set by the caller wins over the built-in one.
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("convert-rows-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ThemeWindows::install();
    // The theme is chosen before the configurations are reloaded and before any colour is resolved
    // for the window.
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    // The catalogue is taken from the source tree, while custom formats go to a file in the
    // scratch home. It must be installed before the first makeItem, which looks its format up
    // here.
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(
        QStringLiteral(VANTIQA_SOURCE_CATALOGUE), QDir(home.path()).filePath(QStringLiteral("custom.plist"))));

    // Holds the frames and the source files, and has to last until the picture is taken.
    QTemporaryDir media;
    const QString beach = writeFrame(media, QStringLiteral("beach.png"), QColor(70, 140, 210), QColor(220, 200, 140));
    const QString hills = writeFrame(media, QStringLiteral("hills.png"), QColor(120, 170, 220), QColor(70, 140, 60));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Conversion rows"));
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ThemeColor::backgroundColor().resolvedThemeColor());
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QList<MediaItemViewCtrPtr> rows;
    // Adds one row: creates the source file, builds the item and its controller, and puts the view
    // into the layout. It returns controller and view so that the caller can set the row's state
    // afterwards.
    auto add = [&](const QString &file, const QString &title, double seconds, bool video, const QString &thumbnail) {
        // A source of a plausible size for its length.
        QFile source(media.filePath(file));
        // The file is only set to a length, with no content written: 754 seconds of video at
        // 500,000 bytes each give 377 MB, and 215 seconds of audio at 40,000 give 8.6 MB.
        if (source.open(QIODevice::WriteOnly))
            source.resize(qint64(seconds * (video ? 500'000 : 40'000)));
        source.close();
        auto row = MediaItemViewCtr::create(makeItem(media.filePath(file), title, seconds, video));
        // The list keeps the controllers for the whole run, and its size later gives the window's
        // height.
        rows << row;
        auto *view = new MediaItemView(row, &window);
        layout->addWidget(view);
        // The track pop-ups are not part of the row: their pull-downs show what those would show.
        view->audioButton()->setTitle(QStringLiteral("1: English - AAC 2ch"));
        view->subtitleButton()->setTitle(video ? QStringLiteral("No Subtitle") : QString());
        if (!thumbnail.isEmpty())
            row->setThunmbnailPath(thumbnail);
        return std::pair {row, view};
    };

    auto [ready, readyView]
        = add(QStringLiteral("Holiday at the beach.mov"), QStringLiteral("Holiday at the beach"), 754, true, beach);
    readyView->setSelected(true);
    auto [converting, convertingView] = add(QStringLiteral("Hills.mkv"), QStringLiteral("Hills"), 95, true, hills);
    // The status is set before the progress, so the figures arrive at a row that is already in
    // that state.
    converting->setConverterStatus(4);
    converting->updateConvertProgress(42, 78);
    converting->setSmartConvertHidden(false);
    converting->setIsSmartCovert(true);
    auto [paused, pausedView] = add(QStringLiteral("Interview.mp4"), QStringLiteral("Interview"), 1800, true, {});
    paused->setConverterStatus(16);
    paused->updateConvertProgress(63, 600);
    // The status is given again after the progress update, so the row ends in this state whatever
    // the update did to it.
    paused->setConverterStatus(16);
    auto [done, doneView] = add(QStringLiteral("Song.flac"), QStringLiteral("Song"), 215, false, {});
    done->setConverterStatus(32);
    auto [failed, failedView] = add(QStringLiteral("Broken.avi"), QStringLiteral("Broken"), 42, true, beach);
    failed->setConverterStatus(8);
    auto [first, firstView] = add(QStringLiteral("Clip 1.mp4"), QStringLiteral("Clip 1"), 300, true, hills);
    auto [last, lastView] = add(QStringLiteral("Clip 2.mp4"), QStringLiteral("Clip 2"), 300, true, beach);
    // Two neighbouring rows marked as merged, with different item types, show how such a pair
    // looks together.
    first->setMergerAll(true);
    first->setMediaItemType(0);
    last->setMergerAll(true);
    last->setMediaItemType(2);

    // The layout has no margins or spacing, so seven rows fill exactly seven row heights.
    window.resize(960, MediaItemView::kRowHeight * int(rows.size()));
    window.show();
    // The timer fires inside the event loop, half a second in, which leaves time for layout and
    // painting before the grab. The captured references stay valid because main is still in
    // exec().
    QTimer::singleShot(500, &app, [&] {
        window.grab().save(out);
        app.quit();
    });
    // The result is kept so that the shared manager can be taken out after the loop and before
    // main's objects are destroyed.
    const int rc = app.exec();
    EncFormatMgr::installSharedManagerForTesting(nullptr);
    return rc;
}
