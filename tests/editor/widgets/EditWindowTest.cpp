#include "AudioViewController.h"
#include "BusyMachine.h"
#include "ColorWell.h"
#include "CropRectGeometry.h"
#include "CropViewController.h"
#include "CropWindow.h"
#include "CustomHighLightTableView.h"
#include "DialogTestSupport.h"
#include "EditorQuestion.h"
#include "EditorTestMedia.h"
#include "EffectViewController.h"
#include "EffectWindowController.h"
#include "FakeEffectPlayer.h"
#include "FourCC.h"
#include "ImageBrowserView.h"
#include "LinkOpener.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "MusicCoverImageView.h"
#include "PlayerBackgroundView.h"
#include "PlayerControlStrip.h"
#include "PlayerCropBorder.h"
#include "PlayerViewController.h"
#include "SubtitleTrackListView.h"
#include "SubtitleViewController.h"
#include "TranscodeTestSupport.h"
#include "VideoEffectCatalogue.h"
#include "WatermarkViewController.h"
#include "WideString.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

IM_MediaItemPtr videoItem(int width = 1920, int height = 1080, const QString &title = QStringLiteral("clip"))
{
    MediaInfo info;
    info.setSourcePath(QStringLiteral("/clips/%1.mp4").arg(title));
    info.mediaLength = 2;
    info.videoIndicator = 1;
    info.width = width;
    info.height = height;
    auto item = IM_MediaItem::create(info);
    item->setDstTitle(title);
    item->cropRect() = tagRECT {0, 0, width, height}; // as the probe leaves a file's item
    return item;
}

// Every byte the editor may change on an item, to compare before and after.
struct Records
{
    QByteArray bytes;
    explicit Records(const IM_MediaItem &item)
    {
        auto add = [&](const void *p, std::size_t n) { bytes.append(static_cast<const char *>(p), qsizetype(n)); };
        add(&item.effect(), sizeof(tagEffectData));
        add(&item.cropRect(), sizeof(tagRECT));
        add(&item.rotation(), sizeof(tagRotationData));
        const int mode = item.imageResizeModel();
        add(&mode, sizeof mode);
        add(&item.watermarkEffect(), sizeof(tagWatermarkEffect));
        add(&item.externalSubtitle(), sizeof(tagExternalSubtitle));
        bytes += QByteArray::number(item.mediaInfo().keepOriginalAudio)
            + item.mediaInfo().replacementAudioPath().toUtf8();
        bytes += QByteArray::number(item.indexOfSelectedSubtitle());
        const MediaInfo &info = item.mediaInfo();
        bytes += QByteArray::number(item.isKeepAllSubtitle()) + QByteArray::number(info.multiTrack)
            + item.value(QStringLiteral("isNoSubtitleKey")).toString().toUtf8();
        for (int i = 0; i < info.subtitleStreamCount(); ++i)
            bytes += QByteArray::number(info.subtitleStream(i).selected);
        for (int i = 0; i < info.externalSubtitleCount(); ++i)
            bytes += QByteArray::number(info.externalSubtitleEntry(i).selected);
    }
    bool operator==(const Records &other) const { return bytes == other.bytes; }
};

class EditWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QList<VideoEffectEntry> catalogue {
            {QStringLiteral("None"), QString(), dir.filePath(QStringLiteral("None.png")), {}},
            {QStringLiteral("Old Film"), QStringLiteral("{OLD-FILM}"), dir.filePath(QStringLiteral("Old Film.png")),
             QStringLiteral("hue=s=0")},
            {QStringLiteral("Warm"), QStringLiteral("{WARM}"), dir.filePath(QStringLiteral("Warm.png")),
             QStringLiteral("hue=h=10")}};
        VideoEffectCatalogue::setShared(catalogue);
        EditorQuestion::setAsker([this](const QString &message, const QString &, const QString &) {
            questions.append(message);
            return answer;
        });
    }
    void TearDown() override
    {
        EditorQuestion::setAsker({});
        VideoEffectCatalogue::setShared(std::nullopt);
    }

    // An edit window over the fake player, shown on items.first() (or item) with the given type.
    std::unique_ptr<EffectWindowController> open(const IM_MediaItemList &items, int type,
                                                 IM_MediaItemPtr item = nullptr)
    {
        auto window = std::make_unique<EffectWindowController>(type, nullptr, [this](QWidget *output, QWidget *source) {
            auto fake = std::make_unique<FakeEffectPlayer>(output->size(), source->size());
            player = fake.get();
            return std::pair<IM_EffectPlayer *, std::unique_ptr<QObject>>(fake.get(), std::move(fake));
        });
        window->resetMediaItemArray(items);
        window->beginWithMediaItem(item ? item : items.first(), type, QRect());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isPlayerInited(); }, kBusyMachineWait));
        // The fake plays at once; its start report ends the loading like the real player's.
        player->emitStartPlay();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->playerViewCtrl()->isLoadingMedia(); }, kBusyMachineWait));
        return window;
    }

    QTemporaryDir dir;
    FakeEffectPlayer *player = nullptr;
    QStringList questions;
    int answer = 1;
};

} // namespace

TEST_F(EditWindow, OpensOnTheTabOfItsTypeAndPlaysAfterTheDeferredStart)
{
    const struct
    {
        int type;
        int tab;
        bool editorShown;
    } cases[] = {{1, EffectWindowController::CropTab, true},
                 {2, EffectWindowController::EffectTab, false},
                 {4, EffectWindowController::SubtitleTab, false},
                 {5, EffectWindowController::AudioTab, false},
                 {9, EffectWindowController::EffectTab, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        auto item = videoItem();
        auto window = open({item}, c.type);
        EXPECT_EQ(window->selectedTab(), c.tab);
        EXPECT_EQ(window->cropWindow()->isVisible(), c.editorShown);
        EXPECT_TRUE(player->isPlay());
        // An item without trim sections got one over its whole length.
        ASSERT_EQ(item->trimSections().size(), 1);
        EXPECT_DOUBLE_EQ(item->trimLength(), 2.0);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit - clip"));
        if (c.editorShown) {
            // Over the original preview, the whole picture framed: 480 x 270 shows 1920 x 1080 fully.
            EXPECT_EQ(window->cropWindow()->geometry().size(), window->sourcePlayerView()->size());
            EXPECT_EQ(window->cropWindow()->border()->cropFrame(), QRectF(0, 0, 480, 270));
        }
        // Only types 1 to 4 switch tabs when another item is shown.
        window->loadMediaItem(videoItem(), 5);
        EXPECT_EQ(window->selectedTab(), c.tab);
    }
}

// Every tab asks the string table for its texts: a widget's own tr() would bypass it, and a mended
// English text would never be shown.
TEST_F(EditWindow, EveryTabShowsItsTextsAsTheStringTableGivesThem)
{
    const QStringList english {QStringLiteral("Original Preview"), QStringLiteral("Aspect Ratio:"),
                               QStringLiteral("Deinterlace:"),     QStringLiteral("Image Type"),
                               QStringLiteral("Font Size:"),       QStringLiteral("Replace the Original audio"),
                               QStringLiteral("Previous Frame")};
    QJsonObject table;
    for (const QString &text : english)
        table.insert(text, QStringLiteral("<%1>").arg(text));
    const QString path = dir.filePath(QStringLiteral("xx.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(table).toJson());
    file.close();
    ASSERT_TRUE(Localizer::loadTable(path));
    const auto englishAgain = qScopeGuard([] { Localizer::setLanguage(QString()); });

    auto window = open({videoItem()}, EffectWindowController::CropType);
    QSet<QString> shown;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        shown << widget->accessibleName() << widget->toolTip();
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            shown << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            shown << button->text();
    }
    for (const QString &text : english) {
        EXPECT_TRUE(shown.contains(QStringLiteral("<%1>").arg(text))) << text.toStdString();
        EXPECT_FALSE(shown.contains(text)) << text.toStdString();
    }
}

// A drag in the rectangle editor crops the item; typed sizes stay inside the picture.
TEST_F(EditWindow, CropFollowsTheEditorAndTypedSizesStayInsideThePicture)
{
    auto item = videoItem();
    auto window = open({item}, EffectWindowController::CropType);
    CropWindow *editor = window->cropWindow();
    // Drag the right edge 120 points to the left: 480 points show 1920 pixels.
    editor->changeCropRect(QRectF(0, 0, 360, 270));
    EXPECT_EQ(item->cropRect().right, 1440);
    EXPECT_EQ(window->cropViewCtrl()->cropWidthField()->text(), QStringLiteral("1440"));
    EXPECT_TRUE(window->cropViewCtrl()->isChanged());

    item->cropRect() = tagRECT {100, 50, 1000, 500};
    const struct
    {
        const char *width;
        const char *height;
        QString shownWidth;
        tagRECT expected;
    } cases[] = {
        {"5000", "300", QStringLiteral("1820"), {100, 50, 1920, 350}},
        {"0", "0", QStringLiteral("0"), {100, 50, 101, 51}},
        {"640", "9999", QStringLiteral("640"), {100, 50, 740, 1080}},
    };
    for (const auto &c : cases) {
        CropViewController *tab = window->cropViewCtrl();
        tab->cropWidthField()->setText(QString::fromLatin1(c.width));
        tab->cropHeightField()->setText(QString::fromLatin1(c.height));
        tab->controlTextDidChange();
        EXPECT_EQ(tab->cropWidthField()->text(), c.shownWidth) << c.width;
        const tagRECT r = item->cropRect();
        EXPECT_EQ(std::tuple(r.left, r.top, r.right, r.bottom),
                  std::tuple(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom))
            << c.width << " x " << c.height;
    }
    // Reset shows the whole frame again.
    window->cropViewCtrl()->clickReset();
    EXPECT_EQ(item->cropRect().right, 1920);
    EXPECT_EQ(window->cropViewCtrl()->originalSizeField()->text(), QStringLiteral("1920 X 1080"));
    EXPECT_EQ(editor->border()->cropFrame(), QRectF(0, 0, 480, 270));
}

// Every tab writes the shown item's records; Cancel with "No" puts every byte back, and items that
// "Apply to All" changed stay in the changed list.
TEST_F(EditWindow, CancelWithNoRestoresEveryRecord)
{
    auto shown = videoItem(1920, 1080, QStringLiteral("shown"));
    auto other = videoItem(1280, 720, QStringLiteral("other"));
    const QString sound = dir.filePath(QStringLiteral("tone.mp3"));
    QFile(sound).open(QIODevice::WriteOnly);
    auto window = open({shown, other}, EffectWindowController::CropType);
    const Records before(*shown);

    window->cropWindow()->changeCropRect(QRectF(40, 20, 200, 100));
    window->cropViewCtrl()->rotate(CropViewController::RotateRight);
    window->cropViewCtrl()->clickAspectBtn(3);
    window->selectTab(EffectWindowController::EffectTab);
    window->effectViewCtrl()->clickSlider(EffectViewController::Brightness, 40);
    window->effectViewCtrl()->changeEffectIndex(2);
    window->effectViewCtrl()->clickApplyEffectToAllBtn();
    window->selectTab(EffectWindowController::WatermarkTab);
    window->watermarkViewCtrl()->clickKind(WatermarkViewController::Text);
    window->watermarkViewCtrl()->controlTextDidChange(QStringLiteral("Mine"));
    window->watermarkViewCtrl()->clickWatermarkTransparencySlider(30);
    window->selectTab(EffectWindowController::SubtitleTab);
    window->subtitleViewCtrl()->clickSizeStep(1);
    window->subtitleViewCtrl()->clickTransparencySlider(40);
    window->selectTab(EffectWindowController::AudioTab);
    window->audioViewCtrl()->clickVolumeSlider(150);
    window->audioViewCtrl()->clickCheckAudio(true);
    window->audioViewCtrl()->chooseAudioFile(sound);

    // What each tab wrote.
    EXPECT_EQ(shown->cropRect().right - shown->cropRect().left, 800);
    EXPECT_EQ(shown->rotation().rotateAngle, 3u);
    EXPECT_EQ(shown->imageResizeModel(), 3);
    EXPECT_EQ(shown->effect().brightness, 40);
    EXPECT_EQ(WCharToString(shown->effect().filterGuid), QStringLiteral("{WARM}"));
    EXPECT_EQ(shown->watermarkText(), QStringLiteral("Mine"));
    EXPECT_TRUE(shown->enableWatermark());
    EXPECT_EQ(shown->watermarkOpacity(), 70);
    EXPECT_FLOAT_EQ(shown->externalSubtitleTrans(), 0.4f);
    EXPECT_EQ(shown->effect().volume, 150);
    EXPECT_EQ(player->audioFile, sound);
    EXPECT_FALSE(Records(*shown) == before);

    answer = 1; // "No"
    window->clickCancelBtn();
    EXPECT_TRUE(questions.contains(QStringLiteral("Do you want to save the changes before you cancel?")));
    EXPECT_TRUE(Records(*shown) == before);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->changedMediaItemArray(), IM_MediaItemList {other});
}

TEST_F(EditWindow, ClosingTheQuestionKeepsTheWindowAndTheEdits)
{
    auto item = videoItem();
    auto window = open({item}, EffectWindowController::EffectType);
    window->effectViewCtrl()->clickSlider(EffectViewController::Contrast, 25);
    answer = 0;
    window->clickCancelBtn();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(item->effect().contrast, 25);
    // "Save" from the cancel question keeps the edits and lists the item.
    answer = 2;
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(item->effect().contrast, 25);
    EXPECT_EQ(window->changedMediaItemArray(), IM_MediaItemList {item});
}

// In the second between Save and the window closing, Escape and the close box have nothing left to
// ask about: they never ask the cancel question again, and nothing takes the saved edits back.
TEST_F(EditWindow, ClosingRightAfterSaveKeepsWhatWasSaved)
{
    const QString sound = dir.filePath(QStringLiteral("tone.mp3"));
    QFile(sound).open(QIODevice::WriteOnly);
    const std::function<void(EffectWindowController &)> closers[] = {
        [](EffectWindowController &window) { QTest::keyClick(&window, Qt::Key_Escape); },
        [](EffectWindowController &window) { window.close(); },
    };
    for (const auto &closeNow : closers) {
        auto item = videoItem();
        item->mediaInfo().keepOriginalAudio = false;
        item->mediaInfo().setReplacementAudioPath(sound);
        auto window = open({item}, EffectWindowController::AudioType);
        player->emitLoad();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->audioViewCtrl()->isAsyncPlay(); }, kBusyMachineWait));
        // The original sound is chosen back, and the picture turned: two tabs changed.
        window->audioViewCtrl()->clickCheckAudio(false);
        window->cropViewCtrl()->rotate(CropViewController::RotateLeft);
        questions.clear();
        answer = 1; // "No", were the question asked
        window->clickOKBtn();
        ASSERT_TRUE(window->isVisible()); // still in its closing second
        closeNow(*window);
        EXPECT_TRUE(questions.isEmpty()) << questions.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kBusyMachineWait));
        EXPECT_TRUE(item->mediaInfo().keepOriginalAudio);
        EXPECT_EQ(item->rotation().rotateAngle, 1u);
        EXPECT_EQ(window->changedMediaItemArray(), IM_MediaItemList {item});
    }
}

// "Apply to All" copies what each tab owns and nothing else, and counts the others as changed.
TEST_F(EditWindow, ApplyToAllCopiesWhatEachTabOwns)
{
    struct Case
    {
        const char *name;
        std::function<void(EffectWindowController &)> edit;
        std::function<void(EffectWindowController &)> apply;
        std::function<void(const IM_MediaItem &shown, const IM_MediaItem &other)> check;
    };
    const QList<Case> cases {
        {"crop tab: rotation and resize mode, not the crop",
         [](EffectWindowController &w) {
             w.cropViewCtrl()->rotate(CropViewController::FlipVertical);
             w.cropViewCtrl()->clickAspectBtn(2);
             w.cropWindowDidChangeRect(tagRECT {0, 0, 960, 540});
         },
         [](EffectWindowController &w) { w.cropViewCtrl()->clickApplyToAllBtn(); },
         [](const IM_MediaItem &shown, const IM_MediaItem &other) {
             EXPECT_EQ(std::memcmp(&shown.rotation(), &other.rotation(), sizeof(tagRotationData)), 0);
             EXPECT_EQ(other.imageResizeModel(), 2);
             EXPECT_EQ(other.cropRect().right, 1280);
         }},
        {"effect tab: every picture field, not the volume",
         [](EffectWindowController &w) {
             w.effectViewCtrl()->clickSlider(EffectViewController::Saturation, -30);
             w.effectViewCtrl()->setDinterlace(3);
             w.effectViewCtrl()->clickEnhance(true);
             w.effectViewCtrl()->changeEffectIndex(1);
             w.audioViewCtrl()->clickVolumeSlider(60);
         },
         [](EffectWindowController &w) { w.effectViewCtrl()->clickApplyEffectToAllBtn(); },
         [](const IM_MediaItem &shown, const IM_MediaItem &other) {
             tagEffectData expected = shown.effect();
             expected.volume = 100;
             EXPECT_EQ(std::memcmp(&expected, &other.effect(), sizeof(tagEffectData)), 0);
         }},
        {"watermark tab: the whole record",
         [](EffectWindowController &w) {
             w.selectTab(EffectWindowController::WatermarkTab);
             w.watermarkViewCtrl()->clickKind(WatermarkViewController::Text);
             w.watermarkViewCtrl()->controlTextDidChange(QStringLiteral("(c) me"));
             w.CropRectDidChange(tagRECT {10, 10, 200, 60});
         },
         [](EffectWindowController &w) { w.watermarkViewCtrl()->clickApplyToAllBtn(); },
         [](const IM_MediaItem &shown, const IM_MediaItem &other) {
             EXPECT_EQ(std::memcmp(&shown.watermarkEffect(), &other.watermarkEffect(), sizeof(tagWatermarkEffect)), 0);
             EXPECT_EQ(other.watermarkText(), QStringLiteral("(c) me"));
         }},
        {"audio tab: the volume only",
         [](EffectWindowController &w) {
             w.audioViewCtrl()->clickVolumeSlider(180);
             w.effectViewCtrl()->clickSlider(EffectViewController::Brightness, 10);
         },
         [](EffectWindowController &w) { w.audioViewCtrl()->clickApplyToAllBtn(); },
         [](const IM_MediaItem &, const IM_MediaItem &other) {
             EXPECT_EQ(other.effect().volume, 180);
             EXPECT_EQ(other.effect().brightness, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = videoItem(1920, 1080, QStringLiteral("a"));
        auto second = videoItem(1280, 720, QStringLiteral("b"));
        auto third = videoItem(1280, 720, QStringLiteral("c"));
        auto window = open({shown, second, third}, EffectWindowController::EffectType);
        c.edit(*window);
        // "Cancel" in the question changes nothing.
        answer = 2;
        const Records untouched(*second);
        c.apply(*window);
        EXPECT_TRUE(Records(*second) == untouched);
        answer = 1;
        c.apply(*window);
        for (const auto &other : {second, third})
            c.check(*shown, *other);
        EXPECT_EQ(window->changedMediaItemArray(), (IM_MediaItemList {second, third}));
    }
    // With one item in the list nothing is asked and nothing copied.
    questions.clear();
    auto alone = videoItem();
    auto window = open({alone}, EffectWindowController::EffectType);
    window->effectViewCtrl()->clickApplyEffectToAllBtn();
    window->cropViewCtrl()->clickApplyToAllBtn();
    EXPECT_TRUE(questions.isEmpty());
}

// Save lists the items that count as changed: the shown one when a tab changed it, and the ones
// "Apply to All" and earlier switches changed.
TEST_F(EditWindow, SaveListsTheChangedItems)
{
    auto first = videoItem(1920, 1080, QStringLiteral("first"));
    auto second = videoItem(1280, 720, QStringLiteral("second"));
    auto third = videoItem(1280, 720, QStringLiteral("third"));
    {
        auto window = open({first, second, third}, EffectWindowController::EffectType);
        window->audioViewCtrl()->clickVolumeSlider(120);
        window->audioViewCtrl()->clickApplyToAllBtn();
        // Only "Apply to All" changed anything: take the shown item's own change back before Save.
        window->audioViewCtrl()->clickVolumeSlider(100);
        window->effectViewCtrl()->initEffectFromMediaItem();
        window->audioViewCtrl()->initAudioParam();
        window->clickOKBtn();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kBusyMachineWait));
        EXPECT_EQ(window->changedMediaItemArray(), (IM_MediaItemList {second, third}));
    }
    {
        // Switching to the next item with "Save" keeps the first one's edits and lands on Effect.
        auto window = open({first, second, third}, EffectWindowController::CropType);
        window->cropViewCtrl()->rotate(CropViewController::RotateLeft);
        answer = 1; // "Save"
        window->playerViewCtrl()->next();
        EXPECT_TRUE(questions.contains(QStringLiteral("Do you want to save the changes you have made?")));
        EXPECT_EQ(window->playerViewCtrl()->mediaItem(), second);
        EXPECT_EQ(window->selectedTab(), EffectWindowController::EffectTab);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit - second"));
        player->emitStartPlay();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isPlayerInited(); }, kBusyMachineWait));
        window->effectViewCtrl()->clickSlider(EffectViewController::Brightness, 5);
        window->clickOKBtn();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kBusyMachineWait));
        EXPECT_EQ(window->changedMediaItemArray(), (IM_MediaItemList {first, second}));
        EXPECT_EQ(first->rotation().rotateAngle, 1u);
    }
}

TEST_F(EditWindow, WatermarkFollowsItsKindAndItsFontAndColourCount)
{
    auto item = videoItem(1280, 720);
    item->setWatermarkOpacity(70);
    auto window = open({item}, EffectWindowController::EffectType);
    window->selectTab(EffectWindowController::WatermarkTab);
    WatermarkViewController *tab = window->watermarkViewCtrl();
    // Off: None, a disabled slider at 0, no editor.
    EXPECT_EQ(tab->kind(), WatermarkViewController::NoWatermark);
    EXPECT_FALSE(tab->transparencySlider()->isEnabled());
    EXPECT_EQ(tab->transparencySlider()->value(), 0);
    EXPECT_FALSE(window->cropWindow()->isVisible());
    // Text with nothing typed keeps the editor hidden until a character is typed.
    tab->clickKind(WatermarkViewController::Text);
    EXPECT_EQ(tab->transparencySlider()->value(), 30);
    EXPECT_EQ(tab->transparencyLabel()->text(), QStringLiteral("Transparency: 30/100"));
    EXPECT_FALSE(window->cropWindow()->isVisible());
    tab->controlTextDidChange(QStringLiteral("A"));
    EXPECT_TRUE(window->cropWindow()->isVisible());
    EXPECT_EQ(window->cropWindow()->cropMode(), 1);
    EXPECT_EQ(window->cropWindow()->geometry().topLeft(), window->effectPlayerView()->geometry().topLeft());
    // A drag of the editor places the watermark.
    window->cropWindow()->changeCropRect(QRectF(240, 135, 120, 67.5));
    const tagFRECT place = item->watermarkEffect().position;
    EXPECT_NEAR(place.left, 0.5, 0.01);
    EXPECT_NEAR(place.right, 0.75, 0.01);

    // Font and colour changes are edits: the item counts as changed and Cancel takes them back.
    window->effectViewCtrl()->initEffectFromMediaItem();
    tab->initWaterMarkFromMediaItem();
    ASSERT_FALSE(tab->isChanged());
    window->changeFont(QFont(QStringLiteral("DejaVu Serif"), 30));
    EXPECT_TRUE(tab->isChanged());
    EXPECT_EQ(item->watermarkTextFontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(item->watermarkTextFontSize(), 30);
    tab->initWaterMarkFromMediaItem();
    window->changeColor(QColor(10, 20, 30));
    EXPECT_TRUE(tab->isChanged());
    EXPECT_EQ(item->watermarkTextColor().green, 20);
    EXPECT_TRUE(window->isTabsChanged());
}

// A text watermark is placed in the item as soon as it shows, inside the picture, and its box is the
// text's own extent: the preview draws it where the box is from the first character on.
TEST_F(EditWindow, ATextWatermarkIsPlacedWhereItsBoxIs)
{
    auto item = videoItem(1280, 720);
    ASSERT_FALSE(item->watermarkEffect().position.right > item->watermarkEffect().position.left);
    auto window = open({item}, EffectWindowController::EffectType);
    window->selectTab(EffectWindowController::WatermarkTab);
    WatermarkViewController *tab = window->watermarkViewCtrl();
    tab->clickKind(WatermarkViewController::Text);
    tab->controlTextDidChange(QStringLiteral("Mark"));
    const tagRECT placed = player->rcWatermarkRealRect();
    const tagFRECT &position = item->watermarkEffect().position;
    ASSERT_GT(position.right, position.left);
    ASSERT_GT(position.bottom, position.top);
    EXPECT_GE(placed.left, 0);
    EXPECT_GE(placed.top, 0);
    EXPECT_LE(placed.right, 1280);
    EXPECT_LE(placed.bottom, 720);
    // About the size of four characters of 24 pixels, not a quarter of the picture.
    EXPECT_LT(placed.right - placed.left, 160);
    EXPECT_LT(placed.bottom - placed.top, 60);
    ASSERT_TRUE(window->cropWindow()->isVisible());
    const tagRECT box = CropRectGeometry::frameToVideo(
        window->cropWindow()->holeRect(), window->cropWindow()->desVideoSize(), window->cropWindow()->referenceRect());
    EXPECT_NEAR(box.left, placed.left, 3);
    EXPECT_NEAR(box.right, placed.right, 3);
    EXPECT_NEAR(box.bottom, placed.bottom, 3);

    // A longer text widens the box from the same corner.
    tab->controlTextDidChange(QStringLiteral("Mark and more"));
    const tagRECT wider = player->rcWatermarkRealRect();
    EXPECT_EQ(wider.left, placed.left);
    EXPECT_EQ(wider.top, placed.top);
    EXPECT_GT(wider.right, placed.right);
}

// A replacement sound loads in the background: the window does not press play until it has loaded,
// leaving never waits for it, Save keeps the choice in the item and Cancel puts back the old one.
TEST_F(EditWindow, ReplacementSoundIsKeptOnSaveAndRestoredOnCancel)
{
    const QString sound = dir.filePath(QStringLiteral("tone.mp3"));
    QFile(sound).open(QIODevice::WriteOnly);
    auto item = videoItem();
    item->mediaInfo().keepOriginalAudio = false;
    item->mediaInfo().setReplacementAudioPath(sound);
    auto window = std::make_unique<EffectWindowController>(
        EffectWindowController::AudioType, nullptr, [this](QWidget *output, QWidget *source) {
            auto fake = std::make_unique<FakeEffectPlayer>(output->size(), source->size());
            player = fake.get();
            return std::pair<IM_EffectPlayer *, std::unique_ptr<QObject>>(fake.get(), std::move(fake));
        });
    window->resetMediaItemArray({item});
    window->beginWithMediaItem(item, EffectWindowController::AudioType, QRect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isPlayerInited(); }, kBusyMachineWait));
    EXPECT_TRUE(window->audioViewCtrl()->isAsyncPlay());
    EXPECT_FALSE(player->isPlay());
    EXPECT_EQ(player->audioFile, sound);
    player->emitLoad();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isPlay(); }, kBusyMachineWait));
    EXPECT_FALSE(window->audioViewCtrl()->isAsyncPlay());

    // Turning the replacement off drops it from the player; choosing another file, then Save, keeps
    // that file in the item.
    AudioViewController *tab = window->audioViewCtrl();
    tab->clickCheckAudio(false);
    EXPECT_TRUE(player->audioFile.isEmpty());
    const QString other = dir.filePath(QStringLiteral("other.mp3"));
    QFile(other).open(QIODevice::WriteOnly);
    tab->clickCheckAudio(true);
    tab->chooseAudioFile(other);
    ASSERT_TRUE(tab->isAsyncPlay()); // the fake never reports this load
    window->clickOKBtn();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kBusyMachineWait));
    EXPECT_FALSE(item->mediaInfo().keepOriginalAudio);
    EXPECT_EQ(item->mediaInfo().replacementAudioPath(), other);
    EXPECT_EQ(window->changedMediaItemArray(), IM_MediaItemList {item});

    // Another run: unticked and cancelled with "No", the item keeps its sound.
    auto again = open({item}, EffectWindowController::AudioType);
    player->emitLoad();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again->audioViewCtrl()->isAsyncPlay(); }, kBusyMachineWait));
    again->audioViewCtrl()->clickCheckAudio(false);
    answer = 1;
    again->clickCancelBtn();
    EXPECT_FALSE(again->isVisible());
    EXPECT_FALSE(item->mediaInfo().keepOriginalAudio);
    EXPECT_EQ(item->mediaInfo().replacementAudioPath(), other);
}

TEST_F(EditWindow, EffectTabShowsTheItemsFilterAndResets)
{
    auto item = videoItem();
    StringToWChar(QStringLiteral("{UNKNOWN}"), item->effect().filterGuid);
    item->effect().enhance = 1;
    auto window = open({item}, EffectWindowController::EffectType);
    EffectViewController *tab = window->effectViewCtrl();
    EXPECT_EQ(tab->imageBrowser()->currentRow(), 0); // an unknown filter shows "None"
    EXPECT_EQ(tab->imageBrowser()->count(), 3);
    EXPECT_FALSE(tab->isChanged());
    StringToWChar(QStringLiteral("{WARM}"), item->effect().filterGuid);
    tab->initEffectFromMediaItem();
    EXPECT_EQ(tab->imageBrowser()->currentRow(), 2);
    EXPECT_FALSE(tab->isChanged());
    // A click in the grid chooses the filter.
    tab->imageBrowser()->setCurrentRow(1);
    EXPECT_EQ(WCharToString(item->effect().filterGuid), QStringLiteral("{OLD-FILM}"));
    EXPECT_TRUE(tab->isChanged());
    tab->clickSlider(EffectViewController::Contrast, 50);
    tab->setDinterlace(2);
    tab->clickReset();
    EXPECT_EQ(WCharToString(item->effect().filterGuid), QString());
    EXPECT_EQ(item->effect().contrast, 0);
    EXPECT_EQ(item->effect().deinterlace, 0);
    EXPECT_EQ(item->effect().enhance, 1); // left as it was
    EXPECT_EQ(tab->slider(EffectViewController::Contrast)->value(), 0);
}

TEST_F(EditWindow, SubtitleSizesStayBetween9And144)
{
    auto item = videoItem();
    item->setExternalSubtitleFontSize(144);
    auto window = open({item}, EffectWindowController::SubtitleType);
    SubtitleViewController *tab = window->subtitleViewCtrl();
    tab->clickSizeStep(1);
    EXPECT_EQ(item->externalSubtitleFontSize(), 144);
    EXPECT_TRUE(tab->isChanged());
    tab->sizeField()->setText(QStringLiteral("200"));
    tab->sizeFieldEdited();
    EXPECT_EQ(tab->sizeField()->text(), QStringLiteral("144"));
    tab->sizeField()->setText(QStringLiteral("5"));
    tab->sizeFieldEditingFinished();
    EXPECT_EQ(tab->sizeField()->text(), QStringLiteral("144"));
    tab->sizeField()->setText(QStringLiteral("20"));
    tab->sizeFieldEditingFinished();
    EXPECT_EQ(item->externalSubtitleFontSize(), 20);
    item->setExternalSubtitleFontSize(9);
    tab->clickSizeStep(-1);
    EXPECT_EQ(item->externalSubtitleFontSize(), 9);
}

// The style row: a colour well that shows the subtitle's colour, the three position segments with
// Bottom chosen at first, and a search button that is there only when a search page is configured.
TEST_F(EditWindow, SubtitleColourPositionAndSearch)
{
    auto item = videoItem();
    auto window = open({item}, EffectWindowController::SubtitleType);
    SubtitleViewController *tab = window->subtitleViewCtrl();
    using P = SubtitleViewController::Position;
    const auto faces = [tab] {
        QStringList names;
        for (P p : {P::Top, P::Middle, P::Bottom})
            names << tab->positionButton(p)->normalSliceName()
                    + (tab->positionButton(p)->isChecked() ? QStringLiteral("*") : QString());
        return names;
    };
    EXPECT_EQ(
        faces(),
        (QStringList {QStringLiteral("window-118_"), QStringLiteral("window-183_"), QStringLiteral("window-128_*")}));
    EXPECT_EQ(tab->positionButton(P::Bottom)->imageName(), QStringLiteral("window"));
    EXPECT_EQ(tab->positionButton(P::Bottom)->drawMode(), 2);
    EXPECT_EQ(tab->positionButton(P::Top)->hoverSliceName(), QStringLiteral("window-118_"));
    tab->clickBtnPostion(P::Top);
    EXPECT_EQ(
        faces(),
        (QStringList {QStringLiteral("window-120_*"), QStringLiteral("window-183_"), QStringLiteral("window-129_")}));
    EXPECT_EQ(tab->positionSlider()->value(), 0);
    tab->clickBtnPostion(P::Middle);
    EXPECT_EQ(
        faces(),
        (QStringList {QStringLiteral("window-118_"), QStringLiteral("window-278_*"), QStringLiteral("window-129_")}));
    EXPECT_EQ(tab->positionSlider()->value(), 50);

    // The well shows the item's colour and follows the colour panel.
    const RGBCOLOR own = item->externalSubtitleColor();
    EXPECT_EQ(tab->colorWell()->color(), QColor(own.red, own.green, own.blue, own.alpha));
    window->changeColor(QColor(200, 40, 10));
    EXPECT_EQ(tab->colorWell()->color(), QColor(200, 40, 10));
    EXPECT_TRUE(tab->colorWell()->accessibleName().size() > 0);

    QList<QUrl> opened;
    LinkOpener::setOpenerForTesting([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(tab->searchButton()->isHidden());
    tab->setSubtitleSearchAddress(QUrl(QStringLiteral("https://subtitles.example/search")));
    EXPECT_FALSE(tab->searchButton()->isHidden());
    tab->searchButton()->click();
    EXPECT_EQ(opened, QList<QUrl> {QUrl(QStringLiteral("https://subtitles.example/search"))});
    tab->setSubtitleSearchAddress(QUrl(QStringLiteral("not an address")));
    EXPECT_TRUE(tab->searchButton()->isHidden());
    LinkOpener::setOpenerForTesting({});
}

// The track window stays while the file panel asks for a subtitle file and goes once it is answered:
// it never stays open behind the editor.
TEST_F(EditWindow, AddingASubtitleFileClosesTheTrackWindow)
{
    const QString srt = dir.filePath(QStringLiteral("extra.srt"));
    {
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:00:01,000\nHi\n");
    }
    auto item = videoItem();
    auto window = open({item}, EffectWindowController::SubtitleType);
    SubtitleViewController *tab = window->subtitleViewCtrl();
    for (bool choose : {false, true}) {
        tab->clickSubtitleTrackBtn();
        ASSERT_TRUE(tab->isTrackWindowVisible());
        tab->clickAddSubtitle();
        auto *panel = window->findChild<QFileDialog *>();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(tab->isTrackWindowVisible());
        if (choose) {
            panel->selectFile(srt);
            static_cast<QDialog *>(panel)->accept(); // the file dialog's own accept checks the choice
        } else {
            panel->reject();
        }
        EXPECT_FALSE(tab->isTrackWindowVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<QFileDialog *>(); }, kBusyMachineWait));
    }
    EXPECT_TRUE(item->externalSubtitlePathArray().contains(srt));
}

namespace {

QStringList rowTitles(const QList<RowSubtitles::Row> &rows)
{
    QStringList titles;
    for (const auto &row : rows)
        titles << row.title + (row.checked ? QStringLiteral(" *") : QString());
    return titles;
}

} // namespace

// The track window lists the file beside the source and the clip's own tracks, last first; each
// choice reaches the item and the preview; keep-all marks every track; an added file is read in the
// background, gets its language from its name and becomes the choice; Cancel with "No" undoes it all.
TEST_F(EditWindow, SubtitleTrackWindowChoosesKeepsAndAddsTracks)
{
    IM_MediaItem::setMultiTrackFormatTest([](int) { return true; });
    const QString film = EditorTestMedia::filmWithSubtitles(dir);
    auto item = TranscodeTestSupport::itemFor(film);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->subtitleDescriptions().size(), 2);
    const QStringList streams = item->subtitleDescriptions();
    item->setIndexOfSelectedSubtitle(1); // the German track, as chosen in the list row
    item->setValue(QStringLiteral("isNoSubtitleKey"), false);
    auto window = open({item}, EffectWindowController::SubtitleType);
    SubtitleViewController *tab = window->subtitleViewCtrl();

    // The file beside the source is read when the item is shown, without changing the choice.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !tab->isReadingFiles() && tab->trackRows().size() == 3; }, kBusyMachineWait));
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
    EXPECT_FALSE(item->useExternalSubtitle());
    const Records before(*item);
    EXPECT_EQ(rowTitles(tab->trackRows()),
              (QStringList {QStringLiteral("film.fr"), streams.at(1) + QStringLiteral(" *"), streams.at(0)}));
    EXPECT_EQ(tab->choiceTitle(), streams.at(1));
    EXPECT_EQ(item->mediaInfo().externalSubtitleEntry(0).language, QStringLiteral("fr"));
    EXPECT_FALSE(tab->isChanged());
    EXPECT_TRUE(tab->isKeepAllEnabled());

    tab->clickSubtitleTrackBtn();
    ASSERT_TRUE(tab->isTrackWindowVisible());
    ASSERT_TRUE(tab->trackView()->showsList());
    DialogTestSupport::expectAccessibleControls(*tab);
    DialogTestSupport::expectAccessibleControls(*tab->trackView());
    // The clip's first track is the last row.
    tab->trackView()->table()->selectRow(2);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 0);
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_EQ(rowTitles(tab->trackRows()),
              (QStringList {QStringLiteral("film.fr"), streams.at(1), streams.at(0) + QStringLiteral(" *")}));
    EXPECT_EQ(tab->choiceTitle(), streams.at(0));
    EXPECT_TRUE(tab->isStyleEnabled());
    EXPECT_TRUE(tab->isChanged());

    tab->trackView()->keepAllButton()->click();
    EXPECT_TRUE(item->isKeepAllSubtitle());
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_TRUE(item->mediaInfo().subtitleStream(0).selected);
    EXPECT_TRUE(item->mediaInfo().subtitleStream(1).selected);
    EXPECT_TRUE(item->mediaInfo().externalSubtitleEntry(0).selected);
    EXPECT_EQ(tab->choiceTitle(), QStringLiteral("Keep all subtitle track(s)"));
    EXPECT_EQ(tab->trackView()->keepAllButton()->state(), 1);
    EXPECT_FALSE(tab->trackRows().at(2).checked);

    tab->trackView()->noSubtitleButton()->click();
    EXPECT_TRUE(item->isNoSubtitle());
    EXPECT_FALSE(item->isKeepAllSubtitle());
    EXPECT_FALSE(item->mediaInfo().subtitleStream(0).selected);
    EXPECT_EQ(tab->choiceTitle(), QStringLiteral("No Subtitle"));
    EXPECT_FALSE(tab->isStyleEnabled());

    // A new file: read in the background, then listed first and chosen.
    const QString talk = dir.filePath(QStringLiteral("talk.en.srt"));
    QFile file(talk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    file.close();
    ASSERT_TRUE(tab->addExternalSubtitle(talk));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !tab->isReadingFiles() && tab->trackRows().size() == 4; }, kBusyMachineWait));
    EXPECT_EQ(rowTitles(tab->trackRows()).first(), QStringLiteral("talk.en *"));
    EXPECT_EQ(item->mediaInfo().externalSubtitleEntry(1).language, QStringLiteral("en"));
    EXPECT_TRUE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePath(), talk);
    EXPECT_EQ(tab->choiceTitle(), QStringLiteral("talk.en"));
    // The same file again adds nothing and keeps the choice.
    ASSERT_TRUE(tab->addExternalSubtitle(talk));
    EXPECT_FALSE(tab->isReadingFiles());
    EXPECT_EQ(tab->trackRows().size(), 4);
    EXPECT_EQ(item->externalSubtitlePath(), talk);
    // A file that does not exist is refused.
    EXPECT_FALSE(tab->addExternalSubtitle(dir.filePath(QStringLiteral("missing.srt"))));

    answer = 1; // "No"
    window->clickCancelBtn();
    EXPECT_TRUE(Records(*item) == before);
    // The file added in the window is forgotten with the rest.
    EXPECT_EQ(item->externalSubtitlePathArray(), QStringList {dir.filePath(QStringLiteral("film.fr.srt"))});
    EXPECT_EQ(item->mediaInfo().externalSubtitleCount(), 1);
    IM_MediaItem::setMultiTrackFormatTest({});
}

// The tip beside "Keep all subtitle track(s)" promises MP4 and MOV every subtitle only where the clip
// has text tracks alone; a clip with a picture track (its first track, told as a DVD's) is told that
// MKV alone keeps such tracks and how to get it onto the video instead.
TEST_F(EditWindow, SubtitleKeepTipTellsWherePictureSubtitlesGo)
{
    IM_MediaItem::setMultiTrackFormatTest([](int) { return true; });
    const auto restore = qScopeGuard([] { IM_MediaItem::setMultiTrackFormatTest({}); });
    const QString textTip = Localizer::string(
        QStringLiteral("When choose mp4 or mov, all the subtitles will be saved for internal subtitles."));
    const QString pictureTip = QStringLiteral(
        "When you choose MP4 or MOV, the text subtitles are saved as internal subtitles. Picture subtitles (DVD, "
        "DVB, Blu-ray) are kept in MKV only: choose one below to print it on video.");
    const QString film = EditorTestMedia::filmWithSubtitles(dir);
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture track" : "with text tracks");
        auto item = TranscodeTestSupport::itemFor(film);
        ASSERT_TRUE(item);
        if (picture) {
            MediaInfo::SubtitleStream stream = item->mediaInfo().subtitleStream(0);
            stream.fourCC = StringToFourCC(QStringLiteral("DVDS"));
            ASSERT_TRUE(item->mediaInfo().setSubtitleStream(0, stream));
        }
        auto window = open({item}, EffectWindowController::SubtitleType);
        SubtitleViewController *tab = window->subtitleViewCtrl();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->isReadingFiles() && tab->trackRows().size() == 3; }, 10000));
        tab->clickSubtitleTrackBtn();
        ASSERT_TRUE(tab->isTrackWindowVisible());
        const MGHoverButton *tip = tab->trackView()->keepTipButton();
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->toolTip().toStdString(), (picture ? pictureTip : textTip).toStdString());
        EXPECT_EQ(tip->accessibleName().toStdString(), (picture ? pictureTip : textTip).toStdString());
    }
}

// An item without any subtitle shows the short track window: nothing to list or keep.
TEST_F(EditWindow, SubtitleTrackWindowOfAnItemWithoutSubtitles)
{
    auto item = videoItem();
    auto window = open({item}, EffectWindowController::SubtitleType);
    SubtitleViewController *tab = window->subtitleViewCtrl();
    tab->clickSubtitleTrackBtn();
    ASSERT_TRUE(tab->isTrackWindowVisible());
    EXPECT_FALSE(tab->trackView()->showsList());
    EXPECT_FALSE(tab->trackView()->table()->isVisible());
    EXPECT_TRUE(tab->trackView()->addButton()->isVisible());
    EXPECT_FALSE(tab->isKeepAllEnabled());
    window->subtitleViewCtrl()->hiddenSubtitleTrackWindow();
    EXPECT_FALSE(tab->isTrackWindowVisible());

    // The item's record describes a fixed number of files: one more is refused, and the item's list
    // does not get a file that the record cannot describe.
    MediaInfo &info = item->mediaInfo();
    for (int i = 0; i < MediaInfo::kMaxExternalSubtitles; ++i) {
        MediaInfo::ExternalSubtitle entry;
        entry.path = QStringLiteral("/subs/%1.srt").arg(i);
        ASSERT_TRUE(info.setExternalSubtitleEntry(i, entry));
        item->externalSubtitlePathArray().append(entry.path);
    }
    ASSERT_TRUE(info.setExternalSubtitleCount(MediaInfo::kMaxExternalSubtitles));
    const QString extra = dir.filePath(QStringLiteral("extra.srt"));
    QFile file(extra);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n");
    file.close();
    EXPECT_FALSE(tab->addExternalSubtitle(extra));
    EXPECT_FALSE(item->externalSubtitlePathArray().contains(extra));
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_FALSE(tab->isReadingFiles());
}

// A double click takes the output preview full screen: the picture moves to a screen-filling window,
// the window's own buttons are ignored, floating controls come and go, and Escape brings the picture
// back, pausing a playing preview around the move and resuming it after.
TEST_F(EditWindow, OutputPreviewGoesFullScreenAndBack)
{
    auto item = videoItem();
    auto window = open({item}, EffectWindowController::EffectType);
    PlayerBackgroundView *preview = window->outputPreview();
    ASSERT_TRUE(player->isPlay());
    QTest::mouseDClick(preview, Qt::LeftButton);
    ASSERT_TRUE(preview->isFullScreenMode());
    EXPECT_TRUE(window->playerViewCtrl()->isFullScreen());
    ASSERT_TRUE(preview->fullScreenWindow());
    EXPECT_EQ(preview->window(), preview->fullScreenWindow());
    EXPECT_EQ(preview->size(), preview->fullScreenWindow()->size());
    EXPECT_TRUE(preview->isFullScreenControllerShown());
    DialogTestSupport::expectAccessibleControls(*preview->fullScreenControls());
    DialogTestSupport::expectAccessibleControls(*window->controlStrip());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->isFullScreenControllerShown(); },
                                PlayerBackgroundView::kControlsHideMs + 2000));
    QTest::mouseMove(preview, QPoint(20, 20));
    QTest::mouseMove(preview, QPoint(30, 30));
    EXPECT_TRUE(preview->isFullScreenControllerShown());

    // Cancel does nothing while in full screen; space pauses.
    window->clickCancelBtn();
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(preview, Qt::Key_Space);
    EXPECT_TRUE(player->isPause());
    QTest::keyClick(preview, Qt::Key_Space);
    ASSERT_TRUE(player->isPlay());

    player->calls.clear();
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_FALSE(preview->isFullScreenMode());
    EXPECT_FALSE(window->playerViewCtrl()->isFullScreen());
    EXPECT_EQ(preview->parentWidget(), window->effectPlayerView());
    EXPECT_EQ(preview->geometry(), QRect(QPoint(), window->effectPlayerView()->size()));
    EXPECT_EQ(player->calls, (QStringList {QStringLiteral("pause"), QStringLiteral("resume")}));
    EXPECT_TRUE(player->isPlay());

    // The strip's button enters, the floating one leaves; a paused preview stays paused.
    window->controlStrip()->fullScreenButton()->click();
    ASSERT_TRUE(preview->isFullScreenMode());
    window->playerViewCtrl()->playOrPause();
    ASSERT_TRUE(player->isPause());
    preview->fullScreenControls()->fullScreenButton()->click();
    EXPECT_FALSE(preview->isFullScreenMode());
    EXPECT_TRUE(player->isPause());
}

// An item without video shows its cover instead of the output picture: a picture far from the
// cover's size is brought to 120 x 120, one near it keeps its size, and an item without a picture
// gets the plain cover.
TEST_F(EditWindow, AudioItemsShowTheirCover)
{
    struct Case
    {
        QSize picture;
        QSize shown;
    };
    for (const Case &c : {Case {QSize(200, 200), QSize(200, 200)}, Case {QSize(100, 100), QSize(120, 120)},
                          Case {QSize(400, 400), QSize(120, 120)}, Case {QSize(), QSize(120, 120)}}) {
        SCOPED_TRACE(c.picture.width());
        auto song = videoItem(0, 0, QStringLiteral("song"));
        song->mediaInfo().videoIndicator = 0;
        if (c.picture.isValid()) {
            QImage picture(c.picture, QImage::Format_RGB32);
            picture.fill(Qt::red);
            song->setImage(picture);
        }
        const QImage cover = PlayerViewController::coverImageForItem(*song, QImage(120, 120, QImage::Format_RGB32));
        EXPECT_EQ(cover.size(), c.shown);
    }
    auto clip = videoItem();
    EXPECT_TRUE(PlayerViewController::coverImageForItem(*clip, QImage(120, 120, QImage::Format_RGB32)).isNull());

    // In the window: the cover shows for the song and goes for the clip.
    auto song = videoItem(0, 0, QStringLiteral("song"));
    song->mediaInfo().videoIndicator = 0;
    auto window = open({song, clip}, EffectWindowController::EffectType);
    EXPECT_TRUE(window->coverView()->isVisible());
    EXPECT_EQ(window->coverView()->musicCoverImg().size(), QSize(120, 120));
    EXPECT_EQ(window->coverView()->geometry(), window->outputPreview()->rect());
    window->playerViewCtrl()->next();
    EXPECT_EQ(window->playerViewCtrl()->mediaItem(), clip);
    EXPECT_FALSE(window->coverView()->isVisible());
}
