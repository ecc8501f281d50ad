// The format picker opened from the convert page: for every row from the bottom bar's button, for one
// row from its format button; the choice reaches the rows and is the next start's default; deleting
// a custom format in the picker moves the rows that used it.

#include "ConvertViewCtrl.h"

#include "AppPaths.h"
#include "ConvertTestSupport.h"
#include "ConvertingViewCtrl.h"
#include "EnCodecParamsManager.h"
#include "EncFormatMgr.h"
#include "EncSettingSheet.h"
#include "FormatDetailTCV.h"
#include "FormatSelectViewCtrl.h"
#include "FormatSelector.h"
#include "MGPullDownButton.h"
#include "MediaItemDetails.h"
#include "UserDefaults.h"
#include "tagEncodeParamEx.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace ConvertTestSupport;

namespace {

class PickerOnPage : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        auto selector = std::make_unique<FormatSelector>();
        selector->setFadeDuration(0);
        FormatSelector::installSharedFormatSelectorForTesting(std::move(selector));
        page = std::make_unique<ConvertViewCtrl>();
        page->setDialogs(&dialogs);
        page->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        page->show();
        page->convertingList().addMediaFiles(
            {fakeItem(QStringLiteral("/src/a.mp4")), fakeItem(QStringLiteral("/src/b.mp4"))});
        QCoreApplication::processEvents();
        ASSERT_EQ(rows().size(), 2);
    }
    void TearDown() override
    {
        page.reset();
        FormatSelector::installSharedFormatSelectorForTesting(nullptr);
        ConvertFixture::TearDown();
    }

    const ConvertingViewCtrl::Rows &rows() const { return page->convertingList().getMediaNodeArray(); }
    QList<int> rowFormats() const
    {
        QList<int> ids;
        for (const auto &row : rows())
            ids << row->mediaItem()->formatId();
        return ids;
    }
    FormatSelector &picker() const { return FormatSelector::sharedFormatSelector(); }
    FormatDetailTCV *cellOf(int formatID) const
    {
        FormatSelectViewCtrl *view = picker().viewController();
        const auto &formats = view->model().formatItemList();
        for (int i = 0; i < formats.size(); ++i) {
            if (formats.at(i)->iD() == formatID)
                return view->formatRow(i);
        }
        return nullptr;
    }
    // The user goes to the format's tab and sub-category and clicks it.
    void choose(int formatID) const
    {
        ASSERT_TRUE(picker().isShown());
        picker().viewController()->setFormatItemID(formatID);
        FormatDetailTCV *cell = cellOf(formatID);
        ASSERT_NE(cell, nullptr) << formatID;
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, cell->height() / 2));
    }
    void clickFormatButton() const
    {
        for (MGPullDownButton *button : page->findChildren<MGPullDownButton *>()) {
            if (button->accessibleName() == QStringLiteral("Convert all tasks to:")) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no format button";
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<ConvertViewCtrl> page;
};

TEST_F(PickerOnPage, TheBarsButtonChoosesForEveryRowAndTheChoiceSurvivesARestart)
{
    EXPECT_EQ(rowFormats(), (QList<int> {47, 47}));
    clickFormatButton();
    ASSERT_TRUE(picker().isShown());
    EXPECT_EQ(picker().delegate(), static_cast<FormatSelectorDelegate *>(page.get()));
    EXPECT_EQ(picker().viewController()->formatID(), 47);
    // Over the page's window: its right edge less 574, its top less 156.
    EXPECT_EQ(picker().window()->pos(), FormatSelector::popupLocation(page->window()->frameGeometry(), false));

    choose(58);
    EXPECT_FALSE(picker().isShown());
    EXPECT_EQ(rowFormats(), (QList<int> {58, 58}));
    EXPECT_EQ(page->convertingList().defaultFormatID(), 58);

    // On disk at once, not only when the application quits.
    EXPECT_EQ(UserDefaults(AppPaths::configFile()).integerForKey(ConvertingViewCtrl::lastUsedFormatKey()), 58);
    // A new start reads the settings file again: the list and the parameters manager find the choice.
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
    ConvertingViewCtrl restarted(0);
    EXPECT_EQ(restarted.getDefaultFormatID(), 58);
    EnCodecParamsManager manager;
    EXPECT_EQ(manager.currentFormatID(), 58);

    // Another format's settings edited (the settings sheet makes it the last used one) change neither
    // what the bar shows now nor what it shows after the next start, nor what new rows get.
    const QString shown = page->convertingList().getDefaultFormatExt();
    manager.selectedFormatForID(47);
    ASSERT_EQ(UserDefaults::standard().integerForKey(ConvertingViewCtrl::lastUsedFormatKey()), 47);
    EXPECT_EQ(page->convertingList().getDefaultFormatExt(), shown);
    EXPECT_EQ(page->convertingList().defaultFormatID(), 58);
    ConvertingViewCtrl again(0);
    EXPECT_EQ(again.getDefaultFormatID(), 58);
    EXPECT_EQ(again.getDefaultFormatExt(), shown);
}

TEST_F(PickerOnPage, ARowsButtonChoosesForThatRowOnly)
{
    rows().at(1)->clickChangeFormat();
    ASSERT_TRUE(picker().isShown());
    // Its right edge less 874: past the screen's left edge here, so the picker is moved in.
    const QPoint corner = FormatSelector::popupLocation(page->window()->frameGeometry(), true);
    const int left = page->screen()->availableGeometry().left();
    EXPECT_LT(corner.x(), left);
    EXPECT_EQ(picker().window()->pos(), QPoint(left, corner.y()));

    choose(146);
    EXPECT_EQ(rowFormats(), (QList<int> {47, 146}));
    EXPECT_EQ(page->convertingList().defaultFormatID(), 47);
    EXPECT_EQ(page->convertingList().seleteItemCtrl(), nullptr);

    // The next opening from the bar is for every row again.
    clickFormatButton();
    choose(69);
    EXPECT_EQ(rowFormats(), (QList<int> {69, 69}));
}

TEST_F(PickerOnPage, DeletingACustomFormatMovesItsRowsToTheReplacement)
{
    EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    const FormatItemPtr base = catalogue->formatItemForID(57);
    tagEncodeParamEx record {};
    base->getDefaultSettings(&record);
    const FormatItemPtr custom = catalogue->addCustomFormatFromItem(base, QStringLiteral("Mine"), record, {});
    ASSERT_TRUE(custom);

    clickFormatButton();
    choose(custom->iD());
    ASSERT_EQ(rowFormats(), (QList<int> {custom->iD(), custom->iD()}));

    clickFormatButton();
    picker().viewController()->setFormatItemID(custom->iD());
    ASSERT_NE(cellOf(custom->iD()), nullptr);
    QTest::mouseClick(cellOf(custom->iD())->btnDelete(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return rowFormats() == QList<int> {57, 57}; }, 3000)) << rowFormats().first();
    EXPECT_EQ(page->convertingList().defaultFormatID(), 57);
    EXPECT_FALSE(catalogue->formatItemForID(custom->iD()));
}

// The settings sheet as the user leaves it: whatever edit is scripted, then the confirming button.
struct ScriptedSheet : EncSettingSheet
{
    std::function<void(tagEncodeParamEx &)> edit;
    void setFormatItem(const FormatItemPtr &, const tagEncodeParamEx &param) override
    {
        m_param = param;
        if (edit)
            edit(m_param);
    }
    int runModal() override { return kConfirmCode; }
    bool hasCustomInput() const override { return false; }
    QString title() const override { return QString(); }
    const tagEncodeParamEx &encodeParam() const override { return m_param; }
    tagEncodeParamEx m_param {};
};

// The user picks a size and a bit rate of their own for the preset, as the sheet's pop-ups do.
void smallerPicture(tagEncodeParamEx &p)
{
    p.VideoParam.VideoWidth = 640;
    p.VideoParam.VideoHeight = 360;
    p.VideoParam.VideoBitrate = 900000;
    SetAutomaticOfEncParam(&p, EncAutoBit::Resolution, false);
    SetAutomaticOfEncParam(&p, EncAutoBit::VideoBitrate, false);
}

// Editing a preset with the pencil and pressing OK is a choice of that preset with the edited values:
// the row the picker was opened for (and any idle row already on the preset) takes them, its Target
// shows them, they survive a later re-application of the format (after a trim), and the picker closes.
TEST_F(PickerOnPage, OKInTheSettingsSheetGivesTheRowTheEditedValues)
{
    picker().setSheetFactory([] {
        auto sheet = std::make_unique<ScriptedSheet>();
        sheet->edit = smallerPicture;
        return sheet;
    });
    const auto sizeAndRate = [this](int index) {
        const tagEncodeParamEx &p = *rows().at(index)->mediaItem()->encodeParam();
        return QStringLiteral("%1*%2@%3")
            .arg(p.VideoParam.VideoWidth)
            .arg(p.VideoParam.VideoHeight)
            .arg(p.VideoParam.VideoBitrate);
    };
    const QString preset = sizeAndRate(0);
    ASSERT_NE(preset, QStringLiteral("640*360@900000"));

    // For one row, on another preset: that row takes it with the edited values.
    rows().at(1)->clickChangeFormat();
    ASSERT_TRUE(picker().isShown());
    picker().enCodecParamsManager().editFormatForID(58, false);
    EXPECT_FALSE(picker().isShown());
    EXPECT_EQ(rowFormats(), (QList<int> {47, 58}));
    EXPECT_EQ(sizeAndRate(1), QStringLiteral("640*360@900000"));
    EXPECT_EQ(sizeAndRate(0), preset);
    const MediaItemDetails details = rows().at(1)->details();
    EXPECT_EQ(details.dstResolution, QStringLiteral("640*360"));
    EXPECT_EQ(page->convertingList().seleteItemCtrl(), nullptr);

    // Applied again after an edit of the row: still the user's values, not the preset's.
    page->convertingList().setConverterFormat(*rows().at(1), 58);
    EXPECT_EQ(sizeAndRate(1), QStringLiteral("640*360@900000"));

    // For the whole list: every row, and the list's default.
    clickFormatButton();
    ASSERT_TRUE(picker().isShown());
    picker().enCodecParamsManager().editFormatForID(146, false);
    EXPECT_EQ(rowFormats(), (QList<int> {146, 146}));
    EXPECT_EQ(sizeAndRate(0), QStringLiteral("640*360@900000"));
    EXPECT_EQ(sizeAndRate(1), QStringLiteral("640*360@900000"));
    EXPECT_EQ(page->convertingList().defaultFormatID(), 146);

    // Choosing the preset again later keeps the values saved for it.
    clickFormatButton();
    choose(58);
    EXPECT_EQ(sizeAndRate(0), QStringLiteral("640*360@900000"));
}

} // namespace

// A format the user edits in the picker opened from the page is reported as the list's usage event.
TEST_F(PickerOnPage, AnEditedFormatIsReportedThroughTheListsAnalytics)
{
    struct ConfirmingSheet : EncSettingSheet
    {
        void setFormatItem(const FormatItemPtr &, const tagEncodeParamEx &param) override { m_param = param; }
        int runModal() override { return kConfirmCode; }
        bool hasCustomInput() const override { return false; }
        QString title() const override { return QString(); }
        const tagEncodeParamEx &encodeParam() const override { return m_param; }
        tagEncodeParamEx m_param {};
    };
    QStringList events;
    page->convertingList().setAnalyticsSender([&](const QString &category, const QString &action, const QString &,
                                                  int) { events << category + QLatin1Char('/') + action; });
    clickFormatButton();
    ASSERT_TRUE(picker().isShown());
    picker().setSheetFactory([] { return std::make_unique<ConfirmingSheet>(); });
    picker().enCodecParamsManager().editFormatForID(47, false);
    EXPECT_EQ(events, QStringList {QStringLiteral("Convert/Customformat")});
}
