/*
 * Checks the look and input of text fields, labels and image cells by painting them into images
 * and reading the pixels back. Widgets go through renderOn on a background colour the test picks,
 * and countNear or inkRows then tells how much of that background is left or where ink lies. The
 * install cell has no widget: it paints a model item straight into a QImage. Tests share no
 * objects of their own, so each builds, sizes and fills what it renders before measuring.
 */
#include "ControlsTestSupport.h"
#include "CustomTextField.h"
#include "MGSearchField.h"
#include "MGTextField.h"
#include "MGTokenTextField.h"
#include "MiddleTextAndImageCell.h"
#include "MiddleTextAndInstallImageCell.h"
#include "MiddleTextField.h"
#include "MiddleTextFieldSpace.h"
#include "ThemeColor.h"
#include "VerticallyCenteredTextField.h"

#include <QAction>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace ControlsTest;

namespace {

// The rows holding pixels that differ from the background.
std::pair<int, int> inkRows(const QImage &img, const QColor &background)
{
    // Both stay -1 when no pixel differs, so callers must test top before using the pair.
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != background) {
                if (top < 0)
                    top = y;
                bottom = y;
                // One differing pixel settles the row. Rows are scanned downwards, so the last hit
                // leaves bottom at the lowest inked row.
                break;
            }
    return {top, bottom};
}

QImage solid(const QColor &c, QSize size)
{
    QImage img(size, QImage::Format_ARGB32);
    // A QImage of a given size starts with undefined pixels, so it must be filled before use.
    img.fill(c);
    return img;
}

} // namespace

using TextFields = Fixture;

TEST_F(TextFields, SkinnedFieldDrawsItsSliceAndTakesTyping)
{
    MGTextField field;
    field.resize(160, 26);
    EXPECT_EQ(field.palette().color(QPalette::Text), ThemeColor::commonTextColor().resolvedThemeColor());
    const QImage themed = renderOn(field, Qt::red);
    EXPECT_LT(countNear(themed, Qt::red, 0), 160 * 26 / 2);
    // style 0 without names draws no background at all
    field.setStyle(0);
    // All 4160 pixels must stay red, which also needs the field empty; typing therefore comes
    // later.
    EXPECT_EQ(countNear(renderOn(field, Qt::red), Qt::red, 0), 160 * 26);
    field.setStyle(1);
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("clip one"));
    EXPECT_EQ(field.text(), QStringLiteral("clip one"));
}

TEST_F(TextFields, TextBandIsCentredVertically)
{
    MGTextField field;
    // A drawn background would count as ink and widen the measured band.
    field.setStyle(0);
    field.resize(160, 40);
    field.setText(QStringLiteral("Hxg"));
    const auto [top, bottom] = inkRows(renderOn(field, Qt::white), Qt::white);
    ASSERT_GE(top, 0);
    // The middle of 40 rows is 20. Ink in rows 13 to 28, for example, gives 20.5 and passes.
    EXPECT_NEAR((top + bottom) / 2.0, 20, 3);
}

TEST_F(TextFields, TokenFieldHasItsInnerLookOnlyWhenPlacedByALayout)
{
    MGTokenTextField inCode(nullptr, ControlOrigin::InCode);
    inCode.resize(120, 24);
    EXPECT_FALSE(inCode.hasInnerCell());
    EXPECT_EQ(inCode.style(), 0u);
    // A field made in code ignores the request and stays at style 0.
    inCode.setStyle(1);
    EXPECT_EQ(inCode.style(), 0u);
    EXPECT_EQ(countNear(renderOn(inCode, Qt::red), Qt::red, 0), 120 * 24);

    MGTokenTextField fromLayout;
    fromLayout.resize(120, 24);
    EXPECT_EQ(fromLayout.style(), 1u);
    EXPECT_EQ(fromLayout.normalBGImageSliceName(), QStringLiteral("Slice-picture-613_"));
    EXPECT_LT(countNear(renderOn(fromLayout, Qt::red), Qt::red, 0), 120 * 24 / 2);
    fromLayout.setTokens({QStringLiteral("Rock"), QStringLiteral("Live")});
    EXPECT_EQ(fromLayout.tokens(), (QStringList {QStringLiteral("Rock"), QStringLiteral("Live")}));
}

TEST_F(TextFields, SearchFieldReportsAndCancels)
{
    MGSearchField field;
    field.resize(180, 24);
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Search"));
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), ThemeColor::commonTextColor().resolvedThemeColor());
    EXPECT_FALSE(field.cancelAction()->isVisible());
    QSignalSpy search(&field, &MGSearchField::searchRequested);
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("concert"));
    EXPECT_TRUE(field.cancelAction()->isVisible());
    QTest::keyClick(&field, Qt::Key_Return);
    // The spy has listened since before the typing, so seven letters and Return together may give
    // just one report.
    ASSERT_EQ(search.count(), 1);
    EXPECT_EQ(search.at(0).at(0).toString(), QStringLiteral("concert"));
    field.cancelAction()->trigger();
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.cancelAction()->isVisible());
    EXPECT_EQ(field.drawMode(), 1);
}

TEST_F(TextFields, CaretTakesItsOwnColour)
{
    QWidget window;
    VerticallyCenteredTextField field;
    // The field is declared after its parent, so it is destroyed first and leaves the window's
    // child list. In the reverse order the window would delete a stack object.
    field.setParent(&window);
    field.resize(120, 24);
    window.show();
    field.setInsertionPointColor(QColor(255, 0, 255));
    field.setFocus();
    QApplication::processEvents();
    // The caret needs focus, so a missing focus stops the test here instead of looking like a
    // wrong colour.
    ASSERT_TRUE(field.hasFocus());
    EXPECT_GT(countNear(renderOn(field, Qt::white), QColor(255, 0, 255), 0), 5);
}

TEST_F(TextFields, CentredLabelDrawsThePlaceholderOnlyForAnEmptyText)
{
    MiddleTextField label;
    label.resize(200, 30);
    label.setPlaceholderText(QStringLiteral("WWWWWWWWWWWWWWWW"));
    const QImage onlyPlaceholder = renderOn(label, Qt::white);
    EXPECT_LT(countNear(onlyPlaceholder, Qt::white, 0), 200 * 30);
    label.setText(QStringLiteral("i"));
    const QImage withText = renderOn(label, Qt::white);
    // the long placeholder no longer shows: far fewer inked pixels
    EXPECT_GT(countNear(withText, Qt::white, 0), countNear(onlyPlaceholder, Qt::white, 0) + 50);
    label.setAlignment(Qt::AlignHCenter);
    // With the text centred in 200 pixels, x above 80 means a rectangle narrower than 40.
    EXPECT_GT(label.textDrawRect().x(), 80);
    MiddleTextFieldSpace indented;
    indented.resize(200, 30);
    indented.setText(QStringLiteral("i"));
    EXPECT_EQ(indented.textDrawRect().x(), 22);
}

TEST_F(TextFields, ImageCellsAndInstallPie)
{
    QStandardItemModel model(1, 1);
    auto *item = new QStandardItem(QStringLiteral("iPhone"));
    // Different solid colours let a single pixel tell which of the two images was drawn.
    item->setData(solid(Qt::green, QSize(40, 40)), Qt::DecorationRole);
    item->setData(solid(Qt::blue, QSize(40, 40)), MiddleTextAndInstallImageCell::InstallImageRole);
    // The model takes ownership of the item; the pointer stays valid for the progress changes
    // below.
    model.setItem(0, 0, item);
    MiddleTextAndInstallImageCell cell;
    QStyleOptionViewItem opt;
    opt.rect = QRect(0, 0, 200, 50);
    auto paint = [&](int progress) {
        item->setData(progress, MiddleTextAndInstallImageCell::ProgressRole);
        QImage img(200, 50, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        cell.paint(&p, opt, model.index(0, 0));
        return img;
    };
    // image at (7, 5): 5 in from the title rectangle; its centre at (27, 25)
    EXPECT_EQ(paint(101).pixelColor(27, 25), QColor(Qt::green));
    // Values on either side of 0 to 100 show the plain image: 101 and -1 both give green.
    EXPECT_EQ(paint(-1).pixelColor(27, 25), QColor(Qt::green));
    EXPECT_EQ(paint(100).pixelColor(27, 25), QColor(Qt::blue));
    const QColor pieOverBlue = paint(0).pixelColor(27, 25);
    EXPECT_LT(pieOverBlue.blue(), 120); // the pie darkens the whole circle
    // x = 37 and x = 17 lie 10 pixels right and left of the centre at 27, so they sample opposite
    // halves of the pie.
    EXPECT_EQ(paint(50).pixelColor(37, 25), QColor(Qt::blue)); // right half installed: not covered
    EXPECT_LT(paint(50).pixelColor(17, 25).blue(), 120); // left half not yet: covered

    CustomTextField label;
    label.resize(60, 20);
    label.setBackgroundImg(solid(Qt::yellow, QSize(10, 10)));
    // The image is 10 by 10, so drawn unscaled in the top left corner it would miss (30, 10) and
    // leave black there.
    EXPECT_EQ(renderOn(label, Qt::black).pixelColor(30, 10), QColor(Qt::yellow));
}
