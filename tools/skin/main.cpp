// Generates the skin's artwork from its description: one PNG atlas and one sheet XML per sheet, and a
// contact sheet that shows every slice with its name. Run by the build; see tools/skin/CMakeLists.txt.
//
//   vantiqa_skingen [--theme dark|light] --description skin.json --icons /usr/share/icons/breeze-dark --out <skin
//   folder>
//                   --bundle <resources folder> --contact <png> [--names referenced-slices.txt]
//
// Sheets marked "bundle" in the description are written to the --bundle folder instead of the skin
// folder (they are loaded by name from the resources, not as part of the skin). Colours come from the
// chosen theme's table; the description's "palette" may be refined per theme ("lightPalette").

#include "SkinPainter.h"
#include "Theme.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// One drawn image and its place in the atlas. main fills in the name and the art while it walks
// the groups; pos stays at the origin until pack sets it, so pack has to run before sheetXml or
// the atlas painting reads it.
struct Slice
{
    QString name;
    SkinPainter::Result art;
    QPointF pos; // in the atlas, points
};

// Everything one atlas and its XML are made from. slices keeps the order in which the
// description's groups produced them, and that order carries through to the XML and the contact
// sheet.
struct Sheet
{
    qreal scale = 2;
    bool bundle = false;
    std::vector<Slice> slices;
    // Slice name to its position in slices. It catches a name described twice and answers the
    // --names check; the positions hold as long as slices is only appended to and never reordered.
    std::map<QString, size_t> index;
};

// Prints the message and ends the process with status 1. Callers count on it not returning: after
// a failed check they go straight on to use the value they tested.
void fail(const QString &message)
{
    std::fprintf(stderr, "vantiqa_skingen: %s\n", qPrintable(message));
    std::exit(1);
}

// Replaces the file as a whole: QSaveFile writes to a temporary file and puts it in place on
// commit, so a failed run does not leave a half-written file at the path. The folder must already
// exist.
bool writeFile(const QString &path, const QByteArray &data)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here, because QSaveFile remembers a failed write and commit then
    // returns false.
    f.write(data);
    return f.commit();
}

// Shelf packing: tallest first, rows of at most maxWidth points, 2 points of air around every slice.
QSizeF pack(std::vector<Slice> &slices, qreal maxWidth)
{
    // Pointers are sorted instead of the slices themselves, so the vector keeps its order and the
    // positions in Sheet::index stay right.
    std::vector<Slice *> order;
    for (auto &s : slices)
        order.push_back(&s);
    // The sort is stable so that slices of equal height stay in description order, and the same
    // input gives the same layout on each run.
    std::stable_sort(order.begin(), order.end(), [](const Slice *a, const Slice *b) {
        return a->art.image.deviceIndependentSize().height() > b->art.image.deviceIndependentSize().height();
    });
    const qreal gap = 2;
    qreal x = gap, y = gap, rowHeight = 0, width = 0;
    for (Slice *s : order) {
        const QSizeF sz = s->art.image.deviceIndependentSize();
        // Sizes are rounded up so that each position is a whole number of points: a slice 17.5
        // points wide takes up 18. At a whole-number scale it then starts on a whole atlas pixel.
        const qreal w = std::ceil(sz.width()), h = std::ceil(sz.height());
        // The second condition keeps a slice wider than maxWidth from opening a new row when it
        // already stands at the start of one. With maxWidth 1024, a slice of 1100 points at x = 2
        // stays there, and the atlas grows to 2 + 1100 + 2 = 1104 points.
        if (x + w + gap > maxWidth && x > gap) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        s->pos = QPointF(x, y);
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
        width = std::max(width, x);
    }
    // A sheet without slices comes out as 1 x 4 points, so the atlas image made from it still has
    // a valid size.
    return QSizeF(std::max<qreal>(width, 1), y + rowHeight + gap);
}

// Describes the packed sheet in points; a position times the scale gives the atlas pixel, so x =
// 10 at scale 2 is pixel 20. QString::number ignores the system locale, which keeps the decimal
// separator a point everywhere.
QByteArray sheetXml(const QString &name, const Sheet &sheet)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("sheet"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeAttribute(QStringLiteral("image"), name + QStringLiteral(".png"));
    xml.writeAttribute(QStringLiteral("scale"), QString::number(sheet.scale));
    for (const Slice &s : sheet.slices) {
        const QSizeF sz = s.art.image.deviceIndependentSize();
        xml.writeStartElement(QStringLiteral("slice"));
        xml.writeAttribute(QStringLiteral("name"), s.name);
        xml.writeAttribute(QStringLiteral("x"), QString::number(s.pos.x()));
        xml.writeAttribute(QStringLiteral("y"), QString::number(s.pos.y()));
        xml.writeAttribute(QStringLiteral("width"), QString::number(sz.width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(sz.height()));
        // A slice drawn whole gets no inset attributes at all, which sets it apart from a
        // stretchable slice whose insets happen to be zero. They must be written before the
        // element is closed.
        if (s.art.hasCaps) {
            xml.writeAttribute(QStringLiteral("left"), QString::number(s.art.left));
            xml.writeAttribute(QStringLiteral("top"), QString::number(s.art.top));
            xml.writeAttribute(QStringLiteral("right"), QString::number(s.art.right));
            xml.writeAttribute(QStringLiteral("bottom"), QString::number(s.art.bottom));
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

// Draws a title, then for each sheet a heading and a grid of ten cells per row. The image height
// is computed before anything is drawn, so the sums at the top have to match the steps by which y
// advances further down.
QImage contactSheet(const QString &skinName, const std::vector<std::pair<QString, const Sheet *>> &sheets,
                    const QColor &background, const QColor &ink, const QColor &accent)
{
    const int columns = 10, cellW = 132, cellH = 96, thumbW = 116, thumbH = 60, header = 34, margin = 16;
    int rows = 0;
    // Each sheet starts on a new row, so its count is rounded up on its own: 23 slices take (23 +
    // 9) / 10 = 3 rows.
    for (const auto &[name, sheet] : sheets)
        rows += int((sheet->slices.size() + columns - 1) / columns);
    const int width = margin * 2 + columns * cellW;
    // Two margins, 60 pixels for the title, one header per sheet and all the grid rows. A change
    // to the spacing in the loop below needs the same change here, or the last rows are cut off.
    const int height = margin * 2 + 60 + int(sheets.size()) * header + rows * cellH;
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont title;
    title.setPixelSize(22);
    title.setBold(true);
    p.setFont(title);
    p.setPen(ink);
    int total = 0;
    for (const auto &[name, sheet] : sheets)
        total += int(sheet->slices.size());
    p.drawText(QRect(margin, margin, width - 2 * margin, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1 skin: %2 slices in %3 sheets").arg(skinName).arg(total).arg(sheets.size()));
    QFont heading;
    heading.setPixelSize(15);
    heading.setBold(true);
    QFont label;
    label.setPixelSize(9);
    int y = margin + 60;
    for (const auto &[name, sheet] : sheets) {
        p.setFont(heading);
        p.setPen(accent);
        p.drawText(QRect(margin, y, width, header), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1  (%2)").arg(name).arg(sheet->slices.size()));
        y += header;
        p.setFont(label);
        int i = 0;
        for (const Slice &s : sheet->slices) {
            // Slice number 23, counted from 0, lands in column 3 of row 2, at x = 16 + 3 * 132 =
            // 412 and 192 pixels below the end of the heading.
            const int cx = margin + (i % columns) * cellW, cy = y + (i / columns) * cellH;
            const QRect cell(cx + 4, cy + 4, cellW - 8, cellH - 8);
            p.fillRect(cell, QColor(255, 255, 255, 10));
            QSizeF sz = s.art.image.deviceIndependentSize();
            // The factor is capped at 1, so small slices are shown at their own size and larger
            // ones shrink with their proportions kept. A slice of 232 x 60 points gets min(1, 0.5,
            // 1) = 0.5 and is drawn at 116 x 30.
            const qreal k = std::min({1.0, thumbW / sz.width(), thumbH / sz.height()});
            sz *= k;
            const QRectF target(cell.x() + (cell.width() - sz.width()) / 2, cell.y() + 6 + (thumbH - sz.height()) / 2,
                                sz.width(), sz.height());
            p.drawImage(target, s.art.image);
            p.setPen(ink);
            // Names may break at any character, since a long one often has no spaces to wrap at.
            p.drawText(QRect(cell.x() + 2, cell.bottom() - 24, cell.width() - 4, 22),
                       Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWrapAnywhere, s.name);
            ++i;
        }
        y += int((sheet->slices.size() + columns - 1) / columns) * cellH;
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the tool run on a build machine without a display. It has to be set before
    // QGuiApplication is constructed, which is when the platform plugin is chosen; a value already
    // in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addOptions(
        {{QStringLiteral("description"), QStringLiteral("skin description (JSON)"), QStringLiteral("file")},
         {QStringLiteral("icons"), QStringLiteral("icon theme folder"), QStringLiteral("folder")},
         {QStringLiteral("out"), QStringLiteral("skin folder to write"), QStringLiteral("folder")},
         {QStringLiteral("bundle"), QStringLiteral("resources folder for bundle sheets"), QStringLiteral("folder")},
         {QStringLiteral("contact"), QStringLiteral("contact sheet PNG to write"), QStringLiteral("file")},
         {QStringLiteral("names"), QStringLiteral("referenced slice names to check"), QStringLiteral("file")},
         {QStringLiteral("theme"), QStringLiteral("dark (default) or light"), QStringLiteral("name")}});
    // process ends the program itself on an unknown option or a missing value. The loop after it
    // covers required options that were left out or given empty; --names and --theme may be
    // absent.
    cli.process(app);
    for (const char *opt : {"description", "icons", "out", "bundle", "contact"})
        if (cli.value(QLatin1String(opt)).isEmpty())
            fail(QStringLiteral("--%1 is required").arg(QLatin1String(opt)));

    QFile descFile(cli.value(QStringLiteral("description")));
    if (!descFile.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(descFile.fileName()));
    QJsonParseError perr;
    const QJsonObject desc = QJsonDocument::fromJson(descFile.readAll(), &perr).object();
    if (perr.error != QJsonParseError::NoError)
        fail(QStringLiteral("%1: %2 at offset %3").arg(descFile.fileName(), perr.errorString()).arg(perr.offset));
    if (!QDir(cli.value(QStringLiteral("icons"))).exists())
        fail(QStringLiteral("icon theme folder %1 is missing (install breeze-icon-theme: scripts/setup)")
                 .arg(cli.value(QStringLiteral("icons"))));

    // The name also selects the palette refinement and appears in the contact sheet's title.
    const QString themeName
        = cli.value(QStringLiteral("theme")).isEmpty() ? QStringLiteral("dark") : cli.value(QStringLiteral("theme"));
    // The painter's colour lookup captures this pointer by reference, so it is declared before the
    // painter and outlives it.
    std::unique_ptr<Theme> theme;
    if (themeName == QLatin1String("dark"))
        theme = std::make_unique<DarkTheme>();
    else if (themeName == QLatin1String("light"))
        theme = std::make_unique<LightTheme>();
    else
        fail(QStringLiteral("unknown theme \"%1\"").arg(themeName));
    // The shared palette, then what this theme changes in it.
    QJsonObject palette = desc.value(QLatin1String("palette")).toObject();
    // The key is built from the theme name, so "light" reads "lightPalette". An entry replaces the
    // shared one of the same name or adds a new one; a theme without such an object leaves the
    // shared palette as it is.
    const QJsonObject refined = desc.value(themeName + QStringLiteral("Palette")).toObject();
    for (auto it = refined.begin(); it != refined.end(); ++it)
        palette.insert(it.key(), it.value());
    SkinPainter painter(palette, cli.value(QStringLiteral("icons")),
                        [&theme](const QString &name) { return theme->colorNamed(name); });

    // The map sorts by name, so sheetOrder keeps the description's order for output. Map nodes do
    // not move, which lets the contact sheet hold pointers to these sheets later.
    std::map<QString, Sheet> sheets;
    QStringList sheetOrder;
    const QJsonObject sheetDefs = desc.value(QLatin1String("sheets")).toObject();
    for (const QJsonValue &v : desc.value(QLatin1String("sheetOrder")).toArray()) {
        const QString name = v.toString();
        // A sheet exists once "sheetOrder" lists it. Without an entry under "sheets" it takes the
        // defaults, scale 2 and the skin folder; an entry that is not listed is not created, and a
        // group naming it is an error.
        const QJsonObject def = sheetDefs.value(name).toObject();
        Sheet s;
        s.scale = def.value(QLatin1String("scale")).toDouble(2);
        s.bundle = def.value(QLatin1String("bundle")).toBool(false);
        sheets[name] = s;
        sheetOrder << name;
    }

    // Errors are counted instead of ending the run, so one run reports every problem in the
    // groups.
    int errors = 0;
    for (const QJsonValue &gv : desc.value(QLatin1String("groups")).toArray()) {
        const QJsonObject g = gv.toObject();
        // A group may go to several sheets; its recipe is then painted anew for each one at that
        // sheet's scale.
        QStringList targetSheets;
        if (g.contains(QLatin1String("sheets")))
            for (const QJsonValue &s : g.value(QLatin1String("sheets")).toArray())
                targetSheets << s.toString();
        else
            targetSheets << g.value(QLatin1String("sheet")).toString();
        const QJsonObject recipe = g.value(QLatin1String("recipe")).toObject();
        // (name, state, frame, frames)
        struct Item
        {
            QString name;
            int state, frame, frames;
        };
        // "states", "names" and "pattern" all append here, so one group may combine them.
        std::vector<Item> items;
        const QJsonArray states = g.value(QLatin1String("states")).toArray();
        // The position in the array is the state number. An entry may be a list of names for the
        // same state, and an empty string skips a state: ["ok", "", ["ok_down", "ok_held"]] gives
        // ok in state 0, nothing for 1, and two slices in state 2.
        for (int i = 0; i < states.size(); ++i) {
            const QJsonArray alias = states.at(i).isArray() ? states.at(i).toArray() : QJsonArray {states.at(i)};
            for (const QJsonValue &n : alias)
                if (!n.toString().isEmpty())
                    items.push_back({n.toString(), i, 0, 1});
        }
        // All of these names share one state, 0 unless the group says otherwise.
        for (const QJsonValue &n : g.value(QLatin1String("names")).toArray())
            items.push_back({n.toString(), g.value(QLatin1String("state")).toInt(0), 0, 1});
        if (g.contains(QLatin1String("pattern"))) {
            // Both ends are included, and frames count from 0 whatever the first number is. The
            // pattern "spin_%02d" from 1 to 12 gives spin_01 as frame 0 of 12 up to spin_12 as
            // frame 11.
            const int from = g.value(QLatin1String("from")).toInt(), to = g.value(QLatin1String("to")).toInt();
            const QByteArray pattern = g.value(QLatin1String("pattern")).toString().toUtf8();
            for (int i = from; i <= to; ++i)
                items.push_back({QString::asprintf(pattern.constData(), i), 0, i - from, to - from + 1});
        }
        for (const QString &sheetName : targetSheets) {
            // Looked up with find, because operator[] would quietly create the unknown sheet.
            auto it = sheets.find(sheetName);
            if (it == sheets.end()) {
                std::fprintf(stderr, "vantiqa_skingen: group names an unknown sheet \"%s\"\n", qPrintable(sheetName));
                ++errors;
                continue;
            }
            Sheet &sheet = it->second;
            for (const Item &item : items) {
                QString error;
                auto art = painter.paint(recipe, item.state, item.frame, item.frames, sheet.scale, &error);
                if (art.image.isNull()) {
                    std::fprintf(stderr, "vantiqa_skingen: %s/%s: %s\n", qPrintable(sheetName), qPrintable(item.name),
                                 qPrintable(error));
                    ++errors;
                    continue;
                }
                // Names have to be unique within a sheet; the same name may appear in two
                // different sheets.
                if (sheet.index.count(item.name)) {
                    std::fprintf(stderr, "vantiqa_skingen: %s/%s is described twice\n", qPrintable(sheetName),
                                 qPrintable(item.name));
                    ++errors;
                    continue;
                }
                // The index is recorded before the push, while size() is still the position the
                // new slice will get.
                sheet.index[item.name] = sheet.slices.size();
                sheet.slices.push_back({item.name, art, {}});
            }
        }
    }
    // Checked before the first file is written, so a faulty description leaves earlier output
    // untouched.
    if (errors)
        fail(QStringLiteral("%1 error(s) in the description").arg(errors));

    const QDir out(cli.value(QStringLiteral("out")));
    const QDir bundle(cli.value(QStringLiteral("bundle")));
    // QSaveFile does not create folders, so both must be there before the first sheet is written.
    QDir().mkpath(out.path());
    QDir().mkpath(bundle.path());
    std::vector<std::pair<QString, const Sheet *>> shown;
    for (const QString &name : sheetOrder) {
        Sheet &sheet = sheets[name];
        // The limit is in points: 1024 at scale 2 and 2048 at scale 1 both allow 2048 pixels.
        const QSizeF size = pack(sheet.slices, sheet.scale >= 2 ? 1024 : 2048);
        // Rounded up for fractional scales, so that 101 points at 1.5 get 152 pixels and not 151.
        QImage atlas(QSize(int(std::ceil(size.width() * sheet.scale)), int(std::ceil(size.height() * sheet.scale))),
                     QImage::Format_ARGB32_Premultiplied);
        atlas.fill(Qt::transparent);
        {
            QPainter p(&atlas);
            // Source mode copies the pixels with their alpha instead of blending them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const Slice &s : sheet.slices) {
                QImage img = s.art.image;
                // With the ratio at 1, one slice pixel fills one atlas pixel; left at 2, a slice
                // 40 pixels wide would be drawn only 20 wide. This is done on a copy because
                // sheetXml and contactSheet still need the original ratio to get sizes in points.
                img.setDevicePixelRatio(1);
                p.drawImage(QPointF(s.pos.x() * sheet.scale, s.pos.y() * sheet.scale), img);
            }
        }
        const QDir &dir = sheet.bundle ? bundle : out;
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            atlas.save(&buffer, "PNG", 0); // fastest compression: the build should stay quick
        }
        if (!writeFile(dir.filePath(name + QStringLiteral(".png")), png)
            || !writeFile(dir.filePath(name + QStringLiteral(".xml")), sheetXml(name, sheet)))
            fail(QStringLiteral("cannot write the sheet %1 into %2").arg(name, dir.path()));
        shown.emplace_back(name, &sheet);
    }

    // Names that the code asks for but the description does not draw: reported here, enforced by a test.
    if (!cli.value(QStringLiteral("names")).isEmpty()) {
        QFile names(cli.value(QStringLiteral("names")));
        if (names.open(QIODevice::ReadOnly | QIODevice::Text)) {
            int missing = 0;
            while (!names.atEnd()) {
                // Anything after # is dropped, then the line is split at tabs into sheet and slice
                // name; further fields are ignored. Blank and comment lines yield fewer than two
                // fields and are skipped.
                const QString line = QString::fromUtf8(names.readLine()).section(QLatin1Char('#'), 0, 0).trimmed();
                const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
                if (parts.size() < 2)
                    continue;
                const auto it = sheets.find(parts.at(0).trimmed());
                // An unknown sheet counts as missing just like an unknown slice. Either one gives
                // a warning and leaves the exit status at 0.
                if (it == sheets.end() || !it->second.index.count(parts.at(1).trimmed())) {
                    std::fprintf(stderr, "vantiqa_skingen: warning: %s/%s is referenced but not drawn\n",
                                 qPrintable(parts.at(0)), qPrintable(parts.at(1)));
                    ++missing;
                }
            }
            if (missing)
                std::fprintf(stderr, "vantiqa_skingen: %d referenced slice(s) missing\n", missing);
        }
    }

    // These colours go through the painter, so they follow the chosen theme and its palette just
    // as the slices do.
    const QImage sheetImage
        = contactSheet(themeName, shown, painter.color(QStringLiteral("windowBackgroundColor")),
                       painter.color(QStringLiteral("color_B1B1B1")), painter.color(QStringLiteral("accent")));
    QDir().mkpath(QFileInfo(cli.value(QStringLiteral("contact"))).path());
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        sheetImage.save(&buffer, "PNG", 0);
    }
    if (!writeFile(cli.value(QStringLiteral("contact")), png))
        fail(QStringLiteral("cannot write the contact sheet"));
    return 0;
}
