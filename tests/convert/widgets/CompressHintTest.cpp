// The one-time hint at the first row's compress button.

#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "ConverterTableView.h"
#include "ConvertingListView.h"
#include "ConvertingViewCtrl.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MediaItemView.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace ConvertTestSupport;

namespace {

class CompressHint : public ConvertFixture
{
protected:
    std::unique_ptr<ConvertViewCtrl> pageWithRows(const QStringList &names)
    {
        auto page = std::make_unique<ConvertViewCtrl>();
        page->setDialogs(&dialogs);
        page->resize(1100, 700);
        page->show();
        QStringList clips;
        for (const QString &name : names)
            clips << clip(1.0, name);
        page->addFilesFromOtherModel(clips);
        page->startShowView();
        EXPECT_TRUE(waitFor(
            [&] { return page->convertingView().tableView()->shownRowWidgets().size() == names.size(); }, 30000));
        return page;
    }

    ScriptedDialogs dialogs;
};

TEST_F(CompressHint, TheFirstRowPointsAtItsCompressButtonOnceAndOKClosesTheHint)
{
    const QString key = ConvertingListView::compressHintShownKey();
    ASSERT_FALSE(UserDefaults::standard().boolForKey(key));
    auto page = pageWithRows({QStringLiteral("hint-a.mp4"), QStringLiteral("hint-b.mp4")});
    ConvertingListView &view = page->convertingView();
    ASSERT_TRUE(waitFor([&] { return view.compressHint() && view.compressHint()->isVisible(); }, 5000));
    QWidget *hint = view.compressHint();
    const QLabel *text = hint->findChild<QLabel *>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), Localizer::string(QStringLiteral("New feature: Hit to compress the video size.")));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(key));
    // Below the first row's compress button.
    const auto *row = static_cast<MediaItemView *>(view.tableView()->rowWidget(0));
    const QRect button(row->compressButton()->mapToGlobal(QPoint(0, 0)), row->compressButton()->size());
    EXPECT_GE(hint->geometry().top(), button.bottom());
    EXPECT_LE(std::abs(hint->geometry().center().x() - button.center().x()), 2);

    auto *ok = hint->findChild<QPushButton *>();
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return !view.compressHint(); }, 5000));

    // Shown once: a list shown later says nothing more.
    page.reset();
    auto again = pageWithRows({QStringLiteral("hint-c.mp4")});
    // The hint would be decided in the turn after the row was made.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(again->convertingView().compressHint());
}

TEST_F(CompressHint, GoesWhenTheRowsMoveAwayFromUnderIt)
{
    auto page = pageWithRows({QStringLiteral("hint-d.mp4"), QStringLiteral("hint-e.mp4")});
    ConvertingListView &view = page->convertingView();
    ASSERT_TRUE(waitFor([&] { return view.compressHint() && view.compressHint()->isVisible(); }, 5000));
    // A window too low for both rows: the list scrolls to the second.
    page->resize(page->width(), page->minimumSizeHint().height());
    QScrollBar *bar = view.tableView()->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }, 5000));
    bar->setValue(bar->maximum());
    EXPECT_TRUE(waitFor([&] { return !view.compressHint(); }, 5000));
}

// A modal window up when the first row shows (the list of files that failed to load, say): the hint
// would cover its buttons, so it waits until that window is done.
TEST_F(CompressHint, WaitsForAModalWindowToBeDone)
{
    QDialog report;
    report.setModal(true);
    report.resize(300, 200);
    report.show();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == &report; }, 5000));
    auto page = pageWithRows({QStringLiteral("hint-f.mp4")});
    ConvertingListView &view = page->convertingView();
    // The hint would be decided in the turn after the row was made.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.compressHint());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(ConvertingListView::compressHintShownKey()));

    report.hide();
    EXPECT_TRUE(waitFor([&] { return view.compressHint() && view.compressHint()->isVisible(); }, 5000));
}

} // namespace
