/*
 * Picks output titles for converted images and stores the title, file name and full path on each
 * item. autoRenameMediaItemView first steers away from the source file, then counts up until the
 * title is free both in the list and on disk. autoRenameAllItem runs it item by item, so the order
 * of the list decides who keeps the plain title. Nothing is created on disk, so a name is not
 * reserved.
 */
#include "ImageOutputNaming.h"

#include "NumberedTitle.h"

#include <QDir>
#include <QFileInfo>

QString ImageOutputNaming::baseTitle(const QString &title)
{
    return NumberedTitle::withoutCounter(title);
}

QString ImageOutputNaming::outputPath(const QString &folder, const QString &title, const QString &ext)
{
    return QStringLiteral("%1/%2.%3").arg(folder, title, ext);
}

bool ImageOutputNaming::existsOutputFileTitle(const QString &title, const QList<IM_ImageItemCtrlPtr> &items,
                                              const IM_ImageItemCtrl *item)
{
    for (const IM_ImageItemCtrlPtr &other : items) {
        // The item is skipped by address, so its own present title does not count as a clash;
        // entries without an image item are passed over.
        if (other.get() != item && other->imageItem() && other->imageItem()->existsOutputFileTitle(title))
            return true;
    }
    return false;
}

void ImageOutputNaming::autoRenameMediaItemView(IM_ImageItemCtrl &item, const QList<IM_ImageItemCtrlPtr> &allItems,
                                                const QString &folder, const QString &ext)
{
    // The item must have an image item, as it is dereferenced without a test.
    IM_ImageItem &image = *item.imageItem();
    // Absolute paths are compared, so a relative and an absolute spelling of the same path match.
    const auto sameAsSource = [&](const QString &title) {
        return QFileInfo(outputPath(folder, title, ext)).absoluteFilePath()
            == QFileInfo(image.imagePath()).absoluteFilePath();
    };
    QString title = image.dstTitle();
    const QString suffix = QStringLiteral("_converted");
    if (sameAsSource(title) && !title.endsWith(suffix))
        title += suffix;
    const QString base = baseTitle(title);
    const auto free = [&](const QString &candidate) {
        return !existsOutputFileTitle(candidate, allItems, &item)
            && !QFileInfo::exists(outputPath(folder, candidate, ext)) && !sameAsSource(candidate);
    };
    // The title itself is tried first. If "photo(3)" is taken, the base is "photo" and the search
    // restarts at "photo(1)", not "photo(4)".
    for (int n = 1; !free(title); ++n)
        title = QStringLiteral("%1(%2)").arg(base).arg(n);
    image.setDstTitle(title);
    image.setDstName(QStringLiteral("%1.%2").arg(title, ext));
    image.setDstFilePath(outputPath(folder, title, ext));
}

void ImageOutputNaming::autoRenameAllItem(const QList<IM_ImageItemCtrlPtr> &items,
                                          const QList<IM_ImageItemCtrlPtr> &allItems, const QString &folder,
                                          const QString &ext)
{
    for (const IM_ImageItemCtrlPtr &item : items)
        autoRenameMediaItemView(*item, allItems, folder, ext);
}
