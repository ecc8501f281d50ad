#pragma once

#include "VolumeInfo.h"

#include <QObject>

#include <functional>
#include <memory>

class ReportedMountPoints;
class VolumeSource;

// Tells the device layer where removable media are mounted, as the volume source (UDisks2) knows it,
// so that a phone or card mounted outside /media (by hand under /mnt) is found too. Lives on the main
// thread; withdraws its report when it goes away, and the mount watcher is back to the mount table.
class UDisksMountReporter : public QObject
{
    Q_OBJECT
public:
    // source: watched from now on (started here when it was not); target: where the report goes.
    UDisksMountReporter(std::unique_ptr<VolumeSource> source, std::shared_ptr<ReportedMountPoints> target,
                        QObject *parent = nullptr);
    ~UDisksMountReporter() override;

    // The system's volume source reporting to the default hub's watcher, made off the main thread,
    // kept until the application ends. Call on the main thread; calls after the first do nothing.
    static void startDefault();
    // Makes a volume source and hands it to ready on the main thread.
    using SourceMaker = std::function<void(std::function<void(std::unique_ptr<VolumeSource>)> ready)>;
    // The same with the source made by make (tests).
    static void startDefaultWith(const SourceMaker &make);

    // A volume whose mount point is reported: mounted, on a removable drive or medium, neither optical
    // nor a network file system.
    static bool isReported(const VolumeInfo &volume);

private:
    void update();

    std::unique_ptr<VolumeSource> m_source;
    std::shared_ptr<ReportedMountPoints> m_target;
};
