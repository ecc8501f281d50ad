#include "CameraDeviceManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool namedAvchd(const QString &name)
{
    return name.toUpper() == QLatin1String("AVCHD");
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

CameraDeviceManager &CameraDeviceManager::sharedCameraDeviceManager()
{
    static CameraDeviceManager manager;
    return manager;
}

bool CameraDeviceManager::isAVCHDFolder(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir())
        return false;
    if (namedAvchd(info.fileName()))
        return true;
    const QStringList entries = entriesOf(path);
    for (const QString &entry : entries) {
        if (namedAvchd(entry))
            return true;
    }
    for (const QString &entry : entries) {
        const QString child = QDir(path).filePath(entry);
        if (!QFileInfo(child).isDir())
            continue;
        for (const QString &grandChild : entriesOf(child)) {
            if (namedAvchd(grandChild))
                return true;
        }
    }
    return false;
}

void CameraDeviceManager::addAVCHDFolder(const QString &path)
{
    // The clip search of camcorder folders is not wired yet: the folder is accepted and nothing loads.
    (void)path;
}
