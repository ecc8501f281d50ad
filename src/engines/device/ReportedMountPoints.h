#pragma once

#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

// Where the system's disk service says removable media are mounted, wherever that is (a card mounted
// by hand under /mnt as well as under /media). Reported from the main thread, read by the mount
// watcher's thread. Unknown until a report arrives, and again once the reporter withdraws.
class ReportedMountPoints
{
public:
    // The list the default device hub's mount watcher reads.
    static std::shared_ptr<ReportedMountPoints> shared();

    void report(const QStringList &points);
    void withdraw();
    // Nothing while no reporter is there.
    std::optional<QStringList> points() const;

private:
    mutable std::mutex m_mutex;
    std::optional<QStringList> m_points;
};
