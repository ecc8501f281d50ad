/*
 * Decides where converted output goes and whether that place can take it: picks the folder, grades
 * its access, and measures free space and volume identity. The space and volume queries first
 * climb to the nearest existing ancestor, so they also work for a folder not yet created. Nothing
 * here creates folders or keeps state.
 */
#include "OutputFolder.h"

#include "EncFormatMgr.h"
#include "VolumeSpace.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace OutputFolder {

namespace {

// The path itself when something is there, else the nearest existing folder above it.
QString nearestExisting(const QString &path)
{
    if (path.isEmpty())
        return {};
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // With only /Movies present, /Movies/New/Out yields /Movies. The root is its own parent, which
    // ends the climb; the counter merely bounds it.
    for (int guard = 0; guard < 4096; ++guard) {
        if (QFileInfo::exists(current))
            return current;
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return {};
        current = parent;
    }
    return {};
}

} // namespace

int folderStatus(const QString &path)
{
    const QFileInfo info(path);
    // Existence is tested first because a missing path would also report itself as unreadable.
    if (path.isEmpty() || !info.exists())
        return Missing;
    if (!info.isReadable())
        return Unreadable;
    if (!info.isWritable())
        return ReadOnly;
    return Usable;
}

QString forSource(const QString &sourcePath, bool sameAsSource, const QString &preferredFolder,
                  const QString &defaultFolder)
{
    if (!sourcePath.isEmpty() && sameAsSource) {
        const qsizetype slash = sourcePath.lastIndexOf(QLatin1Char('/'));
        // A bare file name or a file directly under the root falls through to the preferred
        // folder.
        if (slash > 0) {
            const QString repair = QStringLiteral("VOBRepair");
            const QString ext = QFileInfo(sourcePath).suffix().toLower();
            const qsizetype at = sourcePath.indexOf(repair);
            if (at >= 0 && (ext == QLatin1String("vob") || ext == QLatin1String("vro"))) {
                // The repair folder holds a copy of the disc's tree below it.
                const QString inside = sourcePath.mid(at + repair.size());
                // /tmp/VOBRepair/Volumes/D/a.vob gives /Volumes/D, the folder on the disc's own
                // path rather than the repair copy's.
                return inside.left(inside.lastIndexOf(QLatin1Char('/')));
            }
            return sourcePath.left(slash);
        }
    }
    if (!preferredFolder.isEmpty())
        return preferredFolder;
    return defaultFolder;
}

float freeSpaceMiB(const QString &path)
{
    const std::optional<VolumeSpace> volume = volumeSpace(nearestExisting(path));
    // An unknown volume counts as 0 MiB, so hasRoomFor then refuses any positive estimate.
    return volume ? float(double(volume->available) / 1048576.0) : 0;
}

bool hasRoomFor(qint64 estimateBytes, float freeMiB, bool roundFirst)
{
    // Keeps a 20% margin: a 1000 MiB estimate needs 1200 MiB free, and exactly 1200 passes.
    // Rounding to float first can tip borderline cases.
    double mebibytes = double(estimateBytes) / 1048576.0;
    if (roundFirst)
        mebibytes = double(float(mebibytes));
    return !(mebibytes * 1.2 > double(freeMiB));
}

std::optional<quint64> volumeOf(const QString &path)
{
    const QString existing = nearestExisting(path);
    if (existing.isEmpty())
        return std::nullopt;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(existing).constData(), &st) != 0)
        return std::nullopt;
    // Equal device numbers mean two paths share a mounted file system.
    return quint64(st.st_dev);
}

bool isWebVideoFormat(int formatId)
{
    const auto *catalogue = EncFormatMgr::sharedManager();
    const auto format = catalogue ? catalogue->formatItemForID(formatId) : nullptr;
    // An unknown format id or one without a category counts as not web video.
    const auto category = format ? format->category() : nullptr;
    if (!category)
        return false;
    const QString title = category->title();
    return title == QLatin1String("YouTube") || title == QLatin1String("Facebook") || title == QLatin1String("Vimeo");
}

} // namespace OutputFolder
