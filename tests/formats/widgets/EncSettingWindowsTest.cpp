// The sheet driven by the parameters manager, and the small windows it opens.

#include "EnCodecParamsManager.h"

#include "ControlAccessibility.h"
#include "EncSheetTestSupport.h"
#include "FloatTipView.h"
#include "FloatTipWindow.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "ProfileLevelWndCtl.h"
#include "QuestionMaskWndCtl.h"
#include "SheetPlacement.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>

namespace {

// Runs the settings sheet and its helper windows as real widgets and checks what they show and
// store. Tests that need a modal run queue their steps with whenSheetRuns first, then start the
// run through the manager's editFormatForID or the sheet's runModal; the steps run inside it and
// must end it with a button. The other tests show their windows directly and read them straight
// away. Saved formats are looked up in the fixture's catalogue, which the manager shares, and its
// warnings collect in a list.
class EncSettingWindowsTest : public EncSheetFixture
{
protected:
    std::unique_ptr<EnCodecParamsManager> makeManager()
    {
        // The manager works on the fixture's catalogue, so a format it saves can be found there by
        // the test.
        auto manager = std::make_unique<EnCodecParamsManager>(catalogue);
        // Each edit gets a new sheet of the real class; whenSheetRuns casts the active modal
        // widget to that class and fails on anything else.
        manager->setSheetFactory([] { return std::make_unique<EncSettingWindowCtl>(); });
        // Messages are only recorded, so a run never waits for an answer to one. The lambda holds
        // this, so the manager must not outlive the test object.
        manager->setWarningPresenter([this](const QString &message) { warnings << message; });
        return manager;
    }

    QStringList warnings;
};

} // namespace

TEST_F(EncSettingWindowsTest, CreateMakesACustomFormatThroughTheManager)
{
    auto manager = makeManager();
    // Queued before editFormatForID, which does not return until the sheet closes; the zero timer
    // fires inside that modal run.
    whenSheetRuns([](EncSettingWindowCtl &sheet) {
        pick(sheet, List::Resolution, QStringLiteral("1280*720"));
        pick(sheet, List::AudioBitrate, QStringLiteral("Custom"));
        // The custom field takes thousands: 200 typed here is stored as 200000 below. "Custom" has
        // to be picked first.
        QTest::keyClicks(sheet.customField(4), QStringLiteral("200"));
        sheet.titleField()->setText(QStringLiteral("Travel clips"));
        sheet.createButton()->click();
    });
    manager->editFormatForID(47, false);

    const FormatItemPtr custom = catalogue->formatItemForTitle(QStringLiteral("Travel clips"));
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustomFormat());
    EXPECT_EQ(manager->currentFormatID(), custom->iD());
    tagEncodeParamEx stored;
    // Zeroed first, so that a field getDefaultSettings leaves alone reads as 0 and not as stack
    // contents.
    std::memset(&stored, 0, sizeof stored);
    custom->getDefaultSettings(&stored);
    EXPECT_EQ(stored.VideoParam.VideoWidth, 1280);
    EXPECT_EQ(stored.VideoParam.VideoHeight, 720);
    EXPECT_EQ(stored.AudioParam.AudioBitrate, 200000);
    // Picking or typing a value clears its automatic bit. The frame rate was not touched and must
    // keep its own.
    EXPECT_FALSE(IsAutomaticOfEncParam(&stored, EncAutoBit::Resolution));
    EXPECT_FALSE(IsAutomaticOfEncParam(&stored, EncAutoBit::AudioBitrate));
    EXPECT_TRUE(IsAutomaticOfEncParam(&stored, EncAutoBit::FrameRate));

    // Editing the custom format again offers its own name and saves it in place.
    whenSheetRuns([](EncSettingWindowCtl &sheet) {
        EXPECT_EQ(sheet.titleField()->text(), QStringLiteral("Travel clips"));
        EXPECT_EQ(sheet.createButton()->title(), QStringLiteral("Save"));
        pick(sheet, List::Resolution, QStringLiteral("640*480"));
        sheet.createButton()->click();
    });
    manager->editFormatForID(custom->iD(), false);
    const FormatItemPtr saved = catalogue->formatItemForTitle(QStringLiteral("Travel clips"));
    ASSERT_TRUE(saved);
    // The same ID under the same title shows that the format was changed in place and no second
    // one was added.
    EXPECT_EQ(saved->iD(), custom->iD());
    EXPECT_EQ(saved->width(), 640);
    // Covers both passes: saving a custom format under its own name must not count as a taken
    // name.
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EncSettingWindowsTest, ATakenNameKeepsTheSheetOpen)
{
    auto manager = makeManager();
    bool stillOpen = false;
    whenSheetRuns([&stillOpen](EncSettingWindowCtl &sheet) {
        sheet.titleField()->setText(QStringLiteral("HD MP4"));
        sheet.createButton()->click();
        // Read between the refused create and the cancel, because after the cancel the sheet is
        // closed in either case.
        stillOpen = sheet.isVisible();
        // The refused create leaves the modal run going, so without this click editFormatForID
        // would wait for the 20 s timer.
        sheet.cancelButton()->click();
    });
    manager->editFormatForID(47, false);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(warnings.size(), 1);
    for (const FormatItemPtr &format : catalogue->formatItems())
        EXPECT_FALSE(format->isCustomFormat()) << format->title().toStdString();
}

TEST_F(EncSettingWindowsTest, OKTakesTheSettingsAndCancelLeavesThemAlone)
{
    auto manager = makeManager();
    manager->selectedFormatForID(47);
    // A copy, not the pointer, since the manager may change its record during the edit.
    const tagEncodeParamEx before = *manager->currntEncodeParam();

    whenSheetRuns([](EncSettingWindowCtl &sheet) {
        pick(sheet, List::Resolution, QStringLiteral("1920*1080"));
        pick(sheet, List::Channel, QStringLiteral("Mono"));
        sheet.cancelButton()->click();
    });
    manager->editFormatForID(47, false);
    // Compares the whole record byte by byte, so a change in a field the test did not pick would
    // show as well.
    EXPECT_EQ(std::memcmp(manager->currntEncodeParam(), &before, sizeof before), 0);

    whenSheetRuns([](EncSettingWindowCtl &sheet) {
        pick(sheet, List::Channel, QStringLiteral("Mono"));
        sheet.okButton()->click();
    });
    manager->editFormatForID(47, false);
    EXPECT_EQ(manager->currentFormatID(), 47) << "OK makes no custom format";
    // Mono is stored as a channel count of 1.
    EXPECT_EQ(manager->currntEncodeParam()->AudioParam.AudioChnanel, 1);
    for (const FormatItemPtr &format : catalogue->formatItems())
        EXPECT_FALSE(format->isCustomFormat());
}

TEST_F(EncSettingWindowsTest, HelpWindowShowsItsTextsOverTheSheet)
{
    auto sheet = sheetFor(47);
    bool helpShown = false;
    bool sheetStillOpen = false;
    whenSheetRuns([&](EncSettingWindowCtl &s) {
        s.questionButton()->click();
        QuestionMaskWndCtl *help = s.helpWindow();
        // A failed ASSERT leaves only this lambda. The sheet then stays open until the 20 s timer
        // cancels it, and helpShown stays false.
        ASSERT_TRUE(help);
        helpShown = help->isVisible();
        EXPECT_EQ(help->windowModality(), Qt::WindowModal);
        // The questions' full-width question mark shows as a plain one where the font lacks it.
        const auto shownAs = [](const QLabel *label, const QString &key) {
            const QString text = Localizer::string(key);
            // The accessible name keeps the localized text unchanged, even where the visible label
            // had its question mark replaced.
            EXPECT_EQ(label->accessibleName(), text);
            EXPECT_TRUE(label->text() == text || label->text() == QString(text).replace(QChar(0xFF1F), u'?'))
                << label->text().toStdString();
        };
        shownAs(help->questionSmartFit(), QString::fromUtf8("What's Smart Fit\uFF1F"));
        // The comparison is exact, including the two blanks at the end of the text.
        EXPECT_EQ(help->keySmartFit()->text(),
                  QStringLiteral("Intelligently recognizes the input video's settings and preserves original "
                                 "quality.  "));
        shownAs(help->questionCustom(), QString::fromUtf8("What's Create Custom\uFF1F"));
        EXPECT_EQ(help->keyCustom()->text(),
                  QStringLiteral("Save an often-used format's settings to use next time without adjusting."));
        help->close();
        // Closing the help must leave the sheet running, so this is read before OK ends it.
        sheetStillOpen = s.isVisible() && !help->isVisible();
        s.okButton()->click();
    });
    EXPECT_EQ(sheet->runModal(), EncSettingSheet::kConfirmCode);
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(sheetStillOpen);
}

TEST_F(EncSettingWindowsTest, SmallWindowsHangFromTheirParentsTop)
{
    // Centred on the parent and 30 below its top: x is 100 + (540 - 420) / 2 = 160, y is 200 + 30
    // = 230, and the size is kept.
    EXPECT_EQ(SheetPlacement::hangingBelowTop(QRect(100, 200, 540, 418), QSize(420, 200)), QRect(160, 230, 420, 200));
    // Without a parent a window stays where it is.
    QuestionMaskWndCtl help;
    help.move(33, 44);
    // The checks below rely on runModal returning while the window is still open; close() ends it.
    help.runModal(nullptr);
    EXPECT_EQ(help.pos(), QPoint(33, 44));
    EXPECT_EQ(help.windowModality(), Qt::ApplicationModal);
    help.close();
}

TEST_F(EncSettingWindowsTest, FirstUseOpensTheHelpOnce)
{
    // The fixture sets this key to true to keep the help closed. It must be false before the sheet
    // runs for this to count as a first use.
    UserDefaults::standard().setObject(QLatin1String(EncSettingWindowCtl::kSettingTipPopedKey), false);
    auto sheet = sheetFor(47);
    bool popped = false;
    whenSheetRuns([&popped](EncSettingWindowCtl &s) {
        // The help may open a while after the sheet does, so the wait keeps events running for up
        // to 3 s.
        popped = QTest::qWaitFor([&s] { return s.helpWindow() && s.helpWindow()->isVisible(); }, 3000);
        s.okButton()->click();
    });
    sheet->runModal();
    EXPECT_TRUE(popped);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QLatin1String(EncSettingWindowCtl::kSettingTipPopedKey)));

    // Once shown, never again.
    auto second = sheetFor(47);
    whenSheetRuns([](EncSettingWindowCtl &s) {
        // Gives a delayed help window time to appear; checked at once, its absence would prove
        // nothing.
        QTest::qWait(1300);
        EXPECT_FALSE(s.helpWindow());
        s.okButton()->click();
    });
    second->runModal();
}

TEST_F(EncSettingWindowsTest, ProfileWindowSetsTheRecordsProfileAndLevel)
{
    auto sheet = sheetFor(47);
    // Sets profile 77 in the sheet's record, which the window must then open on. Level 0 is the
    // "Auto" entry.
    sheet->profilePopUp()->cmmenu()->itemWithTitle(QStringLiteral("Main"))->performAction();
    sheet->show();
    sheet->clickBtnAdvanced();
    ProfileLevelWndCtl *window = sheet->profileLevelWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->cbxProfile()->selectedTag(), 77) << "opens on the record's tags";
    EXPECT_EQ(window->cbxLevel()->selectedTag(), 0);
    QStringList levels = window->cbxLevel()->itemTitles();
    EXPECT_EQ(levels,
              (QStringList {QStringLiteral("Auto"), QStringLiteral("3"), QStringLiteral("3.1"), QStringLiteral("4"),
                            QStringLiteral("4.1"), QStringLiteral("4.2"), QStringLiteral("5"), QStringLiteral("5.1")}));
    window->cbxProfile()->selectItemWithTag(66);
    // The tag is the level times ten, so 31 selects "3.1".
    window->cbxLevel()->selectItemWithTag(31);
    window->close();
    // Read after close(), when the choices made in the window must be in the sheet's record; the
    // sheet's pop-up has to follow, 66 showing as "Baseline".
    EXPECT_EQ(sheet->encodeParam().VideoParam.CodecParam.Profile, 66);
    EXPECT_EQ(sheet->encodeParam().VideoParam.CodecParam.Level, 31);
    EXPECT_EQ(sheet->profilePopUp()->title(), QStringLiteral("Baseline"));
    sheet->hide();
}

TEST_F(EncSettingWindowsTest, TipBubbleShowsItsMessageWithLinks)
{
    EXPECT_EQ(FloatTipView::properSizeWithMessage(QString()), QSizeF(0, 0));
    const QSizeF one = FloatTipView::properSizeWithMessage(QStringLiteral("Short"));
    const QSizeF three = FloatTipView::properSizeWithMessage(QStringLiteral("Short\n\nShort"));
    EXPECT_EQ(one.width(), 200);
    EXPECT_GT(one.height(), 0);
    // The empty line between the two words counts as a row, and each of the two line breaks adds
    // 6, which makes the 12.
    EXPECT_DOUBLE_EQ(three.height(), 3 * one.height() + 12) << "three rows, two paragraph gaps";
    // 120 letters without a blank: the text must also break inside a word to stay within the fixed
    // width.
    const QSizeF wrapped = FloatTipView::properSizeWithMessage(QString(120, QLatin1Char('w')));
    EXPECT_GE(wrapped.height(), 3 * one.height()) << "a long line wraps";

    QWidget anchor;
    anchor.setGeometry(50, 60, 100, 30);
    anchor.show();
    FloatTipWindow tip(nullptr);
    // The link is laid over the word "guide" in the message, so the plain text stays the same and
    // only the HTML gains the address.
    tip.showMessage(QStringLiteral("Read the guide for more."), &anchor,
                    {{QStringLiteral("guide"), QStringLiteral("https://example.invalid/guide")}});
    ASSERT_TRUE(tip.view());
    EXPECT_TRUE(tip.isVisible());
    const QString html = tip.view()->messageView()->toHtml();
    EXPECT_TRUE(tip.view()->messageView()->toPlainText().contains(QStringLiteral("Read the guide for more.")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"https://example.invalid/guide\""))) << html.toStdString();
    EXPECT_EQ(tip.size(), tip.view()->size());
    // The - 1 also lets the tip touch the control: with its right edge at 150, an x of 150 passes
    // and 149 fails.
    EXPECT_GT(tip.x(), anchor.mapToGlobal(QPoint(anchor.width(), 0)).x() - 1) << "to the right of the control";
    tip.close();
}

TEST_F(EncSettingWindowsTest, ControlsAreAccessible)
{
    // Installed before the first interface is queried, because Qt keeps the interface it has once
    // made for a widget.
    ControlAccessibility::install();
    auto sheet = sheetFor(47);
    sheet->show();
    const auto check = [](QWidget &window) {
        // Counted so that the check cannot pass on a window where no control was found.
        int controls = 0;
        for (QWidget *w : window.findChildren<QWidget *>()) {
            if (!w->isVisibleTo(&window))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_TRUE(iface) << w->metaObject()->className();
            const QAccessible::Role role = iface->role();
            if (role != QAccessible::Button && role != QAccessible::CheckBox && role != QAccessible::ComboBox
                && role != QAccessible::EditableText)
                continue;
            ++controls;
            EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
            // A text field needs only a name; the other roles must also offer an action to press,
            // toggle or open a menu.
            if (role != QAccessible::EditableText) {
                ASSERT_TRUE(iface->actionInterface()) << iface->text(QAccessible::Name).toStdString();
                const QStringList actions = iface->actionInterface()->actionNames();
                EXPECT_TRUE(actions.contains(QAccessibleActionInterface::pressAction())
                            || actions.contains(QAccessibleActionInterface::toggleAction())
                            || actions.contains(QAccessibleActionInterface::showMenuAction()))
                    << iface->text(QAccessible::Name).toStdString();
            }
        }
        EXPECT_GT(controls, 0);
    };
    check(*sheet);
    // The pop-ups are named by their row, not by their value; the icon button by its tool tip.
    QAccessibleInterface *resolution = QAccessible::queryAccessibleInterface(sheet->popUp(List::Resolution));
    EXPECT_EQ(resolution->text(QAccessible::Name), QStringLiteral("Resolution:"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet->questionButton())->text(QAccessible::Name),
              sheet->questionButton()->toolTip());

    sheet->clickBtnAdvanced();
    // The second window gets the same check while it is open, since hidden controls are skipped.
    check(*sheet->profileLevelWindow());
    sheet->profileLevelWindow()->close();
    sheet->hide();
}
