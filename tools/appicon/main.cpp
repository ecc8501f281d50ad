// Renders the application icon's PNG sizes for the icon theme from its hand-drawn SVG. Run by the build;
// see tools/appicon/CMakeLists.txt.
//
//   vantiqa_icongen --svg vantiqa.svg --out <hicolor folder> --name vantiqa --sizes 16,22,...,512
//
// Writes <hicolor folder>/<n>x<n>/apps/<name>.png for every size, each file replaced atomically so that
// an interrupted build never leaves a cut-off picture behind.

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Returns the exit code along with printing, so that main() can leave with one return statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "vantiqa_icongen: %s\n", qUtf8Printable(message));
    return 1;
}

// Stretches the drawing over the whole square, whatever its own size. The painter is ended before
// the image is returned, because an image must not be passed on while it is painted on.
QImage render(QSvgRenderer &svg, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

bool writePng(const QString &path, const QImage &image)
{
    // The picture is encoded in memory first, so an encoding failure is known before any file is
    // opened.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    // The data goes to a temporary file that takes the target's place only in commit(). Leaving
    // early drops it, and an older picture stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return false;
    return file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("svg"), QStringLiteral("The icon's SVG."), QStringLiteral("file")},
         {QStringLiteral("out"), QStringLiteral("The hicolor folder to fill."), QStringLiteral("dir")},
         {QStringLiteral("name"), QStringLiteral("The icon's name."), QStringLiteral("name")},
         {QStringLiteral("sizes"), QStringLiteral("Comma-separated pixel sizes."), QStringLiteral("list")}});
    // Ends the program by itself when it meets an unknown option.
    parser.process(app);
    const QString svgPath = parser.value(QStringLiteral("svg"));
    const QString outDir = parser.value(QStringLiteral("out"));
    const QString name = parser.value(QStringLiteral("name"));
    if (svgPath.isEmpty() || outDir.isEmpty() || name.isEmpty())
        return fail(QStringLiteral("--svg, --out and --name are required"));

    QSvgRenderer svg(svgPath);
    if (!svg.isValid())
        return fail(QStringLiteral("cannot read %1").arg(svgPath));

    // Empty entries are skipped: \"16,,22,\" gives 16 and 22, and a lone comma counts as no sizes.
    const QStringList sizes = parser.value(QStringLiteral("sizes")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (sizes.isEmpty())
        return fail(QStringLiteral("no sizes given"));
    for (const QString &text : sizes) {
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        // Sizes are checked one by one as they are drawn, so pictures written before a bad entry
        // remain.
        if (!ok || size < 1 || size > 4096)
            return fail(QStringLiteral("bad size \"%1\"").arg(text));
        // The second argument fills both places: 48 gives 48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot create %1").arg(folder));
        const QString path = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!writePng(path, render(svg, size)))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
