/*
 * Accepts a disk that passes the base filter and has at least one of three camera folders under
 * its volume root, stopping at the first one that is a directory.
 */
#include "AVCHDDiskFilter.h"

#include "CameraVideoSearch.h"

#include <QFileInfo>

bool AVCHDDiskFilter::isItemValid(const DiskItemPtr &item) const
{
    if (!DiskFilter::isItemValid(item))
        return false;
    const QString root = item->volumeURL();
    for (const QString &relative :
         {QStringLiteral("AVCHD/BDMV"), QStringLiteral("PRIVATE/AVCHD/BDMV"), QStringLiteral("DCIM")}) {
        const QString path = CameraVideoSearch::existingChild(root, relative);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            return true;
    }
    return false;
}
