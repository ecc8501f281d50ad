#include "ImageBrowserCell.h"
#include "ImageBrowserView.h"
#include "SpecialFiles.h"
#include "Watchdog.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>

namespace {

constexpr QRgb kPictureColour = 0xff1478c8; // QColor(20, 120, 200)

// Whether the cells of the given rows show their picture (read off the main thread) by now.
bool picturesShown(ImageBrowserView &grid, std::initializer_list<int> rows)
{
    const QImage shot = grid.viewport()->grab().toImage();
    for (const int row : rows) {
        if (shot.pixel(grid.visualItemRect(grid.item(row)).topLeft() + QPoint(35, 14)) != kPictureColour)
            return false;
    }
    return true;
}

QString savedPicture(const QString &path)
{
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(kPictureColour));
    return picture.save(path) ? path : QString();
}

// Grid coordinates with the origin at the bottom left: a 60 x 56 cell at (5, 5) leaves the picture
// a 54 x 50 box at (8, 8).
TEST(FilterGridCell, PicturesFitTheirBoxByAspectRatio)
{
    const QRectF cell(5, 5, 60, 56);
    EXPECT_EQ(ImageBrowserCell::imageContainerFrame(cell), QRectF(0, 0, 70, 66));
    EXPECT_EQ(ImageBrowserCell::selectionFrame(cell), QRectF(0, 0, 70, 66));
    EXPECT_EQ(ImageBrowserCell::titleFrame(cell, 16), QRectF(5, 5, 60, 19));
    struct Case
    {
        QSizeF picture;
        QRectF frame;
    } cases[] = {
        // Wider than the box: the full width, against the box's top edge (y + h - w / r).
        {{160, 90}, QRectF(8, 27, 54, 31)},
        {{120, 90}, QRectF(8, 17, 54, 41)},
        // Taller than the box: the full height, centred across.
        {{90, 160}, QRectF(20, 8, 29, 50)},
        {{54, 50}, QRectF(8, 8, 54, 50)},
        // No picture: no frame.
        {{0, 90}, QRectF()},
        {{120, 0}, QRectF()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageBrowserCell::imageFrame(c.picture, cell), c.frame)
            << c.picture.width() << "x" << c.picture.height();
}

class FilterGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char *name : {"None", "Old Film", "A Title Far Too Long For Its Cell"}) {
            const QString path = savedPicture(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
            ASSERT_FALSE(path.isEmpty());
            paths << path;
        }
        grid.resize(300, 200);
        grid.setThumbnails(paths);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        ASSERT_TRUE(QTest::qWaitFor([&] { return picturesShown(grid, {0, 1, 2}); }, 20000));
    }

    QPoint centreOf(int row) const { return grid.visualItemRect(grid.item(row)).center(); }

    QTemporaryDir dir;
    QStringList paths;
    ImageBrowserView grid;
};

// Once a filter is chosen exactly one cell stays selected: Ctrl+click on it, a click between cells
// and Ctrl+Space leave it, a click on another cell moves it.
TEST_F(FilterGrid, OneFilterStaysSelected)
{
    QSignalSpy chosen(&grid, &ImageBrowserView::changeEffectIndex);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(1));
    ASSERT_EQ(grid.selectedItems(), QList<QListWidgetItem *> {grid.item(1)});
    EXPECT_EQ(chosen.count(), 1);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(1));
    EXPECT_EQ(grid.selectedItems(), QList<QListWidgetItem *> {grid.item(1)});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(grid.viewport()->width() - 5, 190));
    EXPECT_EQ(grid.selectedItems(), QList<QListWidgetItem *> {grid.item(1)});
    QTest::keyClick(grid.viewport(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(grid.selectedItems(), QList<QListWidgetItem *> {grid.item(1)});
    EXPECT_EQ(chosen.count(), 1);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(2));
    EXPECT_EQ(grid.selectedItems(), QList<QListWidgetItem *> {grid.item(2)});
    EXPECT_EQ(chosen.count(), 2);
}

// The cells draw their own picture, selection frame and title, never a full-cell highlight; only a
// title wider than its cell has a tool tip.
TEST_F(FilterGrid, CellsDrawThePictureAndASoftSelection)
{
    grid.selectIndexQuietly(0);
    EXPECT_EQ(grid.visualItemRect(grid.item(0)).size(), QSize(70, 66));
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect selected = grid.visualItemRect(grid.item(0));
    const QRect plain = grid.visualItemRect(grid.item(1));
    // The picture (wider than its box) fills the box's width from its top edge.
    EXPECT_EQ(shot.pixelColor(selected.topLeft() + QPoint(35, 14)), QColor(20, 120, 200));
    EXPECT_EQ(shot.pixelColor(plain.topLeft() + QPoint(35, 14)), QColor(20, 120, 200));
    // The selection is a grey frame around the cell; the corner inside it is not painted pink.
    const QColor border = shot.pixelColor(selected.topLeft() + QPoint(35, 1));
    EXPECT_NEAR(border.red(), 147, 3);
    EXPECT_NEAR(border.blue(), 144, 3);
    const QColor inside = shot.pixelColor(selected.topLeft() + QPoint(4, 4));
    EXPECT_LT(qAbs(inside.red() - inside.blue()), 40) << inside.name().toStdString();
    EXPECT_NE(shot.pixelColor(plain.topLeft() + QPoint(35, 1)), border);

    EXPECT_TRUE(grid.item(1)->toolTip().isEmpty());
    EXPECT_EQ(grid.item(2)->toolTip(), QStringLiteral("A Title Far Too Long For Its Cell"));
}

// A thumbnail is read as a picture, off the main thread and never by its name: a FIFO or a link to
// /dev/zero named as one holds neither the window nor the reading, its cell keeps the placeholder and
// the thing is left where it is; the pictures around it show.
TEST(FilterGridThumbnails, ThingsNamedAsThumbnailsHoldNothingAndThePicturesAroundThemShow)
{
    QTemporaryDir dir;
    QStringList paths {savedPicture(dir.filePath(QStringLiteral("first.png")))};
    for (const SpecialFile kind : {SpecialFile::Fifo, SpecialFile::LinkToZero}) {
        paths << dir.filePath(QStringLiteral("%1.png").arg(int(kind)));
        ASSERT_TRUE(makeSpecialFile(paths.last(), kind));
    }
    paths << savedPicture(dir.filePath(QStringLiteral("last.png")));
    ASSERT_FALSE(paths.contains(QString()));
    ImageBrowserView grid;
    grid.resize(400, 200);
    // A paint that opened the FIFO by its name would never return.
    const Watchdog watchdog(std::chrono::seconds(40), "a thing named as a filter's thumbnail");
    grid.setThumbnails(paths);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picturesShown(grid, {0, 3}); }, 20000));
    const QImage shot = grid.viewport()->grab().toImage();
    for (const int row : {1, 2}) {
        SCOPED_TRACE(paths.at(row).toStdString());
        EXPECT_NE(shot.pixel(grid.visualItemRect(grid.item(row)).topLeft() + QPoint(35, 14)), kPictureColour);
        EXPECT_FALSE(isOwnRegularFile(paths.at(row)));
        EXPECT_TRUE(QFileInfo(paths.at(row)).isSymLink() || QFileInfo::exists(paths.at(row)));
        EXPECT_TRUE(setAsideBeside(paths.at(row)).isEmpty());
    }
}

} // namespace
