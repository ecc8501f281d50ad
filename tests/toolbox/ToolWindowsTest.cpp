#include "AppPaths.h"
#include "FFmpegMediaLoader.h"
#include "FakeConvertTask.h"
#include "GifMakerModel.h"
#include "GifMakerWindowCtrl.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MediaLoaderCtr.h"
#include "MediaLoaderPresenter.h"
#include "MediaProbe.h"
#include "MetaTestSupport.h"
#include "PhotoMakerViewCtrl.h"
#include "SlowSource.h"
#include "SpecialFiles.h"
#include "TestMedia.h"
#include "ThemeManager.h"
#include "ThemePalette.h"
#include "ToolMedia.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "VCompressSettingViewCtrl.h"
#include "VCompressToolWndCtrl.h"
#include "VRConvertionViewCtrl.h"
#include "VideoMakerViewCtrl.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>

namespace {

QStringList photosIn(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 30 % 360, 180, 200));
        paths << QDir(folder).filePath(QStringLiteral("p%1.png").arg(i));
        image.save(paths.last());
    }
    return paths;
}

} // namespace

TEST(GifMakerWindowCtrl, PhotosBecomeAGifAndClosingWaitsForIt)
{
    GifMakerModel::setGifMillPath(QStringLiteral(VANTIQA_GIFMILL_PATH));
    QTemporaryDir dir;
    GifMakerWindowCtrl window;
    QStringList warnings, revealed;
    GifMakerWindowCtrl::Prompts prompts;
    prompts.chooseFiles = [](QWidget *, bool, const QString &) { return QStringList(); };
    QString typedName = QStringLiteral("made.gif");
    prompts.chooseDestination = [&](QWidget *, const QString &proposed) {
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(".GIF")));
        return dir.filePath(typedName);
    };
    prompts.warn = [&](QWidget *, const QString &message) { warnings << message; };
    prompts.reveal = [&](const QString &path) { revealed << path; };
    window.setPrompts(prompts);

    EXPECT_EQ(window.showType(), 0);
    EXPECT_FALSE(window.createButton()->isEnabled());
    window.photoToGifAction();
    window.addFiles(photosIn(dir.filePath(QStringLiteral("in")), 3));
    EXPECT_TRUE(window.isLoading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isLoading(); }, 20000));
    EXPECT_EQ(window.photoTab()->count(), 3);
    EXPECT_TRUE(window.createButton()->isEnabled());

    window.createGifAction();
    EXPECT_FALSE(window.isCreateFinish());
    window.reject(); // refused while the GIF is made
    EXPECT_EQ(warnings, QStringList {QStringLiteral("The GIF is being made. Please wait until it is finished.")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isCreateFinish(); }, 60000));
    EXPECT_EQ(window.lastResult(), GifMakerModel::Made);
    EXPECT_EQ(revealed, QStringList {dir.filePath(QStringLiteral("made.gif"))});
    EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("made.gif"))).imageCount(), 3);
    EXPECT_EQ(window.progressText()->text(), QStringLiteral("Operation completed!"));

    // A name typed without the extension is the GIF's name, with ".gif" added.
    typedName = QStringLiteral("photos");
    revealed.clear();
    window.createGifAction();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isCreateFinish(); }, 60000));
    EXPECT_EQ(window.lastResult(), GifMakerModel::Made);
    EXPECT_EQ(revealed, QStringList {dir.filePath(QStringLiteral("photos.gif"))});
    EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("photos.gif"))).imageCount(), 3);

    // Emptying the list disables Create GIF and frees the photo size.
    window.photoTab()->removeItemsAtIndexes({0, 1, 2});
    EXPECT_FALSE(window.createButton()->isEnabled());
}

TEST(PhotoMakerViewCtrl, ASelectedPhotoHasADeleteBadgeAndThePreviewReadsNoFile)
{
    QTemporaryDir dir;
    UserDefaults::standard().setValue(GifMakerModel::kDelayTimeKey, 100);
    const auto restore
        = qScopeGuard([] { UserDefaults::standard().setValue(GifMakerModel::kDelayTimeKey, QVariant()); });
    const QStringList paths = photosIn(dir.filePath(QStringLiteral("in")), 3);
    QList<PhotoMakerViewCtrl::PreparedPhoto> photos;
    for (const QString &path : paths)
        photos << PhotoMakerViewCtrl::preparedPhoto(path);
    // The files go: the tab has what it shows already.
    for (const QString &path : paths)
        QFile::remove(path);

    PhotoMakerViewCtrl tab;
    tab.resize(900, 420);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    tab.addPhotoByArray(photos);
    ASSERT_EQ(tab.count(), 3);
    const auto colourOf = [](int i) { return QColor::fromHsv(i * 30 % 360, 180, 200).rgb(); };
    // The preview walks the photos at the delay and starts over.
    QList<int> walked;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (walked.isEmpty() || walked.last() != tab.previewIndex()) {
                walked << tab.previewIndex();
                const QImage shown = tab.previewPicture();
                EXPECT_FALSE(shown.isNull()) << "photo " << tab.previewIndex();
                if (!shown.isNull()) {
                    EXPECT_EQ(shown.pixel(4, 4), colourOf(tab.previewIndex()));
                }
            }
            return walked.size() >= 5;
        },
        10000));
    EXPECT_EQ(walked.mid(0, 5), (QList<int> {0, 1, 2, 0, 1}));

    // No badge without a selection; a badge on each selected photo removes that photo.
    EXPECT_TRUE(tab.deleteBadges().isEmpty());
    tab.browser()->setCurrentRow(1);
    ASSERT_EQ(tab.deleteBadges().size(), 1);
    QAbstractButton *badge = tab.deleteBadges().first();
    EXPECT_EQ(badge->accessibleName(), QStringLiteral("Delete 2"));
    EXPECT_TRUE(tab.browser()->visualItemRect(tab.browser()->item(1)).intersects(badge->geometry()));
    const QStringList before = tab.getGifArray();
    QTest::mouseClick(badge, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.count() == 2; }, 5000));
    EXPECT_EQ(tab.getGifArray(), (QStringList {before.at(0), before.at(2)}));
    tab.browser()->selectAll();
    EXPECT_EQ(tab.deleteBadges().size(), 2);
}

TEST(GifMakerWindowCtrl, TheVideoTabSetsItsSpanAndPreviewsIt)
{
    const QString video
        = ToolMedia::clip(QStringLiteral("gif-span-4s.mp4"), QStringLiteral("testsrc2=s=320x240"), 4, false);
    VideoMakerViewCtrl tab;
    QSignalSpy loaded(&tab, &VideoMakerViewCtrl::movieLoaded);
    tab.loadMovieWithPath(QStringLiteral("/nonexistent/clip.mp4"));
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(loaded.last().at(0).toBool());
    EXPECT_EQ(tab.tip()->text(), Localizer::string(QStringLiteral("Loading video error.")));
    EXPECT_FALSE(tab.startSlider()->isEnabled());

    tab.loadMovieWithPath(video);
    EXPECT_TRUE(tab.isLoadingMovie());
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_TRUE(loaded.last().at(0).toBool());
    EXPECT_TRUE(tab.startSlider()->isEnabled());
    EXPECT_NEAR(tab.durationTime(), 4.0, 0.05);
    EXPECT_EQ(tab.sizeLabel()->text(), VideoMakerModel::gifSizeText(tab.durationTime()));
    tab.setDurationTime(2);
    EXPECT_EQ(tab.sizeLabel()->text(), QStringLiteral("0.40 MB"));

    // The duration can be typed: Enter or leaving the field applies it, kept inside what the video
    // allows; what is not a number gives the field back its value.
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab));
    QLineEdit *duration = tab.durationField();
    EXPECT_FALSE(duration->isReadOnly());
    const struct
    {
        const char *typed;
        Qt::Key key;
        double expected;
        const char *shown;
    } typed[] = {{"3.00", Qt::Key_Return, 3.0, "3.00"}, {"1", Qt::Key_Enter, 1.0, "1.00"},
                 {"2,5", Qt::Key_Tab, 2.5, "2.50"},     {"3", Qt::Key_Tab, 3.0, "3.00"},
                 {"60", Qt::Key_Return, 4.0, "4.00"},   {"0.1", Qt::Key_Return, 0.5, "0.50"},
                 {"abc", Qt::Key_Return, 0.5, "0.50"}};
    for (const auto &c : typed) {
        SCOPED_TRACE(c.typed);
        duration->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return duration->hasFocus(); }, 5000));
        duration->selectAll();
        QTest::keyClicks(duration, QString::fromLatin1(c.typed));
        QTest::keyClick(duration, c.key);
        EXPECT_DOUBLE_EQ(tab.durationTime(), c.expected);
        EXPECT_EQ(tab.durationSlider()->value(), int(std::lround(c.expected * 100)));
        EXPECT_EQ(duration->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(tab.sizeLabel()->text(), VideoMakerModel::gifSizeText(c.expected));
    }

    // The start as four fields: a 4 s video has no hours or minutes to type.
    const QStringList fields {tab.timeField(0)->text(), tab.timeField(1)->text(), tab.timeField(2)->text(),
                              tab.timeField(3)->text()};
    EXPECT_EQ(fields,
              (QStringList {QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("0")}));
    EXPECT_TRUE(tab.timeField(0)->isReadOnly());
    EXPECT_TRUE(tab.timeField(1)->isReadOnly());
    EXPECT_FALSE(tab.timeField(2)->isReadOnly());
    tab.timeField(2)->setText(QStringLiteral("01"));
    tab.timeField(3)->setText(QStringLiteral("50"));
    Q_EMIT tab.timeField(3)->editingFinished();
    EXPECT_DOUBLE_EQ(tab.startTime(), 1.5);
    tab.setStartTime(2.25);
    EXPECT_EQ(tab.timeField(2)->text(), QStringLiteral("02"));
    EXPECT_EQ(tab.timeField(3)->text(), QStringLiteral("25"));
    tab.setStartTime(1.5);
    tab.setDurationTime(1.0);

    // The span plays as the GIF will: pictures a quarter second apart from 1.5 to 2.5, then again.
    // Pictures asked for before the span was set may still come in first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tab.previewPictureTime() >= 1.5; }, 20000));
    QList<double> times;
    QList<QImage> pictures;
    bool wrapped = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const double t = tab.previewPictureTime();
            if (t >= 0 && (times.isEmpty() || times.last() != t)) {
                wrapped = wrapped || (!times.isEmpty() && t < times.last());
                times << t;
                pictures << tab.previewPicture();
            }
            return wrapped && times.size() >= 4;
        },
        20000));
    for (double t : std::as_const(times)) {
        EXPECT_GE(t, 1.5 - 1e-9);
        EXPECT_LE(t, 2.5 + 1e-9);
        EXPECT_NEAR(std::fmod(t - 1.5, 0.25), 0.0, 1e-9) << t;
    }
    EXPECT_NE(pictures.first(), pictures.at(1)) << "the picture moves with the time";
    EXPECT_TRUE(tab.isPreviewing());
    tab.stopPreview();
    EXPECT_FALSE(tab.isPreviewing());
}

// The video is opened by a worker: the call returns before it is open and the answer comes
// through the event loop. A pipe (which could hold a reader for ever) is refused without being read.
TEST(VideoMakerViewCtrl, TheVideoOpensOffTheMainThreadAndAPipeIsRefused)
{
    const QString video
        = ToolMedia::clip(QStringLiteral("gif-span-4s.mp4"), QStringLiteral("testsrc2=s=320x240"), 4, false);
    QTemporaryDir dir;
    SlowSource pipe(dir.filePath(QStringLiteral("slow.mp4")));
    ASSERT_TRUE(pipe.isValid());
    VideoMakerViewCtrl tab;
    QSignalSpy loaded(&tab, &VideoMakerViewCtrl::movieLoaded);
    for (const QString &path : {video, pipe.path()}) {
        loaded.clear();
        tab.loadMovieWithPath(path);
        EXPECT_TRUE(tab.isLoadingMovie()) << "the video was opened on the main thread";
        // The answer comes through the event loop.
        ASSERT_TRUE(loaded.wait(20000));
        EXPECT_EQ(loaded.last().at(0).toBool(), path == video);
    }
    EXPECT_FALSE(pipe.isBeingRead());
    EXPECT_EQ(tab.tip()->text(), Localizer::string(QStringLiteral("Loading video error.")));
}

// Photos are read and prepared off the main thread. A pipe named as a photo (a source that would
// hold its reader until a writer came) is refused without being opened: the load ends by itself, the
// photos around it show, and the pipe is left where it is.
TEST(GifMakerWindowCtrl, APhotoThatIsAPipeIsRefusedAndThePhotosAroundItShow)
{
    QTemporaryDir dir;
    const QStringList photos = photosIn(dir.filePath(QStringLiteral("in")), 2);
    SlowSource pipe(dir.filePath(QStringLiteral("in/slow.png")), std::chrono::seconds(60));
    ASSERT_TRUE(pipe.isValid());
    GifMakerWindowCtrl window;
    window.photoToGifAction();
    window.addFiles({photos.first(), pipe.path(), photos.last()});
    EXPECT_TRUE(window.isLoading()) << "the photos were read on the main thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isLoading(); }, 30000)) << "the load waited for the pipe";
    EXPECT_FALSE(pipe.wasOpened());
    EXPECT_EQ(window.photoTab()->count(), 2);
    EXPECT_TRUE(QFileInfo(pipe.path()).exists());
}

// A prepared photo is decoded as a picture, never opened by its name: what lies in its place (in the
// tool's own work folder, where it is set aside, or anywhere else, where it is left) gives no picture
// at once; a photo gives its picture, brought down to the preview's size.
TEST(PhotoMakerViewCtrl, APreparedPhotoThatIsNoPictureFileGivesNoneAtOnce)
{
    QTemporaryDir dir;
    const QString own = AppPaths::newTemporaryFolder();
    ASSERT_FALSE(own.isEmpty());
    int index = 0;
    for (const QString &folder : {own, dir.path()}) {
        for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
            SCOPED_TRACE(describe(kind));
            const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(index++);
            ASSERT_TRUE(makeSpecialFile(path, kind));
            const PhotoMakerViewCtrl::PreparedPhoto photo = finishesWithin(
                std::chrono::seconds(20), describe(kind), [&] { return PhotoMakerViewCtrl::preparedPhoto(path); });
            EXPECT_TRUE(photo.picture.isNull());
            EXPECT_EQ(photo.path, path);
            EXPECT_EQ(setAsideBeside(path).size(), folder == own ? 1 : 0);
        }
    }
    QImage wide(800, 400, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(wide.save(path));
    EXPECT_EQ(PhotoMakerViewCtrl::preparedPhoto(path).picture.size(), QSize(320, 160));
}

TEST(VRConvertionViewCtrl, ProposesANameAndAsksBeforeReplacing)
{
    QTemporaryDir dir;
    UserDefaults::standard().setValue(VRConvertionModel::kOutputPathKey, dir.path());
    VRConvertionViewCtrl view;
    int saveAsked = 0;
    QStringList warned;
    VRConvertionViewCtrl::Prompts prompts;
    prompts.chooseInput = [](QWidget *) { return QString(); };
    prompts.chooseOutput = [&](QWidget *, const QString &) {
        ++saveAsked;
        return QString();
    };
    prompts.ask = [](QWidget *, const QString &, const QString &, const QString &) { return true; }; // "Cancel"
    prompts.warn = [&](QWidget *, const QString &, const QString &note) { warned << note; };
    view.setPrompts(prompts);

    EXPECT_FALSE(view.convertButton()->isEnabled());
    view.loadInput(QStringLiteral("/videos/clip_VR2.mov"));
    EXPECT_EQ(view.outputField()->text(), dir.filePath(QStringLiteral("clip_VR.mp4")));
    EXPECT_TRUE(view.convertButton()->isEnabled());

    // An existing output: "Cancel" opens the save panel instead of converting.
    QFile(view.outputField()->text()).open(QIODevice::WriteOnly);
    view.clickConvert();
    EXPECT_EQ(saveAsked, 1);
    EXPECT_EQ(view.model().statu(), 0);

    // A missing input is refused with its message.
    view.setOutputPath(dir.filePath(QStringLiteral("other.mp4")));
    view.clickConvert();
    EXPECT_EQ(warned, QStringList {QStringLiteral("File does not exist.")});
    EXPECT_FALSE(view.isMasked());
}

// The chosen video mode and headset look chosen: their buttons are filled, the others are not.
TEST(VRConvertionViewCtrl, TheChosenModeAndHeadsetStandOut)
{
    VRConvertionViewCtrl view;
    view.setStyleSheet(ThemePalette::styleSheet(*ThemeManager::darkTheme()));
    view.resize(600, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const auto face = [](QAbstractButton *button) {
        // Left of the title, inside the ring.
        return button->grab().toImage().pixelColor(6, button->height() / 2);
    };
    for (const QString &group : {QStringLiteral("2D 360"), QStringLiteral("Oculus Rift")}) {
        QAbstractButton *chosen = nullptr;
        QList<QAbstractButton *> others;
        for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
            if (button->text() == group)
                chosen = button;
        }
        ASSERT_NE(chosen, nullptr) << group.toStdString();
        for (QAbstractButton *button : chosen->parentWidget()->findChildren<QAbstractButton *>()) {
            if (button != chosen)
                others << button;
        }
        chosen->click();
        ASSERT_TRUE(chosen->isChecked());
        for (QAbstractButton *other : std::as_const(others)) {
            EXPECT_FALSE(other->isChecked());
            EXPECT_NE(face(chosen), face(other))
                << group.toStdString() << " looks like " << other->text().toStdString();
        }
    }
}

// A screen reader toggles a choice instead of clicking it: each group still keeps one choice, read as
// radio buttons, and it is the one a conversion uses.
TEST(VRConvertionViewCtrl, PressingAChoiceOverAccessibilityKeepsOnePerGroup)
{
    VRConvertionViewCtrl view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const struct
    {
        QList<const char *> titles;
        std::function<int()> used;
    } groups[] = {
        {{"2D 180", "2D 360", "3D 180 LR", "3D 360 LR", "3D 180 TB", "3D 360 TB"}, [&] { return view.mode(); }},
        {{"HTC Vive", "Oculus Rift", "Gear VR"}, [&] { return view.format(); }},
    };
    for (const auto &group : groups) {
        QList<QAbstractButton *> buttons;
        for (const char *title : group.titles) {
            for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
                if (button->text() == QLatin1String(title))
                    buttons << button;
            }
        }
        ASSERT_EQ(buttons.size(), group.titles.size());
        // Each in turn, then the chosen one again: pressing it once more leaves it chosen.
        for (int pressed : {0, 2, 1, 1, 0}) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(buttons.at(pressed));
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::RadioButton);
            EXPECT_EQ(face->text(QAccessible::Name), QLatin1String(group.titles.at(pressed)));
            ASSERT_NE(face->actionInterface(), nullptr);
            const QStringList actions = face->actionInterface()->actionNames();
            ASSERT_FALSE(actions.isEmpty());
            face->actionInterface()->doAction(actions.first());
            QCoreApplication::processEvents();
            for (int i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(buttons.at(i)->isChecked(), i == pressed)
                    << group.titles.at(i) << " after " << group.titles.at(pressed);
                EXPECT_EQ(QAccessible::queryAccessibleInterface(buttons.at(i))->state().checked, i == pressed);
            }
            EXPECT_EQ(group.used(), pressed);
        }
    }
}

namespace {

std::string accessibleNameOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).toStdString() : std::string();
}

// Prompts that answer each question with its default button and keep the warnings' notes in warned.
VRConvertionViewCtrl::Prompts defaultAnswers(QStringList &warned)
{
    VRConvertionViewCtrl::Prompts prompts;
    prompts.ask = [](QWidget *, const QString &, const QString &, const QString &) { return true; };
    prompts.warn = [&warned](QWidget *, const QString &, const QString &note) { warned << note; };
    return prompts;
}

} // namespace

// A source on a slow disc: Convert shows the waiting state at once and the window keeps answering
// while the source is read; a conversion cancelled meanwhile never starts, and an unreadable source
// ends as a failure with its message.
TEST(VRConvertionViewCtrl, ConvertReadsTheSourceWithoutHoldingUpTheWindow)
{
    QTemporaryDir dir;
    const QString input
        = ToolMedia::clip(QStringLiteral("vr-src-1s.mp4"), QStringLiteral("testsrc2=s=320x160"), 1, true);
    QList<std::shared_ptr<FakeConvertTask>> made;
    QelTranscodeKit::setTaskFactoryForTesting([&](const IM_MediaItemPtr &item, const QString &output) {
        made << FakeConvertTask::create(item, output);
        return made.last();
    });
    struct SlowDisc
    {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> reading {false};
        std::atomic<bool> read {false};
    };
    auto disc = std::make_shared<SlowDisc>();
    bool readable = true;
    VRConvertionViewCtrl view;
    QStringList warned;
    view.setPrompts(defaultAnswers(warned));
    view.model().setProber([&disc, &readable](const QString &path) {
        const std::shared_ptr<SlowDisc> mine = disc;
        mine->reading = true;
        // The read ends when the test lets it, or after 10 s when nothing does.
        mine->released.wait_for(std::chrono::seconds(10));
        IM_MediaItemPtr item = readable ? VRConvertionModel::probeSource(path) : nullptr;
        mine->read = true;
        return item;
    });
    view.loadInput(input);
    view.setOutputPath(dir.filePath(QStringLiteral("out_VR.mp4")));

    view.convertButton()->click();
    EXPECT_FALSE(disc->read) << "Convert waited for the source";
    EXPECT_EQ(view.model().statu(), 2);
    EXPECT_TRUE(view.isMasked());
    EXPECT_FALSE(view.convertButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return disc->reading.load(); }, 10000));
    bool servedWhileReading = false;
    QTimer::singleShot(0, &view, [&] { servedWhileReading = !disc->read; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return servedWhileReading; }, 5000));
    disc->release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !made.isEmpty(); }, 20000));
    EXPECT_EQ(made.first()->beginCount, 1);
    EXPECT_EQ(Extended::getVRMode(*made.first()->mediaItem()), 1);
    made.first()->fakeStart();
    EXPECT_EQ(view.model().statu(), 3);
    made.first()->fakeEnd(IM_ConvertTask::Cancelled);

    // Cancelled while the source is read: the late source starts nothing.
    disc = std::make_shared<SlowDisc>();
    ASSERT_EQ(view.model().statu(), 5);
    view.convertButton()->click();
    ASSERT_EQ(view.model().statu(), 2);
    view.model().stop();
    EXPECT_EQ(view.model().statu(), 5);
    EXPECT_FALSE(view.isMasked());
    disc->release.set_value();
    EXPECT_TRUE(QTest::qWaitFor([&] { return disc->read.load(); }, 10000));

    // A source the engine cannot read (its answer comes after the dropped one's).
    disc = std::make_shared<SlowDisc>();
    disc->release.set_value();
    readable = false;
    view.convertButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.model().statu() == 6; }, 10000));
    EXPECT_EQ(warned, QStringList {VRConvertionModel::errMsg(VRConvertionModel::NotReadable)});
    EXPECT_FALSE(view.isMasked());
    EXPECT_EQ(made.size(), 1) << "a cancelled conversion started";
    QelTranscodeKit::setTaskFactoryForTesting({});
}

// A file that is no video is refused in one message that says why (not "failed" twice), and the
// question while it converts is answered by Yes (cancel) or No.
TEST(VRConvertionViewCtrl, ANonVideoSourceIsRefusedWithItsReasonAndCancelAsksYesOrNo)
{
    QTemporaryDir dir;
    FakeConvertTaskFactory factory;
    const QString notes = MetaTestSupport::writeFile(dir.filePath(QStringLiteral("notes.mp4")), "shopping list\n");
    const QString sound = QString::fromStdString(TestMedia::path(TestMedia::Kind::Wav));
    const QString video
        = ToolMedia::clip(QStringLiteral("vr-src-1s.mp4"), QStringLiteral("testsrc2=s=320x160"), 1, true);
    struct Case
    {
        const char *name;
        QString input;
        VRConvertionModel::Code code;
    };
    for (const Case &c : {Case {"a text file", notes, VRConvertionModel::NotReadable},
                          Case {"sound only", sound, VRConvertionModel::NoPicture}}) {
        SCOPED_TRACE(c.name);
        VRConvertionViewCtrl view;
        QStringList told;
        VRConvertionViewCtrl::Prompts prompts;
        prompts.warn = [&told](QWidget *, const QString &message, const QString &note) { told << message << note; };
        view.setPrompts(prompts);
        view.loadInput(c.input);
        view.setOutputPath(dir.filePath(QStringLiteral("out_VR.mp4")));
        view.clickConvert();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().statu() == 6; }, 20000));
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told.at(1), VRConvertionModel::errMsg(c.code));
        EXPECT_NE(told.at(0), told.at(1));
        EXPECT_TRUE(factory.tasks.isEmpty());
    }

    VRConvertionViewCtrl view;
    QStringList buttons;
    VRConvertionViewCtrl::Prompts prompts;
    prompts.ask = [&buttons](QWidget *, const QString &question, const QString &yes, const QString &no) {
        if (question.contains(QLatin1String("cancel")))
            buttons << yes << no;
        return false;
    };
    view.setPrompts(prompts);
    view.loadInput(video);
    view.setOutputPath(dir.filePath(QStringLiteral("video_VR.mp4")));
    view.clickConvert();
    ASSERT_TRUE(QTest::qWaitFor([&] { return factory.tasks.size() == 1; }, 20000));
    factory.tasks.last()->fakeStart();
    view.clickConvert();
    EXPECT_EQ(buttons, (QStringList {QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_EQ(view.model().statu(), 3) << "No cancelled the conversion";
    factory.tasks.last()->fakeEnd(IM_ConvertTask::Cancelled);
}

// Replace, then Cancel once the conversion's output has taken its name (while the rest of it is put in
// place, or once it is done while the question was asked): too late to undo, so the window says the
// file was converted and the earlier one replaced, not that the conversion was canceled. "No" after
// such an end leaves the end shown. While it converts, the button is named Cancel for a screen reader.
TEST(VRConvertionViewCtrl, ACancelAfterTheOutputTookItsNameSaysItWasConverted)
{
    QTemporaryDir dir;
    const QString input
        = ToolMedia::clip(QStringLiteral("vr-src-1s.mp4"), QStringLiteral("testsrc2=s=320x160"), 1, true);
    FakeConvertTaskFactory factory;
    const QString late = QStringLiteral("Converted; the cancel came too late and the earlier file was replaced");
    enum class End { WhilePlaced, WhileAsked, WhileAskedThenNo };
    for (const End end : {End::WhilePlaced, End::WhileAsked, End::WhileAskedThenNo}) {
        SCOPED_TRACE(int(end));
        const QString output = dir.filePath(QStringLiteral("out%1_VR.mp4").arg(int(end)));
        QFile old(output);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.close();
        VRConvertionViewCtrl view;
        QStringList revealed;
        view.model().setRevealHook([&](const QString &path) { revealed << path; });
        VRConvertionViewCtrl::Prompts prompts;
        prompts.ask = [&](QWidget *, const QString &question, const QString &, const QString &) {
            if (!question.contains(QLatin1String("cancel")))
                return false; // "Replace"
            if (end != End::WhilePlaced)
                factory.tasks.last()->fakeEnd(IM_ConvertTask::Succeeded);
            return end != End::WhileAskedThenNo; // "Cancel" or "No"
        };
        prompts.warn
            = [](QWidget *, const QString &message, const QString &) { ADD_FAILURE() << message.toStdString(); };
        view.setPrompts(prompts);
        view.loadInput(input);
        view.setOutputPath(output);
        view.clickConvert();
        ASSERT_TRUE(QTest::qWaitFor([&] { return factory.tasks.size() == 1; }, 20000));
        const auto task = factory.tasks.last();
        task->cancelEndState = IM_ConvertTask::Succeeded;
        task->cancelEndReason = late;
        task->fakeStart();
        ASSERT_EQ(view.model().statu(), 3);
        EXPECT_EQ(accessibleNameOf(view.convertButton()), "Cancel");

        view.clickConvert();
        EXPECT_EQ(view.model().statu(), 7);
        EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded);
        const QString said = end == End::WhileAskedThenNo
            ? Localizer::string(QStringLiteral("Convert successfully")) + QLatin1Char('!')
            : late;
        EXPECT_EQ(view.tipLabel()->text().toStdString(), said.toStdString());
        EXPECT_EQ(accessibleNameOf(view.convertButton()), "Convert");
        EXPECT_FALSE(view.isMasked());
        // Revealed when it ended by itself, not when the person had asked to cancel it.
        EXPECT_EQ(revealed.size(), end == End::WhilePlaced ? 0 : 1);
        factory.tasks.clear();
    }
}

// A path typed or pasted into "Choose file:" counts as a picked one: Convert is enabled, and the output
// is proposed from it unless the person chose one. A path that names no file is refused with a word why
// when Convert is pressed.
TEST(VRConvertionViewCtrl, ATypedPathIsTakenAsAPickedOne)
{
    QTemporaryDir dir;
    UserDefaults::standard().setValue(VRConvertionModel::kOutputPathKey, dir.path());
    const QString input
        = ToolMedia::clip(QStringLiteral("vr-src-1s.mp4"), QStringLiteral("testsrc2=s=320x160"), 1, true);
    VRConvertionViewCtrl view;
    QStringList warned;
    view.setPrompts(defaultAnswers(warned));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString proposed = dir.filePath(QStringLiteral("vr-src-1s_VR.mp4"));

    const auto type = [&](const QString &text) {
        view.inputField()->setFocus();
        view.inputField()->selectAll();
        QTest::keyClick(view.inputField(), Qt::Key_Delete);
        QTest::keyClicks(view.inputField(), text);
    };
    EXPECT_FALSE(view.convertButton()->isEnabled());
    // Pasted as a file URL with white space around it.
    type(QStringLiteral("  ") + QUrl::fromLocalFile(input).toString() + QStringLiteral(" "));
    EXPECT_TRUE(view.convertButton()->isEnabled());
    QTest::keyClick(view.inputField(), Qt::Key_Return);
    EXPECT_EQ(view.inputField()->text().toStdString(), input.toStdString());
    EXPECT_EQ(view.outputField()->text().toStdString(), proposed.toStdString());

    // An output the person chose stays when another path is typed.
    view.setOutputPath(dir.filePath(QStringLiteral("mine.mp4")));
    type(input);
    QTest::keyClick(view.inputField(), Qt::Key_Return);
    EXPECT_EQ(view.outputField()->text().toStdString(), dir.filePath(QStringLiteral("mine.mp4")).toStdString());

    // A blank field has nothing to convert; a path that names no file says why.
    type(QStringLiteral("   "));
    EXPECT_FALSE(view.convertButton()->isEnabled());
    type(dir.filePath(QStringLiteral("none.mp4")));
    EXPECT_TRUE(view.convertButton()->isEnabled());
    view.convertButton()->click();
    EXPECT_EQ(warned.join(QLatin1Char('|')).toStdString(), "File does not exist.");
    EXPECT_EQ(view.model().statu(), 0);
}

// The compressor's button is named for a screen reader by what it does; and a Cancel that reaches its
// conversion after the output took its name shows it compressed, with the engine's note.
TEST(VCompressToolWndCtrl, ACancelAfterTheOutputTookItsNameShowsItCompressed)
{
    QTemporaryDir dir;
    const QString video
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    FakeConvertTaskFactory factory;
    VCompressToolWndCtrl window;
    window.mediaLoader().setPresenter(std::make_unique<MediaLoaderPresenter>());
    VCompressToolWndCtrl::Prompts prompts;
    prompts.chooseFolder = [](QWidget *, const QString &) { return QString(); };
    prompts.warn = [](QWidget *, const QString &message) { ADD_FAILURE() << message.toStdString(); };
    prompts.confirmCancel = [](QWidget *, const QString &) { return true; };
    prompts.reveal = [](const QString &) {};
    window.setPrompts(prompts);
    QSignalSpy loaded(&window, &VCompressToolWndCtrl::videoLoaded);
    window.loadFiles({video});
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_TRUE(loaded.first().first().toBool());
    window.outputField()->setText(dir.path());
    EXPECT_EQ(accessibleNameOf(window.compressButton()), Localizer::string(QStringLiteral("Compress")).toStdString());

    window.clickBtnCompress();
    ASSERT_EQ(factory.tasks.size(), 1);
    const auto task = factory.tasks.first();
    task->fakeStart();
    EXPECT_EQ(accessibleNameOf(window.compressButton()), Localizer::string(QStringLiteral("Cancel")).toStdString());
    const QString late = QStringLiteral("Converted; the cancel came too late");
    task->cancelEndState = IM_ConvertTask::Succeeded;
    task->cancelEndReason = late;
    window.clickBtnCompress();
    EXPECT_EQ(task->cancelCount, 1);
    EXPECT_EQ(window.model().windowState(), VCompressToolModel::WindowState::Success);
    EXPECT_EQ(window.progressLabel()->text().toStdString(), late.toStdString());
    EXPECT_EQ(accessibleNameOf(window.compressButton()), Localizer::string(QStringLiteral("Compress")).toStdString());
}

// Answers the import front end's open panel for the person and records what it shows.
class PanelAnswers : public MediaLoaderPresenter
{
public:
    QStringList answer;
    QList<OpenPanel> panels;
    QStringList messages;
    void runOpenPanel(const OpenPanel &panel, std::function<void(const QStringList &)> done) override
    {
        panels << panel;
        done(answer);
    }
    void showMessage(const Message &message) override
    {
        messages << (QStringList {message.text} + message.details).join(QLatin1Char('\n'));
    }
};

TEST(VCompressToolWndCtrl, VideosComeThroughTheImportFrontEnd)
{
    QTemporaryDir dir;
    const QString video
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    const QString folder = dir.filePath(QStringLiteral("videos"));
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QStringLiteral("bars.mkv"));
    ASSERT_EQ(
        TestMedia::run({"ffmpeg", "-v", "error", "-y", "-i", video.toStdString(), "-c", "copy", copy.toStdString()}),
        0);
    const QString broken = QDir(folder).filePath(QStringLiteral("broken.mp4"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }

    VCompressToolWndCtrl window;
    auto answers = std::make_unique<PanelAnswers>();
    PanelAnswers &panel = *answers;
    window.mediaLoader().setPresenter(std::move(answers));
    QSignalSpy loaded(&window, &VCompressToolWndCtrl::videoLoaded);

    // Add: a panel for one video file, no folders; a cancelled panel loads nothing.
    window.clickAddFileBtn();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(loaded.takeFirst().first().toBool());
    ASSERT_EQ(panel.panels.size(), 1);
    EXPECT_FALSE(panel.panels.first().canChooseFolders);
    EXPECT_FALSE(panel.panels.first().allowsMultipleSelection);
    EXPECT_TRUE(panel.panels.first().fileTypes.contains(QStringLiteral("mkv")));

    // The chosen video loads, its format preselects MKV, and the next panel starts in its folder.
    panel.answer = {copy};
    window.clickAddFileBtn();
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.takeFirst().first().toBool());
    EXPECT_EQ(window.model().mediaItem()->mediaPath(), copy);
    EXPECT_EQ(window.formatList()->currentText(), QStringLiteral("MKV"));
    EXPECT_EQ(window.model().mediaItem()->formatId(), window.settingView()->selectedFormatID());
    EXPECT_EQ(window.settingView()->model().sliderValue(), 100);
    EXPECT_TRUE(window.compressButton()->isEnabled());
    panel.answer.clear();
    window.clickAddFileBtn();
    ASSERT_TRUE(loaded.wait(20000));
    loaded.clear();
    EXPECT_EQ(panel.panels.last().startFolder, folder);

    // A dropped file that is no video says why and keeps the loaded one.
    window.loadFiles({broken});
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(loaded.takeFirst().first().toBool());
    ASSERT_EQ(panel.messages.size(), 1);
    EXPECT_TRUE(panel.messages.first().contains(QStringLiteral("broken.mp4"))) << panel.messages.first().toStdString();
    EXPECT_EQ(window.model().mediaItem()->mediaPath(), copy);
}

// The compressor hands its video to the loader, which probes it on its own thread: the call returns
// before the probe, the window keeps serving events while a slow probe runs, and the result comes
// through the event loop. (The prober takes regular files only, so a pipe cannot stand in for a slow
// disc: a probe that waits for the test's word plays that part.)
TEST(VCompressToolWndCtrl, TheVideoIsProbedOffTheMainThread)
{
    const QString video
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> probing {false};
    std::atomic<bool> probed {false};
    std::atomic<QThread *> probeThread {nullptr};
    FFmpegMediaLoader loader;
    loader.setFileProbeForTesting(
        [&](const QString &path, const MediaProbe::Limits &limits, MediaProbe::ProbeError *error) {
            probeThread = QThread::currentThread();
            probing = true;
            // Past this bound it goes on by itself, so that a probe stuck on the main thread ends the
            // test with a failure rather than a hang.
            released.wait_for(std::chrono::seconds(15));
            auto info = MediaProbe::probeFile(path, limits, error);
            probed = true;
            return info;
        });
    // Lets a waiting probe go before the loader's worker is joined, whatever way the test ends.
    auto releaseOnce = qScopeGuard([&] { release.set_value(); });

    VCompressToolWndCtrl window;
    window.mediaLoader().setMediaLoader(&loader);
    window.mediaLoader().setPresenter(std::make_unique<PanelAnswers>());
    QSignalSpy loaded(&window, &VCompressToolWndCtrl::videoLoaded);
    int servedWhileProbing = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (probing && !probed)
            ++servedWhileProbing;
    });
    ticker.start();

    window.loadFiles({video});
    EXPECT_TRUE(loaded.isEmpty()) << "the video was probed on the main thread";
    EXPECT_FALSE(window.model().mediaItem()) << "the video was probed on the main thread";
    EXPECT_TRUE(QTest::qWaitFor([&] { return servedWhileProbing >= 3 || probed; }, 10000));
    EXPECT_GE(servedWhileProbing, 3) << "the window served no events while the video was probed";
    EXPECT_NE(probeThread.load(), QThread::currentThread());
    releaseOnce.dismiss();
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty(); }, 20000));
    EXPECT_TRUE(loaded.first().first().toBool());
}

TEST(VCompressToolWndCtrl, ShowsTheSourceFactsEachWithItsIconAndName)
{
    ThemeManager::resetForTesting();
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    const QString video
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    VCompressToolWndCtrl window;
    window.mediaLoader().setPresenter(std::make_unique<PanelAnswers>());
    QSignalSpy loaded(&window, &VCompressToolWndCtrl::videoLoaded);
    window.loadFiles({video});
    ASSERT_TRUE(loaded.wait(20000));
    ASSERT_TRUE(loaded.first().first().toBool());
    window.show();

    using F = VCompressToolWndCtrl;
    const struct
    {
        F::SourceFact fact;
        QString name;
        QString text;
    } facts[] = {{F::FactResolution, QStringLiteral("Resolution"), QStringLiteral("320*240")},
                 {F::FactFormat, QStringLiteral("Format"), QStringLiteral("MP4")},
                 {F::FactSize, QStringLiteral("Size"), QString()},
                 {F::FactLength, QStringLiteral("Length"), QStringLiteral("00:00:0")}};
    for (const auto &f : facts) {
        SCOPED_TRACE(f.name.toStdString());
        QLabel *icon = window.factIcon(f.fact);
        QLabel *text = window.factText(f.fact);
        ASSERT_TRUE(icon && text);
        EXPECT_EQ(icon->toolTip(), f.name);
        EXPECT_EQ(icon->accessibleName(), f.name);
        EXPECT_EQ(text->toolTip(), f.name);
        EXPECT_FALSE(icon->pixmap().isNull()) << "no icon";
        EXPECT_TRUE(icon->isVisible() && text->isVisible());
        EXPECT_FALSE(text->text().isEmpty());
        if (!f.text.isEmpty()) {
            EXPECT_TRUE(text->text().contains(f.text)) << text->text().toStdString();
        }
    }
    // The size is the file's, written for people.
    EXPECT_TRUE(window.factText(F::FactSize)->text().endsWith(QStringLiteral(" KB")))
        << window.factText(F::FactSize)->text().toStdString();
}

// The window's background and the facts' icons (drawn in the theme's text colour) follow a theme
// change while the window is open: they look as in a window opened in the new theme.
TEST(VCompressToolWndCtrl, TheBackgroundAndIconsFollowAThemeChangeWhileOpen)
{
    ThemeManager::resetForTesting();
    UIManager::registerThemeChangeNotifications();
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QCoreApplication::processEvents(); // the switch is queued to the main thread
    UIManager::reloadConfigs();
    const auto restore = qScopeGuard([] {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        (void)QTest::qWaitFor([] { return ThemeManager::share().theme() == ThemeManager::darkTheme(); }, 5000);
    });
    VCompressToolWndCtrl window;
    window.show();
    using F = VCompressToolWndCtrl;
    const F::SourceFact facts[] = {F::FactResolution, F::FactFormat, F::FactSize, F::FactLength};
    const QColor darkBackground = window.palette().color(QPalette::Window);
    QList<QImage> dark;
    for (F::SourceFact fact : facts)
        dark << window.factIcon(fact)->pixmap().toImage();

    ThemeManager::share().setTheme(ThemeManager::lightTheme());
    ASSERT_TRUE(QTest::qWaitFor([] { return ThemeManager::share().theme() == ThemeManager::lightTheme(); }, 5000));
    const VCompressToolWndCtrl fresh;
    EXPECT_EQ(window.palette().color(QPalette::Window), fresh.palette().color(QPalette::Window));
    EXPECT_NE(window.palette().color(QPalette::Window), darkBackground);
    for (int i = 0; i < F::FactCount; ++i) {
        SCOPED_TRACE(i);
        const QImage shown = window.factIcon(facts[i])->pixmap().toImage();
        EXPECT_NE(shown, dark[i]) << "the icon kept the old theme's look";
        EXPECT_EQ(shown, fresh.factIcon(facts[i])->pixmap().toImage());
    }
}

TEST(VCompressToolWndCtrl, RefusesAFolderItCannotWrite)
{
    QTemporaryDir dir;
    const QString video
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    VCompressToolWndCtrl window;
    window.mediaLoader().setPresenter(std::make_unique<MediaLoaderPresenter>());
    QStringList warned;
    VCompressToolWndCtrl::Prompts prompts;
    prompts.chooseFolder = [](QWidget *, const QString &) { return QString(); };
    prompts.warn = [&](QWidget *, const QString &message) { warned << message; };
    prompts.confirmCancel = [](QWidget *, const QString &) { return true; };
    prompts.reveal = [](const QString &) {};
    window.setPrompts(prompts);
    EXPECT_FALSE(window.compressButton()->isEnabled());

    QSignalSpy loaded(&window, &VCompressToolWndCtrl::videoLoaded);
    window.loadFiles({video});
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_TRUE(loaded.first().first().toBool());

    QFile blocker(dir.filePath(QStringLiteral("plainfile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    window.outputField()->setText(blocker.fileName() + QStringLiteral("/out"));
    window.clickBtnCompress();
    EXPECT_EQ(warned,
              QStringList {Localizer::string(
                  QStringLiteral("No write privilege for the target directory, please specify a new directory."))});
    EXPECT_FALSE(window.model().task());
}
