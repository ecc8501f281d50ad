/*
 * Paints small atlases in known colours, registers them with the shared SlicesManager and checks
 * what comes back from lookups and drawing. A sheet is written as a PNG and an XML file in a
 * temporary folder, added with addConfigFile, and then read through sliceNamed or drawn by
 * SliceAssistant onto a black canvas whose pixels are compared. Background preloading, repeated
 * adding and the refusal of bad files are covered too. The manager is state shared by the whole
 * process, so the fixture resets it before and after each test.
 */
#include "SlicesManager.h"
#include "SliceAssistant.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opaque colours at full strength, so a pixel blended with a neighbour or with the black canvas no
// longer compares equal.
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

// A sheet "Test" whose atlas holds, at the given scale:
//   "bar"  9 x 5 points: 4 red, 1 green, 4 blue columns (three-part, caps 4 and 4)
//   "box"  9 x 9 points: a 4-point frame of red rows/columns around a green centre cross, blue corners
//   "dot"  3 x 3 points, white
class SheetFixture : public ::testing::Test
{
protected:
    void SetUp() override { SlicesManager::resetDefaultManagerForTesting(); }
    void TearDown() override { SlicesManager::resetDefaultManagerForTesting(); }

    // Writes the atlas and its XML and returns the XML's path. The scale is the number of pixels
    // per point: at 2 the 30 x 10 point atlas has 60 x 20 pixels, while the slice positions in the
    // XML stay in points. A second call with the same name overwrites both files.
    QString writeSheet(int scale, const QString &name = QStringLiteral("Test"))
    {
        QImage atlas(30 * scale, 10 * scale, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the gaps between the slices have to be cleared.
        atlas.fill(Qt::transparent);
        QPainter p(&atlas);
        p.scale(scale, scale);
        p.fillRect(QRectF(0, 0, 4, 5), kRed);
        p.fillRect(QRectF(4, 0, 1, 5), kGreen);
        p.fillRect(QRectF(5, 0, 4, 5), kBlue);
        // box at x 10: corners blue, edges red, centre green
        for (int row = 0; row < 9; ++row)
            for (int col = 0; col < 9; ++col) {
                // Despite their names these are true for every column or row but the middle one.
                // Cell (0, 0) has both and is blue, (4, 0) has one and is red, and only (4, 4) has
                // neither and is green.
                const bool edgeX = col != 4, edgeY = row != 4;
                const QColor c = edgeX && edgeY ? kBlue : (edgeX || edgeY ? kRed : kGreen);
                p.fillRect(QRectF(10 + col, row, 1, 1), c);
            }
        p.fillRect(QRectF(20, 0, 3, 3), kWhite);
        p.end();
        const QString png = dir.filePath(name + QStringLiteral(".png"));
        atlas.save(png);
        const QString xml = dir.filePath(name + QStringLiteral(".xml"));
        // The file is closed, and so flushed, when f goes out of scope on return, before a caller
        // hands the path to the manager.
        QFile f(xml);
        f.open(QIODevice::WriteOnly);
        // Only bar states its caps; box and dot leave them to the defaults.
        f.write(
            QStringLiteral("<sheet name=\"%1\" image=\"%1.png\" scale=\"%2\">\n"
                           " <slice name=\"bar\" x=\"0\" y=\"0\" width=\"9\" height=\"5\" left=\"4\" right=\"4\"/>\n"
                           " <slice name=\"box\" x=\"10\" y=\"0\" width=\"9\" height=\"9\"/>\n"
                           " <slice name=\"dot\" x=\"20\" y=\"0\" width=\"3\" height=\"3\"/>\n"
                           "</sheet>\n")
                .arg(name)
                .arg(scale)
                .toUtf8());
        return xml;
    }

    // Deleted with the fixture object, which gtest creates anew for each test, so no sheet file
    // outlives its test.
    QTemporaryDir dir;
};

// Opaque black is none of the slice colours, so an untouched pixel can be told from a drawn one.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    return img;
}

} // namespace

TEST_F(SheetFixture, SlicesResolveByNameAndSheetAndUnknownsAreNull)
{
    auto &m = SlicesManager::defaultManager();
    ASSERT_TRUE(m.addConfigFile(writeSheet(2)));
    const QImage dot = m.sliceNamed(QStringLiteral("dot"), QStringLiteral("Test"));
    ASSERT_FALSE(dot.isNull());
    // Three points at scale 2 make 6 pixels; the image carries the ratio, so its
    // device-independent size is 3 x 3 again.
    EXPECT_EQ(dot.size(), QSize(6, 6));
    EXPECT_EQ(dot.deviceIndependentSize(), QSizeF(3, 3));
    EXPECT_EQ(dot.pixelColor(3, 3), kWhite);
    EXPECT_TRUE(m.sliceNamed(QStringLiteral("nothing"), QStringLiteral("Test")).isNull());
    EXPECT_TRUE(m.sliceNamed(QStringLiteral("dot"), QStringLiteral("Other")).isNull());
    // Stated in points as well: 9 x 5, not the 18 x 10 pixels it takes up in the atlas.
    EXPECT_EQ(m.sliceSize(QStringLiteral("bar"), QStringLiteral("Test")), QSizeF(9, 5));
}

TEST_F(SheetFixture, PreloadedAtlasIsDecodedInTheBackgroundAndUsedOnceItArrives)
{
    auto &m = SlicesManager::defaultManager();
    ASSERT_TRUE(m.addConfigFile(writeSheet(2)));
    ASSERT_TRUE(m.addConfigFile(writeSheet(1, QStringLiteral("Late"))));
    // A name that no sheet has must not keep the others in the list from loading.
    SlicesManager::preloadDefaultAtlases({QStringLiteral("Test"), QStringLiteral("Unknown")});
    // The decode runs on the background pool.
    QElapsedTimer clock;
    clock.start();
    // No event loop runs during a test, so the wait processes events itself. It gives up after ten
    // seconds, and the assertion below then reports the failure.
    while (!m.isAtlasLoaded(QStringLiteral("Test")) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(m.isAtlasLoaded(QStringLiteral("Test")));
    EXPECT_FALSE(m.isAtlasLoaded(QStringLiteral("Late")));
    // Without its file, only the preloaded picture can answer.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Test.png"))));
    const QImage dot = m.sliceNamed(QStringLiteral("dot"), QStringLiteral("Test"));
    ASSERT_FALSE(dot.isNull());
    EXPECT_EQ(dot.pixelColor(3, 3), kWhite);
    // A sheet left out of the preload still reads its atlas when first drawn from, and only then.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Late.png"))));
    // Also shows that a sheet whose picture cannot be read gives a null image while its XML stays
    // registered.
    EXPECT_TRUE(m.sliceNamed(QStringLiteral("dot"), QStringLiteral("Late")).isNull());
}

TEST_F(SheetFixture, AddingTheSameFileTwiceChangesNothingAndRemoveAllEmpties)
{
    auto &m = SlicesManager::defaultManager();
    const QString xml = writeSheet(1);
    ASSERT_TRUE(m.addConfigFile(xml));
    // The second call still returns true: the result says that the file is registered, not that it
    // was newly added.
    ASSERT_TRUE(m.addConfigFile(xml));
    EXPECT_EQ(m.configFiles().size(), 1);
    EXPECT_EQ(m.sheetNames(), QStringList {QStringLiteral("Test")});
    m.removeAllConfigs();
    EXPECT_TRUE(m.configFiles().isEmpty());
    EXPECT_TRUE(m.sliceNamed(QStringLiteral("dot"), QStringLiteral("Test")).isNull());
}

TEST_F(SheetFixture, BrokenOrMissingFilesAreRefusedWithoutChangingTheList)
{
    auto &m = SlicesManager::defaultManager();
    EXPECT_FALSE(m.addConfigFile(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_FALSE(m.addConfigFile(QString()));
    // In turn: text that is not XML, a sheet that names no image, an image path that leads out of
    // the folder, a slice of zero width and a slice at a negative x.
    const struct
    {
        const char *name;
        const char *text;
    } cases[] = {
        {"notxml", "this is not xml"},
        {"noimage", "<sheet name=\"x\"><slice name=\"a\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></sheet>"},
        {"escape", "<sheet image=\"../x.png\"></sheet>"},
        {"badrect", "<sheet image=\"x.png\"><slice name=\"a\" x=\"0\" y=\"0\" width=\"0\" height=\"1\"/></sheet>"},
        {"negative", "<sheet image=\"x.png\"><slice name=\"a\" x=\"-1\" y=\"0\" width=\"2\" height=\"1\"/></sheet>"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        // Closed here so that the text is on disk before the manager reads it.
        f.close();
        EXPECT_FALSE(m.addConfigFile(path)) << c.name;
    }
    EXPECT_TRUE(m.configFiles().isEmpty());
}

TEST_F(SheetFixture, ThreePartDrawingKeepsCapsFixedWhileTheMiddleStretches)
{
    for (int scale : {1, 2}) {
        // Both scales write to the same path, and adding a known file again changes nothing, so
        // without a reset the second round would still use the first sheet.
        SlicesManager::resetDefaultManagerForTesting();
        ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(writeSheet(scale)));
        for (int width : {20, 60}) {
            QImage img = canvas(width, 5);
            QPainter p(&img);
            SliceAssistant::draw3PartImage(p, QRectF(0, 0, width, 5), QStringLiteral("bar"), QStringLiteral("Test"));
            p.end();
            SCOPED_TRACE(testing::Message() << "scale " << scale << " width " << width);
            for (int x : {0, 3})
                EXPECT_EQ(img.pixelColor(x, 2), kRed);
            // At width 20 the caps cover columns 0 to 3 and 16 to 19, which leaves 4 to 15 for the
            // middle; the samples fall at 5, 10 and 14.
            for (int x : {5, width / 2, width - 6})
                EXPECT_EQ(img.pixelColor(x, 2), kGreen);
            for (int x : {width - 4, width - 1})
                EXPECT_EQ(img.pixelColor(x, 2), kBlue);
        }
    }
}

TEST_F(SheetFixture, NinePartDrawingKeepsCornersAndStretchesEdgesAndCentre)
{
    ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(writeSheet(2)));
    QImage img = canvas(50, 30);
    QPainter p(&img);
    SliceAssistant::draw9PartImage(p, QRectF(0, 0, 50, 30), QStringLiteral("box"), QStringLiteral("Test"));
    p.end();
    // corners (4 x 4 points) stay blue
    for (QPoint pt : {QPoint(0, 0), QPoint(3, 3), QPoint(49, 0), QPoint(46, 26), QPoint(0, 29)})
        EXPECT_EQ(img.pixelColor(pt), kBlue) << pt.x() << "," << pt.y();
    // edges stretch red, the centre green
    for (QPoint pt : {QPoint(25, 1), QPoint(1, 15), QPoint(48, 15), QPoint(25, 28)})
        EXPECT_EQ(img.pixelColor(pt), kRed) << pt.x() << "," << pt.y();
    // With 4-point corners the centre spans x 4 to 45 and y 4 to 25, so the first and last samples
    // lie close to its opposite corners.
    for (QPoint pt : {QPoint(5, 5), QPoint(25, 15), QPoint(44, 24)})
        EXPECT_EQ(img.pixelColor(pt), kGreen) << pt.x() << "," << pt.y();
}

// On a painter that antialiases (as views drawing round shapes do) and at fractional places, the pieces
// of a one-colour face still meet without a lighter line where two half-covered pixels join.
TEST_F(SheetFixture, PiecesMeetWithoutSeamsOnAnAntialiasingPainter)
{
    ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(writeSheet(1)));
    const QRectF target(0.5, 0.5, 40.3, 20.4);
    QImage img = canvas(42, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    SliceAssistant::draw9PartImage(p, target, QStringLiteral("dot"), QStringLiteral("Test"));
    p.end();
    // The target ends at 40.8 x 20.9, so its aligned rectangle covers pixels 0 to 40 by 0 to 20.
    // The outermost ones are only partly covered and may blend with the black, so the check runs
    // over x 1 to 39 and y 1 to 19.
    const QRect inside = target.toAlignedRect().adjusted(1, 1, -1, -1);
    for (int y : {inside.top(), inside.center().y(), inside.bottom()})
        for (int x = inside.left(); x <= inside.right(); ++x)
            ASSERT_EQ(img.pixelColor(x, y), kWhite) << x << "," << y;
}

TEST_F(SheetFixture, AMissingSliceDrawsNothing)
{
    ASSERT_TRUE(SlicesManager::defaultManager().addConfigFile(writeSheet(1)));
    QImage img = canvas(20, 20);
    QPainter p(&img);
    // First an unknown slice in a known sheet, then a known slice in an unknown sheet. Both
    // targets cover the pixel checked below.
    SliceAssistant::draw3PartImage(p, QRectF(0, 0, 20, 20), QStringLiteral("none"), QStringLiteral("Test"));
    SliceAssistant::draw9PartImage(p, QRectF(0, 0, 20, 20), QStringLiteral("bar"), QStringLiteral("None"));
    p.end();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
}
