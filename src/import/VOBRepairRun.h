#pragma once

#include "VOBRepairer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

// Repairs the VOB and VRO files of an import list into copies before the list is loaded, one file after
// another on a worker thread, and hands back the list with each repaired file replaced by its copy.
//
// A copy lives in the repair folder under the source's full path ("<folder>/home/u/x/VTS_01_1.VOB").
// It is written under a temporary name and appears only when its repair finished whole; beside it a
// stamp file keeps the source's size and modification time. A later import of the same, unchanged
// source reuses the copy without repairing; a changed source is repaired again. Cancel stops the
// file being repaired, discards what it wrote and leaves it and every later entry as they were.
//
// Progress is the whole run's percentage: with n files to repair, file k (from 0) covers
// 100 k / n to 100 (k + 1) / n. Reports and the end reach the caller on the main thread; after the
// run object is destroyed nothing more is reported. One run at a time per object.
class VOBRepairRun
{
public:
    using Progress = std::function<void(double percent)>;
    using Done = std::function<void(const QStringList &paths)>;

    VOBRepairRun() = default;
    // Cancels a running repair and waits for its worker.
    ~VOBRepairRun();
    VOBRepairRun(const VOBRepairRun &) = delete;
    VOBRepairRun &operator=(const VOBRepairRun &) = delete;

    void setRepairerFactory(VOBRepairer::Factory factory) { m_factory = std::move(factory); }
    // Default: "VOBRepair" in the application's private temporary folder.
    void setRepairFolder(const QString &folder) { m_folder = folder; }
    QString repairFolder() const;

    // True for a path with the extension "vob" or "vro" (any case).
    static bool isRepairKind(const QString &path);
    static bool needsRepair(const QStringList &paths);
    // Where the copy of a source goes.
    QString copyPath(const QString &source) const;
    // True when the copy exists and was made from the source as it is now (same size and time).
    static bool isCopyCurrent(const QString &source, const QString &copy);

    // Starts the run; false (and nothing reported) while another runs.
    bool start(const QStringList &paths, Progress progress, Done done);
    // Stops the file being repaired; the run ends after it with the rest of the list unrepaired.
    void cancel();
    bool isRunning() const { return m_running; }

private:
    struct Shared;

    VOBRepairer::Factory m_factory;
    QString m_folder;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
    bool m_running = false;
};
