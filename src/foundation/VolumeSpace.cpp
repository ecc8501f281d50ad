/*
 * Asks statvfs about the path itself and turns its block counts into bytes.
 */
#include "VolumeSpace.h"

#include <QFile>

#include <sys/statvfs.h>

std::optional<VolumeSpace> volumeSpace(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct statvfs st
    {
    };
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // The block counts are in units of f_frsize; f_bsize stands in when that is zero.
    const qint64 unit = qint64(st.f_frsize ? st.f_frsize : st.f_bsize);
    VolumeSpace space;
    space.total = unit * qint64(st.f_blocks);
    space.available = unit * qint64(st.f_bavail);
    space.readOnly = (st.f_flag & ST_RDONLY) != 0;
    return space;
}
