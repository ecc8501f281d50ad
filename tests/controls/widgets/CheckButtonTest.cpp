/*
 * Drives a check button and several table cell delegates with synthetic input and judges them by
 * state, chosen image and painted pixels. The button tests send enter, press and release straight
 * to the widget, then compare its current image with the named slice. The table tests click in a
 * real view, so a toggle has to travel from the viewport through the delegate into the model. The
 * painting tests skip the view: they call paint on an image of known colour and count or measure
 * what changed. The fixture loads the dark theme and the skin before each test, which the image
 * lookups rely on.
 */
#include "ControlsTestSupport.h"
#include "MGCheckButton.h"
#include "MGTableViewCheckCell.h"
#include "UIManager.h"
#include "ZQTableViewLineCell.h"
#include "ZQTableViewTokenCell.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>

using namespace ControlsTest;

using CheckButtons = Fixture;

TEST_F(CheckButtons, AClickTogglesAndReports)
{
    MGCheckButton box(QStringLiteral("Don't ask again"));
    box.resize(160, 20);
    QSignalSpy clicked(&box, &QAbstractButton::clicked);
    EXPECT_EQ(box.state(), 0);
    EXPECT_FALSE(box.currentImage().isNull());
    click(box, QPoint(8, 10));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(box.state(), 1);
    EXPECT_TRUE(box.isChecked());
    click(box, QPoint(8, 10));
    EXPECT_EQ(box.state(), 0);
    // keys work like a click
    box.setFocus();
    // Key events need no pointer position, and the space key toggles on its release, which
    // keyClick includes.
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.state(), 1);
}

TEST_F(CheckButtons, HoverAndPressChangeTheImageUntilTheMouseLeaves)
{
    MGCheckButton box;
    box.resize(20, 20);
    // Taken before the enter event, so the later comparison shows that hovering really changes the
    // painted pixels.
    const QImage normal = grab(box);
    enter(box);
    EXPECT_EQ(box.currentInteraction(), CheckBoxLook::Interaction::Hover);
    EXPECT_EQ(box.stateImage(CheckBoxLook::Interaction::Hover, 0).sliceName(), QStringLiteral("Slice-picture-115_"));
    EXPECT_FALSE(sameImage(grab(box), normal));
    press(box, QPoint(8, 10));
    EXPECT_EQ(box.currentInteraction(), CheckBoxLook::Interaction::Pressed);
    release(box, QPoint(8, 10));
    // No leave event was sent, yet the release goes to Normal and not back to Hover.
    EXPECT_EQ(box.currentInteraction(), CheckBoxLook::Interaction::Normal);
}

TEST_F(CheckButtons, RadioStyleShowsTheOtherStateWhilePressed)
{
    MGCheckButton radio;
    radio.setCheckBoxStyle(1);
    radio.resize(20, 20);
    press(radio, QPoint(8, 10));
    // The state is still 0 here: the press only previews the checked image, and the release makes
    // the change.
    EXPECT_EQ(radio.currentImage(), UIManager::sliceNamedInMain(QStringLiteral("Radio_Checked_Normal")));
    release(radio, QPoint(8, 10));
    EXPECT_EQ(radio.state(), 1);
    press(radio, QPoint(8, 10));
    EXPECT_EQ(radio.currentImage(), UIManager::sliceNamedInMain(QStringLiteral("Radio_Unchecked_Normal")));
    release(radio, QPoint(8, 10));
    // unknown styles change nothing
    radio.setCheckBoxStyle(7);
    EXPECT_EQ(radio.stateImage(CheckBoxLook::Interaction::Normal, 1).sliceName(),
              QStringLiteral("Radio_Checked_Normal"));
}

TEST_F(CheckButtons, DisabledTakesNoInputAndShowsTheDisabledImage)
{
    MGCheckButton box;
    box.resize(20, 20);
    box.setEnabled(false);
    // Qt drops mouse button events for a disabled widget but still delivers enter events, so the
    // hover flag depends on the button's own check.
    enter(box);
    click(box, QPoint(8, 10));
    EXPECT_EQ(box.state(), 0);
    EXPECT_FALSE(box.isMouseOver());
    EXPECT_EQ(box.currentImage(), UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-117_")));
}

TEST_F(CheckButtons, MixedAndUnknownStates)
{
    MGCheckButton box;
    box.resize(20, 20);
    box.setState(-1);
    EXPECT_EQ(box.currentImage(), UIManager::sliceNamedInMain(QStringLiteral("mainform-287")));
    click(box, QPoint(8, 10));
    // A click on the mixed state leads to checked, not to unchecked.
    EXPECT_EQ(box.state(), 1);
    // a state without an image falls back to the standard drawing
    box.setState(5);
    EXPECT_TRUE(box.currentImage().isNull());
    // Grabbing forces a paint while there is no image, which exercises the fallback.
    EXPECT_FALSE(grab(box).isNull());
}

namespace {

// A one-column table with three unchecked rows, drawn and edited by the delegate under test. The
// view takes ownership of neither the model nor the delegate, so both are members beside it; the
// items belong to the model once set.
struct CheckTable
{
    QStandardItemModel model {3, 1};
    QTableView view;
    MGTableViewCheckCell cell;

    CheckTable()
    {
        for (int r = 0; r < 3; ++r) {
            auto *item = new QStandardItem;
            item->setCheckable(true);
            item->setCheckState(Qt::Unchecked);
            model.setItem(r, 0, item);
        }
        view.setModel(&model);
        view.setItemDelegateForColumn(0, &cell);
        view.resize(200, 150);
        view.show();
    }
    // The point is in viewport coordinates, so clicks at it must go to view.viewport() and not to
    // the view.
    QPoint centre(int row) { return view.visualRect(model.index(row, 0)).center(); }
    Qt::CheckState state(int row) { return model.item(row)->checkState(); }
};

} // namespace

TEST_F(CheckButtons, TableCheckCellTogglesOnAClick)
{
    CheckTable t;
    click(*t.view.viewport(), t.centre(0));
    EXPECT_EQ(t.state(0), Qt::Checked);
    click(*t.view.viewport(), t.centre(0));
    EXPECT_EQ(t.state(0), Qt::Unchecked);
}

TEST_F(CheckButtons, HiddenOrDisabledTableCheckCellTakesNoClicks)
{
    CheckTable t;
    // Row 1 is hidden through its own data role and stays enabled, so this covers a different path
    // from the disabled row 2.
    t.model.item(1)->setData(true, MGTableViewCheckCell::HiddenRole);
    click(*t.view.viewport(), t.centre(1));
    EXPECT_EQ(t.state(1), Qt::Unchecked);
    t.model.item(2)->setEnabled(false);
    click(*t.view.viewport(), t.centre(2));
    EXPECT_EQ(t.state(2), Qt::Unchecked);

    // the hidden one draws nothing; the visible one draws its image
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 40, 30);
    opt.state = QStyle::State_Enabled;
    t.cell.paint(&p, opt, t.model.index(1, 0));
    p.end();
    // Tolerance 0 over all 1200 pixels means that not one was touched, so the same image can serve
    // as the ground for the visible cell.
    EXPECT_EQ(countNear(img, Qt::black, 0), 40 * 30);
    QPainter p2(&img);
    t.cell.paint(&p2, opt, t.model.index(0, 0));
    p2.end();
    EXPECT_LT(countNear(img, Qt::black, 0), 40 * 30);
}

TEST_F(CheckButtons, TokenTextSitsInTheMiddleOfItsPill)
{
    // The letters' ink is centred in the tag within a pixel, both ways, for left-aligned and centred
    // cells of any height.
    struct Case
    {
        int height;
        bool centred;
    };
    for (const Case &c : {Case {24, false}, Case {40, false}, Case {24, true}, Case {31, true}}) {
        QStandardItemModel model(1, 1);
        auto *item = new QStandardItem(QStringLiteral("MKV"));
        // White letters can be told apart by brightness from both the tag and the black ground.
        item->setForeground(Qt::white);
        if (c.centred)
            item->setTextAlignment(Qt::AlignCenter);
        model.setItem(0, 0, item);
        ZQTableViewTokenCell token;
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 120, c.height);
        QImage img(opt.rect.size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        token.paint(&p, opt, model.index(0, 0));
        p.end();
        QRect tag, ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // Pixels of exactly the tag colour extend the tag's bounding box and bright ones
                // extend the ink's. Darker blended edge pixels count for neither.
                const QColor px = img.pixelColor(x, y);
                if (px == ZQTableViewTokenCell::tagColor())
                    tag |= QRect(x, y, 1, 1);
                else if (px.red() > 150)
                    ink |= QRect(x, y, 1, 1);
            }
        // Without ink the centres below would mean nothing, so the test stops here.
        ASSERT_FALSE(ink.isEmpty());
        ASSERT_TRUE(tag.contains(ink));
        // QRect::center works in whole pixels; the conversion keeps the halves, which matter
        // against a tolerance of one pixel.
        const QRectF tagF(tag), inkF(ink);
        EXPECT_NEAR(inkF.center().y(), tagF.center().y(), 1.0) << c.height << (c.centred ? " centred" : "");
        EXPECT_NEAR(inkF.center().x(), tagF.center().x(), 1.0) << c.height << (c.centred ? " centred" : "");
    }
}

TEST_F(CheckButtons, TokenAndLineCells)
{
    QStandardItemModel model(2, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("MP4")));
    model.setItem(1, 0, new QStandardItem(QString()));
    ZQTableViewTokenCell token;
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 100, 24);
    // Paints one cell on a fresh white image, so the pixel counts of different cells do not mix.
    auto paint = [&](QStyledItemDelegate &d, const QModelIndex &index) {
        QImage img(100, 24, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        d.paint(&p, opt, index);
        return img;
    };
    EXPECT_GT(countNear(paint(token, model.index(0, 0)), ZQTableViewTokenCell::tagColor(), 0), 500);
    // An empty text gets no tag at all, not just an empty one.
    EXPECT_EQ(countNear(paint(token, model.index(1, 0)), ZQTableViewTokenCell::tagColor(), 0), 0);

    ZQTableViewLineCell line;
    line.setBackgroundColor(QColor(0, 0, 0, 128));
    const QImage img = paint(line, model.index(1, 0));
    // Black at alpha 128 over white leaves 255 * 127 / 255 = 127. A second such coat gives about
    // 63, within 1 of the value expected on the line.
    EXPECT_NEAR(img.pixelColor(50, 2).red(), 127, 1);
    EXPECT_NEAR(img.pixelColor(50, 12).red(), 64, 1); // the line through the middle is darker
}
