#include "GifMakerModel.h"
#include "GifMakerWindowCtrl.h"
#include "MGHoverButton.h"
#include "PhotoMakerViewCtrl.h"
#include "ToolMedia.h"
#include "UserDefaults.h"
#include "VCompressSettingViewCtrl.h"
#include "VCompressToolWndCtrl.h"
#include "VRConvertionViewCtrl.h"
#include "VideoMakerViewCtrl.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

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
    prompts.chooseDestination = [&](QWidget *, const QString &proposed) {
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(".GIF")));
        return dir.filePath(QStringLiteral("made.gif"));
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
    EXPECT_EQ(warnings, QStringList {QStringLiteral("Transferring GIF images to device, please wait...")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isCreateFinish(); }, 60000));
    EXPECT_EQ(window.lastResult(), GifMakerModel::Made);
    EXPECT_EQ(revealed, QStringList {dir.filePath(QStringLiteral("made.gif"))});
    EXPECT_EQ(QImageReader(dir.filePath(QStringLiteral("made.gif"))).imageCount(), 3);
    EXPECT_EQ(window.progressText()->text(), QStringLiteral("Operation completed!"));

    // Emptying the list disables Create GIF and frees the photo size.
    window.photoTab()->removeItemsAtIndexes({0, 1, 2});
    EXPECT_FALSE(window.createButton()->isEnabled());
}

TEST(GifMakerWindowCtrl, TheVideoTabSetsItsSpanFromTheVideo)
{
    const QString video
        = ToolMedia::clip(QStringLiteral("gif-span-4s.mp4"), QStringLiteral("testsrc2=s=320x240"), 4, false);
    VideoMakerViewCtrl tab;
    EXPECT_FALSE(tab.loadMovieWithPath(QStringLiteral("/nonexistent/clip.mp4")));
    EXPECT_EQ(tab.tip()->text(), QStringLiteral("Loading video error."));
    EXPECT_FALSE(tab.startSlider()->isEnabled());
    ASSERT_TRUE(tab.loadMovieWithPath(video));
    EXPECT_TRUE(tab.startSlider()->isEnabled());
    EXPECT_NEAR(tab.durationTime(), 4.0, 0.05);
    EXPECT_EQ(tab.sizeLabel()->text(), VideoMakerModel::gifSizeText(tab.durationTime()));
    tab.setDurationTime(2);
    EXPECT_EQ(tab.sizeLabel()->text(), QStringLiteral("0.40 MB"));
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

TEST(VCompressToolWndCtrl, LoadsAVideoAndRefusesAFolderItCannotWrite)
{
    QTemporaryDir dir;
    const QString video
        = ToolMedia::clip(QStringLiteral("cmp-bars-3s.mp4"), QStringLiteral("smptebars=s=320x240"), 3, true);
    VCompressToolWndCtrl window;
    QStringList warned;
    VCompressToolWndCtrl::Prompts prompts;
    prompts.chooseVideo = [](QWidget *) { return QStringList(); };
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
    EXPECT_TRUE(window.compressButton()->isEnabled());
    EXPECT_EQ(window.settingView()->model().sliderValue(), 100);
    EXPECT_GT(window.formatList()->count(), 0);

    QFile blocker(dir.filePath(QStringLiteral("plainfile")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    window.outputField()->setText(blocker.fileName() + QStringLiteral("/out"));
    window.clickBtnCompress();
    EXPECT_EQ(
        warned,
        QStringList {QStringLiteral("No write privilege for the target directory, please specify a new directory.")});
    EXPECT_FALSE(window.model().task());

    // The preview button calls the hook the application installs, with the settings shown.
    QVariantMap previewed;
    VCompressToolWndCtrl::setPreviewHook(
        [&](QWidget *, const IM_MediaItemPtr &, const QVariantMap &settings) { previewed = settings; });
    window.clickPreview();
    VCompressToolWndCtrl::setPreviewHook({});
    EXPECT_TRUE(previewed.contains(QStringLiteral("kVCompressBitRateKey")));
}
