#include "BundleImages.h"

#include "SlicesManager.h"
#include "ThemeServices.h"
#include "ThemeURL.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <memory>

namespace {

struct Cache
{
    QHash<QString, QImage> images;
    std::unique_ptr<SlicesManager> sheet;
    QString themeURL; // the theme skin folder the sheet was chosen for
    QString sheetFile; // the sheet the cached images came from
};

// The bundle sheet drawn for the current theme when its skin folder has one, else the shared one.
QString bundleSheetFile(const QString &themeURL)
{
    const QString themed = QDir(themeURL).filePath(QStringLiteral("mainform.xml"));
    if (!themeURL.isEmpty() && QFileInfo::exists(themed))
        return themed;
    return QDir(ThemeServices::resourcesFolder()).filePath(QStringLiteral("mainform.xml"));
}

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

namespace BundleImages {

QImage imageNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    Cache &c = cache();
    // Looked up on every paint: the sheet's file is only looked for again after the theme changed.
    if (QString url = ThemeURL::themeURL(); url != c.themeURL) {
        c.themeURL = std::move(url);
        if (const QString sheetFile = bundleSheetFile(c.themeURL); sheetFile != c.sheetFile) {
            c.images.clear();
            c.sheet.reset();
            c.sheetFile = sheetFile;
        }
    }
    const auto it = c.images.constFind(name);
    if (it != c.images.constEnd())
        return *it;
    const QDir resources(ThemeServices::resourcesFolder());
    const QString file = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".png") : name;
    QImage image = QImageReader(resources.filePath(QStringLiteral("images/") + file)).read();
    if (image.isNull()) {
        if (!c.sheet) {
            c.sheet = std::make_unique<SlicesManager>();
            c.sheet->addConfigFile(c.sheetFile);
        }
        image = c.sheet->sliceNamed(QFileInfo(file).completeBaseName(), QStringLiteral("mainform"));
    }
    c.images.insert(name, image);
    return image;
}

QList<QImage> threePartFamily(const QString &name)
{
    for (const QLatin1String part : {QLatin1String("Left"), QLatin1String("Middle"), QLatin1String("Right")}) {
        if (!name.endsWith(part))
            continue;
        const QString stem = name.left(name.size() - part.size());
        QList<QImage> images;
        for (const char *side : {"Left", "Middle", "Right"}) {
            const QImage image = imageNamed(stem + QLatin1String(side));
            if (image.isNull())
                return {};
            images << image;
        }
        return images;
    }
    return {};
}

void clearCache()
{
    cache() = Cache();
}

} // namespace BundleImages
