/*
 * Walks a mounted card or a chosen folder for video files and judges when the files found can be
 * loaded. volumeCandidates or folderCandidates first turns a root into existing camera folders
 * through existingChild; videosIn then walks those through videosBelow, which filters by
 * extension. The paths can be frozen with their sizes and times in a VideoSnapshot, and
 * ClipSettling compares each snapshot with the one before. The searches keep no state between
 * calls, but ClipSettling does, so one object has to follow one place.
 */
#include "CameraVideoSearch.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace CameraVideoSearch {

const QString DefaultImportVideoExt = QStringLiteral(
    "mts;m2ts;mov;mp4;m4v;wmv;asf;flv;f4v;dat;m2v;dpg;mpg;mpeg;ps;vob;mod;evo;ts;trp;tod;avi;3gp;3gpp;3g2;divx;mkv;"
    "dv;dif;dv-avi;rm;rmvb;ogm;ogv;webm;m2t;ifo;bup;tp;mxf;dvr-ms;nsv;");

bool isVideoFile(const QString &fileName)
{
    // Built on the first call and kept, so later calls cost a hash lookup instead of splitting the
    // list again.
    static const QSet<QString> extensions = [] {
        QSet<QString> set;
        for (const QString &ext : DefaultImportVideoExt.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            set.insert(ext);
        return set;
    }();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return !suffix.isEmpty() && extensions.contains(suffix);
}

QString existingChild(const QString &root, const QString &relativePath)
{
    QString current = QDir::cleanPath(root);
    for (const QString &component : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The exact name wins, so where a case-sensitive file system holds both "dcim" and "DCIM",
        // the one asked for is taken.
        const QString exact = QDir(current).filePath(component);
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        const QStringList entries
            = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        const auto match = std::find_if(entries.cbegin(), entries.cend(), [&](const QString &entry) {
            return entry.compare(component, Qt::CaseInsensitive) == 0;
        });
        if (match == entries.cend())
            return {};
        current = QDir(current).filePath(*match);
    }
    return current;
}

QStringList videosBelow(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Linked folders are not entered, so a link to a parent cannot make the recursion endless;
        // a link to a video file still counts as a file.
        if (entry.isDir() && !entry.isSymLink())
            out += videosBelow(entry.filePath());
        else if (entry.isFile() && isVideoFile(entry.fileName()))
            out << entry.filePath();
    }
    return out;
}

QStringList volumeCandidates(const QString &volumeRoot)
{
    QStringList out;
    for (const QString &relative : {QStringLiteral("AVCHD"), QStringLiteral("PRIVATE/AVCHD"), QStringLiteral("DCIM"),
                                    QStringLiteral("AVF_INFO/AVCHD"), QStringLiteral("MP_ROOT")}) {
        const QString path = existingChild(volumeRoot, relative);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            out << path;
    }
    return out;
}

QStringList folderCandidates(const QString &folder)
{
    QStringList out;
    const QString root = QDir::cleanPath(folder);
    const auto take = [&](const QString &relative) {
        const QString path = existingChild(root, relative);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            out << path;
    };
    // The whole path is tested, not just its last part: "/cards/AVCHD/BDMV" is taken itself, and
    // none of the three subfolders is looked up.
    if (root.contains(QLatin1String("AVCHD"), Qt::CaseInsensitive)) {
        out << root;
    } else {
        take(QStringLiteral("AVCHD"));
        take(QStringLiteral("PRIVATE/AVCHD"));
        take(QStringLiteral("AVF_INFO/AVCHD"));
    }
    for (const QString &name : {QStringLiteral("DCIM"), QStringLiteral("MP_ROOT")}) {
        if (root.contains(name, Qt::CaseInsensitive))
            out << root;
        else
            take(name);
    }
    // A root such as "/x/AVCHD/DCIM" passes two of the name tests and is listed twice until here.
    out.removeDuplicates();
    return out;
}

QStringList videosIn(const QStringList &candidates)
{
    QStringList out;
    for (const QString &candidate : candidates)
        out += videosBelow(candidate);
    // A candidate may lie inside an earlier one (a folder that names AVCHD and holds DCIM).
    out.removeDuplicates();
    return out;
}

VideoSnapshot VideoSnapshot::of(const QStringList &paths)
{
    VideoSnapshot snapshot;
    snapshot.paths = paths;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        snapshot.sizes << info.size();
        snapshot.modified << info.lastModified().toMSecsSinceEpoch();
    }
    return snapshot;
}

bool VideoSnapshot::writtenBefore(std::chrono::milliseconds quiet, std::chrono::milliseconds emptyQuiet) const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qsizetype i = 0; i < modified.size(); ++i) {
        // With a quiet time of 2000 ms, a non-empty file written 1500 ms ago fails and one written
        // 2000 ms ago passes.
        if (now - modified.at(i) < (sizes.at(i) > 0 ? quiet : emptyQuiet).count())
            return false;
    }
    return true;
}

bool ClipSettling::look(const VideoSnapshot &now)
{
    const bool first = !m_last;
    m_changed = !first && !(*m_last == now);
    if (first || m_changed) {
        m_last = now;
        m_sameSince.start();
    }
    // writtenBefore is true for an empty list, so a search without clips has to be ruled out
    // first.
    if (now.paths.isEmpty())
        return false;
    if (first)
        return now.writtenBefore(m_quiet, m_emptyQuiet);
    // From the second look on, m_sameSince measures the quiet time instead of the file times, so
    // clips copied with old dates must still stay unchanged that long.
    return !m_changed && m_sameSince.elapsed() >= m_quiet.count()
        && now.writtenBefore(std::chrono::milliseconds(0), m_emptyQuiet);
}

} // namespace CameraVideoSearch
