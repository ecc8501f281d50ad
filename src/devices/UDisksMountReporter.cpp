#include "UDisksMountReporter.h"

#include "MainThread.h"
#include "ReportedMountPoints.h"
#include "VolumeSource.h"

UDisksMountReporter::UDisksMountReporter(std::unique_ptr<VolumeSource> source,
                                         std::shared_ptr<ReportedMountPoints> target, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_target(std::move(target))
{
    connect(m_source.get(), &VolumeSource::volumeAdded, this, &UDisksMountReporter::update);
    connect(m_source.get(), &VolumeSource::volumeChanged, this, &UDisksMountReporter::update);
    connect(m_source.get(), &VolumeSource::volumeRemoved, this, &UDisksMountReporter::update);
    m_source->start();
    update();
}

UDisksMountReporter::~UDisksMountReporter()
{
    m_target->withdraw();
}

bool UDisksMountReporter::isReported(const VolumeInfo &volume)
{
    return !volume.mountPath.isEmpty() && volume.removable && !volume.optical && !volume.network;
}

void UDisksMountReporter::update()
{
    QStringList points;
    for (const VolumeInfo &volume : m_source->volumes()) {
        if (isReported(volume))
            points << volume.mountPath;
    }
    m_target->report(points);
}

void UDisksMountReporter::startDefault()
{
    startDefaultWith(VolumeSource::createSystemVolumeSourceInBackground);
}

void UDisksMountReporter::startDefaultWith(const SourceMaker &make)
{
    // Set at once rather than when the source arrives: a second call while the first source is still
    // being made must not make another one.
    static bool started = false;
    if (started)
        return;
    started = true;
    make([](std::unique_ptr<VolumeSource> source) {
        static std::unique_ptr<UDisksMountReporter> reporter;
        reporter = std::make_unique<UDisksMountReporter>(std::move(source), ReportedMountPoints::shared());
        // The bus connection must close while the application still exists.
        runWhenTheApplicationEnds([] { reporter.reset(); });
    });
}
