// The built-in media browser on the offscreen platform, over generated files in the temporary home's
// XDG user folders: its pages list the media files, the preview shows the chosen one, and the chosen
// files reach the controller's delegate.

#include "MediaBrowserController.h"

#include "../../convert/widgets/DialogTestSupport.h"
#include "ImportWidgetsTestMedia.h"
#include "MGHoverButton.h"
#include "MediaBrowserControllerDelegate.h"
#include "MediaBrowserPlayerCoverView.h"
#include "MediaBrowserView.h"
#include "TempHome.h"
#include "UserDefaults.h"

#include "FakeUltraPlayer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

struct RecordingDelegate : MediaBrowserControllerDelegate
{
    QList<MediaAdderInfoList> received;
    bool fail = false;
    void importMediasFromMediaBrowers(const MediaAdderInfoList &medias) override
    {
        received << medias;
        if (fail)
            throw std::runtime_error("the page is busy");
    }
};

QStringList shownNames(const MediaBrowserView &view)
{
    QStringList names;
    for (int row = 0; row < view.fileList()->count(); ++row)
        names << view.fileList()->item(row)->text();
    return names;
}

class MediaBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = QString::fromStdString(TempHome::path());
        QFile dirs(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + u"/user-dirs.dirs"_s);
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_VIDEOS_DIR=\"$HOME/My Videos\"\nXDG_MUSIC_DIR=\"$HOME/My Music\"\n"
                   "XDG_PICTURES_DIR=\"$HOME/My Pictures\"\n");
        dirs.close();
        video = home + u"/My Videos/Holiday/beach.mp4"_s;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(video).path()));
        ASSERT_TRUE(QFile::copy(ImportWidgetsTestMedia::oneVideoTwoAudio(), video));
        write(home + u"/My Videos/alpha.MKV"_s);
        write(home + u"/My Videos/readme.txt"_s);
        write(home + u"/My Music/song.mp3"_s);
        write(home + u"/My Music/cover.jpg"_s);
        // No pictures folder at all.
    }
    static void write(const QString &path)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("not really media");
    }

    QString home;
    QString video;
};

} // namespace

TEST_F(MediaBrowser, ListsTheMediaOfEachUserFolderAndHandsTheChosenFilesOn)
{
    RecordingDelegate delegate;
    MediaBrowserController controller;
    controller.setDelegate(&delegate);
    MediaBrowserView &view = *controller.browserView();
    view.show();

    ASSERT_EQ(view.pageBar()->count(), 3);
    EXPECT_EQ(view.pageBar()->tabText(0), u"Videos"_s);
    // In the main window's 320-wide column the list has the width, not a sliver beside the preview.
    view.resize(320, 620);
    QApplication::processEvents();
    EXPECT_GE(view.fileList()->width(), 280);
    EXPECT_LE(view.preview()->geometry().right(), view.width());
    ASSERT_TRUE(waitFor([&] { return !view.isListing(); }));
    EXPECT_EQ(shownNames(view), (QStringList {u"alpha.MKV"_s, u"beach.mp4"_s}));
    EXPECT_FALSE(view.addButton()->isEnabled());

    // Two files chosen: both go on, in list order, with their titles.
    view.fileList()->item(1)->setSelected(true);
    view.fileList()->item(0)->setSelected(true);
    ASSERT_TRUE(view.addButton()->isEnabled());
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    ASSERT_EQ(delegate.received.size(), 1);
    EXPECT_EQ(delegate.received[0],
              (MediaAdderInfoList {{home + u"/My Videos/alpha.MKV"_s, u"alpha"_s}, {video, u"beach"_s}}));

    // A double-click adds that one file.
    QListWidget &list = *view.fileList();
    const QRect second = list.visualItemRect(list.item(1));
    ASSERT_TRUE(second.isValid());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(delegate.received.size(), 2);
    EXPECT_EQ(delegate.received[1], (MediaAdderInfoList {{video, u"beach"_s}}));

    controller.setDisplayPage(1);
    ASSERT_TRUE(waitFor([&] { return !view.isListing(); }));
    EXPECT_EQ(shownNames(view), (QStringList {u"song.mp3"_s}));

    // A missing folder says so and lists nothing.
    controller.setDisplayPage(2);
    ASSERT_TRUE(waitFor([&] { return !view.isListing(); }));
    EXPECT_TRUE(shownNames(view).isEmpty());
    EXPECT_TRUE(view.statusLabel()->text().startsWith(u"This folder does not exist."_s))
        << view.statusLabel()->text().toStdString();

    // New files show after a refresh.
    write(home + u"/My Pictures/x.png"_s);
    controller.setDisplayPage(2);
    controller.refresh();
    ASSERT_TRUE(waitFor([&] { return !view.isListing(); }));
    EXPECT_EQ(shownNames(view), (QStringList {u"x.png"_s}));
    // Pictures are shown, not added: the pages take videos and music, and the page says so.
    view.fileList()->item(0)->setSelected(true);
    EXPECT_FALSE(view.addButton()->isEnabled());
    EXPECT_TRUE(view.statusLabel()->text().startsWith(u"Pictures can be previewed here"_s))
        << view.statusLabel()->text().toStdString();
    view.addSelected();
    EXPECT_EQ(delegate.received.size(), 2);
    controller.setDisplayPage(0);
    ASSERT_TRUE(waitFor([&] { return !view.isListing(); }));
    view.fileList()->setCurrentRow(0); // "Add" takes presses once something is chosen
    DialogTestSupport::expectAccessibleControls(view);
    controller.setDelegate(nullptr);
}

// While it shows, the browser follows its folders: a file made later (a conversion's output, in a
// sub-folder too) shows without a refresh, a file removed goes, and what was chosen stays chosen.
TEST_F(MediaBrowser, FollowsItsFoldersWhileItShows)
{
    MediaBrowserController controller;
    MediaBrowserView &view = *controller.browserView();
    view.show();
    ASSERT_TRUE(waitFor([&] { return !view.isListing() && shownNames(view).size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return !view.watchedFolders().isEmpty(); }));
    view.fileList()->item(1)->setSelected(true); // beach.mp4

    write(home + u"/My Videos/Holiday/converted.mp4"_s);
    ASSERT_TRUE(waitFor([&] { return shownNames(view).contains(u"converted.mp4"_s); }));
    EXPECT_EQ(shownNames(view), (QStringList {u"alpha.MKV"_s, u"beach.mp4"_s, u"converted.mp4"_s}));
    EXPECT_EQ(view.selectedMedias(), (MediaAdderInfoList {{video, u"beach"_s}}));

    // A new sub-folder is followed as well.
    write(home + u"/My Videos/New/later.webm"_s);
    ASSERT_TRUE(waitFor([&] { return shownNames(view).contains(u"later.webm"_s); }));
    write(home + u"/My Videos/New/latest.mkv"_s);
    ASSERT_TRUE(waitFor([&] { return shownNames(view).contains(u"latest.mkv"_s); }));

    ASSERT_TRUE(QFile::remove(home + u"/My Videos/alpha.MKV"_s));
    ASSERT_TRUE(waitFor([&] { return !shownNames(view).contains(u"alpha.MKV"_s); }));
    EXPECT_EQ(view.selectedMedias(), (MediaAdderInfoList {{video, u"beach"_s}}));

    // Hidden, it follows nothing; shown again, it lists what changed meanwhile.
    view.hide();
    EXPECT_TRUE(view.watchedFolders().isEmpty());
    write(home + u"/My Videos/while-hidden.mp4"_s);
    view.show();
    ASSERT_TRUE(waitFor([&] { return shownNames(view).contains(u"while-hidden.mp4"_s); }));
}

TEST_F(MediaBrowser, ADelegateThatFailsDoesNotReachTheBrowser)
{
    RecordingDelegate delegate;
    delegate.fail = true;
    MediaBrowserController controller;
    controller.setDelegate(&delegate);
    EXPECT_NO_THROW(controller.addMedias({{video, u"beach"_s}}));
    EXPECT_EQ(delegate.received.size(), 1);
    controller.setDelegate(nullptr);
}

TEST_F(MediaBrowser, PreviewShowsThePictureOfTheChosenVideoUntilStopped)
{
    MediaBrowserController controller;
    MediaBrowserView &view = *controller.browserView();
    view.show();
    ASSERT_TRUE(waitFor([&] { return !view.isListing() && view.fileList()->count() == 2; }));
    view.fileList()->setCurrentRow(1);
    ASSERT_TRUE(waitFor([&] { return !view.preview()->cover().isNull(); }, 30000));
    EXPECT_EQ(view.preview()->cover().size(), QSize(240, 135));
    controller.stopPreview();
    EXPECT_TRUE(view.preview()->cover().isNull());
}

// The chosen file plays in the preview through the engine player: its picture shows over the still
// once it runs, the silent-play preference mutes it, and stopping the preview stops the player.
TEST_F(MediaBrowser, ThePreviewPlaysTheChosenFileAndFollowsSilentPlay)
{
    FakeUltraPlayer *engine = nullptr;
    QWidget *picture = nullptr;
    MediaBrowserView view(
        MediaBrowserFolders::userFolders(), nullptr, nullptr,
        [&] {
            auto made = std::make_unique<FakeUltraPlayer>();
            engine = made.get();
            return made;
        },
        [&](ZQUltraPlayer &, QWidget *parent) { return picture = new QWidget(parent); });
    view.show();
    ASSERT_TRUE(waitFor([&] { return !view.isListing() && view.fileList()->count() == 2; }));
    view.fileList()->setCurrentRow(1);
    ASSERT_TRUE(engine);
    ASSERT_TRUE(picture);
    EXPECT_EQ(engine->openedPath, video);
    EXPECT_FALSE(picture->isVisible()); // the still shows until the file runs
    engine->finishOpen();
    EXPECT_TRUE(engine->calls.contains(u"play"_s));
    EXPECT_EQ(engine->volume, 100);
    view.previewPlayer()->mediaPlayDidStarted();
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->geometry(), view.preview()->rect());

    UserDefaults::standard().setValue(u"GeneralSilentPlayMode"_s, true);
    EXPECT_EQ(engine->volume, 0);
    UserDefaults::standard().setValue(u"GeneralSilentPlayMode"_s, false);
    EXPECT_EQ(engine->volume, 100);

    view.stopPreview();
    EXPECT_EQ(engine->calls.last(), u"close"_s);
    EXPECT_FALSE(picture->isVisible());
    UserDefaults::standard().removeObjectForKey(u"GeneralSilentPlayMode"_s);
}
