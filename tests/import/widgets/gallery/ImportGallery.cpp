// Shows the media-information window of a made-up item (one video, two audio and one subtitle
// stream) beside the VR mode chooser in the player's style and in the editor's, the media browser
// below them, and saves a picture
// of them, so that the look can be checked by eye: import_gallery <output.png> [light] (the dark theme
// unless "light"). Runs on any Qt platform, offscreen included; everything it writes goes to a
// temporary home. Not a test.

#include "IM_MediaItem.h"
#include "MediaBrowserView.h"
#include "MediaInfomationWinCtrl.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "VideoModeSettingViewController.h"
#include "VideoModeSettingWndCtrl.h"

#include "TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

ZQStreamInfo stream(ZQStreamInfo::Kind kind, const char *fourCC, std::int64_t bitRate)
{
    ZQStreamInfo s;
    s.kind = kind;
    s.fourCC = std::uint32_t(fourCC[0]) | std::uint32_t(fourCC[1]) << 8 | std::uint32_t(fourCC[2]) << 16
        | std::uint32_t(fourCC[3]) << 24;
    s.bitRate = bitRate;
    return s;
}

IM_MediaItemPtr makeItem(const QString &path)
{
    ZQProgramInfo program;
    program.mediaLength = 5423.4;
    program.bitrate = 8'600'000;
    ZQStreamInfo video = stream(ZQStreamInfo::Kind::Video, "H264", 8'000'000);
    video.videoSrcInfo.width = 1920;
    video.videoSrcInfo.height = 1080;
    video.videoSrcInfo.frameRate = 23.976;
    ZQStreamInfo english = stream(ZQStreamInfo::Kind::Audio, "AAC ", 192'000);
    english.audioInfo = {48000, 2, 0, QStringLiteral("stereo")};
    ZQStreamInfo surround = stream(ZQStreamInfo::Kind::Audio, "AC3 ", 448'000);
    surround.audioInfo = {48000, 6, 0, QStringLiteral("5.1")};
    ZQStreamInfo subtitle = stream(ZQStreamInfo::Kind::Subtitle, "SRT ", 0);
    subtitle.languageDesc = QStringLiteral("eng");
    program.videoStreamInfos << video;
    program.audioStreamInfos << english << surround;
    program.subPicStreamInfos << subtitle;
    auto item = IM_MediaItem::create(program, nullptr);
    item->setMediaPath(path);
    return item;
}

} // namespace

int main(int argc, char **argv)
{
    TempHome::enter();
    const QString homePath = QString::fromStdString(TempHome::path());
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("import-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ThemeWindows::install();
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    const QString source = QDir(homePath).filePath(QStringLiteral("Summer trip.mkv"));
    QFile file(source);
    if (file.open(QIODevice::WriteOnly))
        file.resize(5'830'000'000);
    file.close();

    // The browser over a music folder of a few (empty) files, the second one chosen.
    const QString music = QDir(homePath).filePath(QStringLiteral("Music"));
    QDir().mkpath(music + QStringLiteral("/Live"));
    for (const char *name : {"Blue in green.flac", "So what.mp3", "Live/Freddie Freeloader.m4a", "notes.txt"}) {
        QFile song(music + QLatin1Char('/') + QString::fromUtf8(name));
        if (song.open(QIODevice::WriteOnly))
            song.write("x");
    }
    MediaBrowserView browser(
        {{MediaBrowserFolders::Page::Videos, QStringLiteral("Videos"), homePath + QStringLiteral("/none"), {}},
         {MediaBrowserFolders::Page::Music, QStringLiteral("Music"), music,
          MediaBrowserFolders::splitExtensions(MediaBrowserFolders::audioExtensions())}});
    browser.setDisplayPage(1);

    MediaInfomationWinCtrl info;
    VideoModeSettingWndCtrl player(VideoModeSettingViewController::Player);
    player.setVideoMode(3);
    player.setProjection(1);
    VideoModeSettingWndCtrl editor(VideoModeSettingViewController::Editor);
    editor.setVideoMode(1);

    QTimer::singleShot(0, &app, [&] {
        // The chooser windows are not modal here: shown, painted and grabbed.
        player.show();
        editor.show();
        browser.show();
        QTimer::singleShot(200, &app, [&] { browser.fileList()->setCurrentRow(1); });
        QTimer::singleShot(400, &app, [&] {
            const QImage a = info.grab().toImage();
            const QImage b = player.grab().toImage();
            const QImage c = editor.grab().toImage();
            const QImage d = browser.grab().toImage();
            const int gap = 16;
            const int top = std::max(a.height(), b.height() + c.height() + gap) + 2 * gap;
            QImage sheet(std::max(a.width() + b.width() + 3 * gap, d.width() + 2 * gap), top + d.height() + gap,
                         QImage::Format_RGB32);
            sheet.fill(light ? QColor(200, 200, 200) : QColor(30, 30, 30));
            QPainter p(&sheet);
            p.drawImage(gap, gap, a);
            p.drawImage(a.width() + 2 * gap, gap, b);
            p.drawImage(a.width() + 2 * gap, b.height() + 2 * gap, c);
            p.drawImage(gap, top, d);
            p.end();
            sheet.save(out);
            info.done(0);
        });
    });
    info.runModalWithMediaItem(makeItem(source), QRect());
    TempHome::leave();
    return 0;
}
