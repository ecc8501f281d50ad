/*
 * Checks which icon files applicationIconPaths() lists and what the built icons look like. The
 * first test lays out a small tree under the TempHome folder and points VANTIQA_RESOURCE_DIR at it
 * through ResourceDirOverride. The second sets no override and inspects real pictures, reading the
 * expected size of each from its path with sizeInPath().
 */
#include "ResourcePaths.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Points the resources at another folder for one test and restores the test main's choice after.
class ResourceDirOverride
{
public:
    explicit ResourceDirOverride(const QString &dir)
        : saved_(qgetenv("VANTIQA_RESOURCE_DIR"))
    {
        qputenv("VANTIQA_RESOURCE_DIR", QFile::encodeName(dir));
    }
    ~ResourceDirOverride() { qputenv("VANTIQA_RESOURCE_DIR", saved_); }

private:
    // Value from before this override. Overrides nest: the inner one saves the outer one's folder,
    // and destruction in reverse order unwinds both.
    QByteArray saved_;
};

int sizeInPath(const QString &path)
{
    // The back reference \1 demands equal width and height: "/48x48/apps/vantiqa.png" gives 48,
    // while "/48x32/apps/vantiqa.png" gives -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/(\\d+)x\\1/apps/vantiqa\\.png$")).match(path);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(ResourcePaths, ApplicationIconPathsListOnlyExistingPicturesSmallestFirst)
{
    const QString resources = QString::fromStdString(TempHome::path()) + QStringLiteral("/resources");
    const auto put = [&](const QString &relative) {
        const QString path = resources + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        // Opening for writing creates an empty file, so the listing has to accept a picture
        // without reading its contents.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    put(QStringLiteral("icons/hicolor/256x256/apps/vantiqa.png"));
    put(QStringLiteral("icons/hicolor/16x16/apps/vantiqa.png"));
    put(QStringLiteral("icons/hicolor/32x32/apps/other.png"));
    // A folder where a picture should be is not a picture.
    QDir().mkpath(resources + QStringLiteral("/icons/hicolor/48x48/apps/vantiqa.png"));

    const ResourceDirOverride override(resources);
    EXPECT_EQ(applicationIconPaths(),
              QStringList({resources + QStringLiteral("/icons/hicolor/16x16/apps/vantiqa.png"),
                           resources + QStringLiteral("/icons/hicolor/256x256/apps/vantiqa.png")}));

    const ResourceDirOverride empty(QString::fromStdString(TempHome::path()) + QStringLiteral("/nothing"));
    EXPECT_TRUE(applicationIconPaths().isEmpty());
}

// The build renders every size of the icon into the resources beside the programs.
TEST(ResourcePaths, BuiltApplicationIconHasEverySizeDrawnOnATransparentGround)
{
    const QStringList paths = applicationIconPaths();
    QList<int> sizes;
    for (const QString &path : paths)
        sizes << sizeInPath(path);
    // Comparing the whole list checks the order too, and a path of another form would show up as
    // -1.
    EXPECT_EQ(sizes, QList<int>({16, 22, 24, 32, 48, 64, 128, 256, 512}));
    EXPECT_TRUE(QFileInfo(resourcePath(QStringLiteral("icons/hicolor/scalable/apps/vantiqa.svg"))).isFile());

    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QImage image(path);
        const int size = sizeInPath(path);
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
        // The rounded tile leaves the corners clear and fills the middle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // Pixels count from 0: at size 16 the corners tested are (0,0) and (15,15), the middle
        // (8,8).
        EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}
