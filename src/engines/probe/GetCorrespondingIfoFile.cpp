/*
 * Derives the wanted IFO name from the file name alone, then searches the folder for it, so the
 * given file itself need not exist.
 */
#include "GetCorrespondingIfoFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString GetCorrespondingIfoFile(const QString &path)
{
    const QFileInfo file(path);
    const QString suffix = file.suffix().toLower();
    if (suffix != QLatin1String("vob") && suffix != QLatin1String("bup"))
        return {};
    static const QRegularExpression titleSet(QStringLiteral("^(VTS_\\d\\d)_\\d+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString base = file.completeBaseName();
    QString wanted;
    if (base.compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0) {
        wanted = QStringLiteral("VIDEO_TS.IFO");
    } else {
        const auto match = titleSet.match(base);
        if (!match.hasMatch())
            return {};
        // For "vts_01_2.vob" the capture is "vts_01", which makes "VTS_01_0.IFO".
        wanted = match.captured(1).toUpper() + QStringLiteral("_0.IFO");
    }
    const QDir dir = file.absoluteDir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
    // Comparing against the listing finds "vts_01_0.ifo" on a case-sensitive file system too, and
    // the returned path keeps the spelling on disk.
    for (const auto &entry : entries) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}
