#include "ATPopupWindow.h"
#include "MAAttachedWindow.h"
#include "MTArrowPopView.h"
#include "MTArrowPopViewDelegate.h"
#include "PopupWindow.h"
#include "ThemeColor.h"
#include "ViewsTestSupport.h"
#include "ZQTextFieldURL.h"
#include "ZQWarningBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

class Windows : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        parent.setGeometry(100, 100, 400, 300);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    void TearDown() override { ZQTextFieldURL::setUrlOpener({}); }

    QWidget parent;
};

} // namespace

TEST_F(Windows, AttachedWindowOpensAtThePointAndFollowsItsParent)
{
    EXPECT_EQ(MAAttachedWindow::create(nullptr, QPoint(10, 10), &parent), nullptr);

    auto *view = new QLabel(QStringLiteral("Tip"));
    view->resize(100, 40);
    auto bubble = MAAttachedWindow::create(view, QPoint(200, 150), &parent, AttachedWindowGeometry::Below, 0);
    ASSERT_TRUE(bubble);
    bubble->show();
    const QPoint tip = parent.mapToGlobal(QPoint(200, 150));
    // Below the point: the window's top edge at the point, centred on it; the view under the arrow.
    EXPECT_EQ(bubble->geometry().top(), tip.y());
    EXPECT_EQ(bubble->geometry().left(), tip.x() - 52);
    EXPECT_EQ(view->pos(), QPoint(2, 18));
    EXPECT_TRUE(bubble->bubblePath().contains(QPointF(52, 6)));

    const QRect before = bubble->geometry();
    parent.move(parent.pos() + QPoint(50, 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bubble->geometry() == before.translated(50, 30); }, 2000));

    QSignalSpy resigned(bubble.get(), &MAAttachedWindow::didResignKey);
    QTest::keyClick(bubble.get(), Qt::Key_Escape);
    EXPECT_EQ(resigned.count(), 1);
    EXPECT_TRUE(bubble->isVisible()); // the owner decides to close

    bubble->setBorderWidth(5);
    EXPECT_EQ(bubble->borderWidth(), 2);
    bubble->setArrowBaseWidth(50);
    EXPECT_EQ(bubble->arrowBaseWidth(), 28);
    bubble->setCornerRadius(30);
    EXPECT_EQ(bubble->cornerRadius(), 8);
}

TEST_F(Windows, AttachedWindowEdgesAreSmoothAndInsideItsMask)
{
    auto *view = new QLabel(QStringLiteral("3 new downloads are ready"));
    view->resize(190, 34);
    auto bubble = MAAttachedWindow::create(view, QPoint(300, 300), nullptr, AttachedWindowGeometry::Below, 2);
    ASSERT_TRUE(bubble);
    bubble->setBackgroundColor(QColor(20, 144, 112));
    bubble->setBorderColor(Qt::white);
    bubble->setBorderWidth(1);
    QImage img(bubble->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    bubble->render(&img, QPoint(), QRegion(), {}); // the bubble alone, without the text it holds
    const QImage mask = bubble->bubbleMask().toImage();
    // The rounded corners and the arrow's slopes fade out over partly covered pixels (a shape cut to
    // whole pixels has none below half coverage), and the mask keeps every pixel the shape touches.
    int faint = 0, cut = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int alpha = img.pixelColor(x, y).alpha();
            if (alpha > 8 && alpha < 120)
                ++faint;
            if (alpha > 0 && mask.pixelIndex(x, y) == 0)
                ++cut;
        }
    EXPECT_GT(faint, 12); // cut to whole pixels: hardly any
    EXPECT_EQ(cut, 0);
}

TEST_F(Windows, PopupWindowClosesOnAClickElsewhereAndSwallowsIt)
{
    EventRecorder other;
    other.setGeometry(600, 100, 100, 100);
    other.show();
    PopupWindow popup;
    auto *inside = new EventRecorder(&popup);
    inside->setGeometry(0, 0, 80, 40);
    popup.resize(80, 40);
    QSignalSpy ended(&popup, &PopupWindow::menuEnded);

    popup.beginFakeMenu();
    ASSERT_TRUE(popup.isVisible());
    // Inside: delivered. Wheel events: dropped, even inside.
    sendMouse(inside, QEvent::MouseButtonPress, QPointF(5, 5));
    EXPECT_EQ(inside->presses, 1);
    QWheelEvent wheel(QPointF(5, 5), inside->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(inside, &wheel);
    EXPECT_EQ(inside->wheels, 0);
    EXPECT_TRUE(popup.isMenuRunning());

    // Elsewhere: the menu ends and the click is not delivered.
    sendMouse(&other, QEvent::MouseButtonPress, QPointF(5, 5));
    EXPECT_EQ(other.presses, 0);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.isMenuRunning());
    EXPECT_EQ(ended.count(), 1);
    // Afterwards the application's input is its own again.
    sendMouse(&other, QEvent::MouseButtonPress, QPointF(5, 5));
    EXPECT_EQ(other.presses, 1);
}

TEST_F(Windows, AnimatedPopupEndsWithItsFrameAndContentBack)
{
    ATPopupWindow window;
    auto *content = new QLabel(QStringLiteral("Waiting"));
    window.setContentView(content);
    window.setGeometry(200, 200, 160, 80);
    QSignalSpy finished(&window, &ATPopupWindow::popupFinished);
    window.popup();
    EXPECT_TRUE(window.isAnimating());
    EXPECT_EQ(window.geometry(), QRect(120, 160, 320, 160)); // twice the size around the same centre
    EXPECT_FALSE(content->isVisible());
    ASSERT_TRUE(finished.wait(3000));
    EXPECT_FALSE(window.isAnimating());
    EXPECT_EQ(window.geometry(), QRect(200, 200, 160, 80));
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(window.currentScale(), 1.0);
}

TEST_F(Windows, WarningBoxKeepsItsOwnCopyAndSizesForItsTexts)
{
    delete ZQWarningBox::sharedBox();
    ZQWarningBoxParameter record;
    EXPECT_EQ(zq_show_warningbox(nullptr), -1);
    EXPECT_EQ(zq_show_warningbox(&record), -1); // no box yet

    std::unique_ptr<ZQWarningBox> box(ZQWarningBox::loadSharedBox());
    ASSERT_EQ(ZQWarningBox::sharedBox(), box.get());
    {
        auto transient = std::make_unique<ZQWarningBoxParameter>();
        transient->ParentWin = &parent;
        transient->str_title = QStringLiteral("Codec needed");
        transient->str_header = QStringLiteral("Short");
        transient->str_text_c = QStringLiteral("Get it");
        EXPECT_EQ(zq_show_warningbox(transient.get()), 0);
    }
    // The caller's record is gone; the box shows its own copy.
    EXPECT_EQ(box->header()->text(), QStringLiteral("Short"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Codec needed"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->width(), int(box->defaultWindowWidth()));
    EXPECT_FALSE(box->textC()->font().underline());
    // Centred on the parent.
    EXPECT_LE((box->frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 2);

    // Space without an address does nothing.
    int opened = 0;
    ZQTextFieldURL::setUrlOpener([&](const QUrl &) { return ++opened, true; });
    QTest::keyClick(box.get(), Qt::Key_Space);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(box->isVisible());

    // A long header widens the box by the difference; Space opens the address and closes the box.
    record.str_header = QString(80, QLatin1Char('W'));
    record.str_url_c = QStringLiteral("https://example.invalid/codec");
    record.str_text_c = QStringLiteral("Download");
    record.bClickURLtoClose = true;
    EXPECT_EQ(zq_show_warningbox(&record), 0);
    EXPECT_GT(box->width(), int(box->defaultWindowWidth()));
    EXPECT_TRUE(box->textC()->font().underline());
    QTest::keyClick(box.get(), Qt::Key_Space);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(box->isVisible());

    EXPECT_EQ(zq_show_warningbox(&record), 0);
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    box.reset();
    EXPECT_EQ(ZQWarningBox::sharedBox(), nullptr);
}

TEST_F(Windows, ArrowPopViewReportsRowsInTheOrderAdded)
{
    struct Clicks : MTArrowPopViewDelegate
    {
        QList<int> rows;
        void popViewDidClickAtRowWithType(MTArrowPopView *, int row, qint64 type) override
        {
            EXPECT_EQ(type, 7);
            rows << row;
        }
    } clicks;
    MTArrowPopView view(QString(), QString(), QString(), false);
    view.resize(200, 100);
    view.setDelegate(&clicks);
    view.setType(7);
    for (const char *row : {"first", "", "second", "third"})
        view.addOneRowString(QString::fromLatin1(row));
    EXPECT_EQ(view.rows(), (QStringList {QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    // Local y measured from the bottom: 65 is the highest row (the first added), 20 the lowest.
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(50, 100 - 65));
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(50, 100 - 20));
    EXPECT_EQ(clicks.rows, (QList<int> {0, 2}));
    // Above every row: nothing.
    sendMouse(&view, QEvent::MouseButtonPress, QPointF(50, 2));
    EXPECT_EQ(clicks.rows.size(), 2);
    // Without its three images the view has the menu background of the theme.
    EXPECT_EQ(rendered(view).pixelColor(190, 50), ThemeColor::menuBackgroundColor().resolvedThemeColor());
}
