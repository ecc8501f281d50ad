#include "TemporaryRun.h"

#include "IM_Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <map>

namespace {

// The run's tag in one of its file names: ".<title>.<10 hex digits>.part", then the output's
// extension and whatever the run names after it (the title may be cut short to fit). Empty for any
// other name. The last tag in the name is the run's: a title may hold anything.
QString tagOf(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\..*\.([0-9a-f]{10})\.part(\.[^/]*)?$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).captured(1);
}

// The name every instance holds a run under.
QString holdName(const QString &tag)
{
    return QStringLiteral("convert-") + tag;
}

} // namespace

TemporaryRun TemporaryRun::begin()
{
    TemporaryRun run;
    run.m_tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    run.m_hold = NameHold::tryTake(holdName(run.m_tag));
    if (!run.m_hold)
        IM_Logger::error(QStringLiteral("Cannot hold the conversion run %1 in %2: another instance's start may "
                                        "remove its temporary files")
                             .arg(run.m_tag, NameHold::locksFolder()));
    return run;
}

void TemporaryRun::end()
{
    m_hold.release();
}

bool TemporaryRun::isTemporaryName(const QString &fileName)
{
    return !tagOf(fileName).isEmpty();
}

int TemporaryRun::removeLeftovers(const QStringList &folders)
{
    // The files of each run, from every folder, so that a run is taken over, cleared and let go in
    // one go: taking one over makes its lock file, and a sweep that held every run it took until
    // the end would leave a lock file for each of them when it is killed midway.
    std::map<QString, QStringList> filesOfRun;
    QStringList seen;
    for (const QString &folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            continue;
        seen << canonical;
        const QDir dir(canonical);
        const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            const QString tag = tagOf(entry.fileName());
            if (!tag.isEmpty())
                filesOfRun[tag] << entry.absoluteFilePath();
        }
    }
    int removed = 0;
    for (const auto &[tag, files] : filesOfRun) {
        // A run that an instance holds (this one included) may still be writing, or paused.
        const NameHold hold = NameHold::tryTake(holdName(tag));
        if (!hold)
            continue;
        for (const QString &path : files) {
            if (QFile::remove(path)) {
                ++removed;
                IM_Logger::info(QStringLiteral("Removed the leftover temporary file %1").arg(path));
            }
        }
    }
    return removed;
}
