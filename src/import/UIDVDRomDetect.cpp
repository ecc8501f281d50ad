/*
 * Turns volume reports into a list of mounted DVDs and arrival and departure calls. Added and
 * changed volumes both go through volumeSeen, removed ones through volumeGone, and a map from
 * volume id to mount path remembers what was announced. The lists are updated before anyone is
 * told, so a listener that asks for the DVD list gets the new state. One shared detector lives in
 * a static slot, filled either on first use or by a background start.
 */
#include "UIDVDRomDetect.h"

#include "IM_Logger.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "UIDVDRomDetectDelegate.h"
#include "VolumeSource.h"

#include <algorithm>

namespace {

std::unique_ptr<UIDVDRomDetect> &sharedSlot()
{
    static std::unique_ptr<UIDVDRomDetect> detector;
    return detector;
}

} // namespace

UIDVDRomDetect &UIDVDRomDetect::defaultDVDRomDetect()
{
    if (!sharedSlot())
        installDefault(VolumeSource::createSystemVolumeSource());
    return *sharedSlot();
}

void UIDVDRomDetect::installDefault(std::unique_ptr<VolumeSource> volumes)
{
    sharedSlot() = std::make_unique<UIDVDRomDetect>(std::move(volumes));
    // The detector is destroyed when the application ends and not left to static destruction.
    // Resetting a slot that is already empty does nothing.
    runWhenTheApplicationEnds([] { sharedSlot().reset(); });
}

void UIDVDRomDetect::startDefaultDVDRomDetect()
{
    if (sharedSlot())
        return;
    VolumeSource::createSystemVolumeSourceInBackground([](std::unique_ptr<VolumeSource> volumes) {
        // The slot is tested again because defaultDVDRomDetect may have filled it while the worker
        // was busy; the late source is then dropped.
        if (!sharedSlot())
            installDefault(std::move(volumes));
    });
}

void UIDVDRomDetect::setDefaultDVDRomDetect(std::unique_ptr<UIDVDRomDetect> detector)
{
    sharedSlot() = std::move(detector);
}

UIDVDRomDetect::UIDVDRomDetect(std::unique_ptr<VolumeSource> volumes, QObject *parent)
    : QObject(parent)
    , m_volumes(std::move(volumes))
{
    IM_Logger::info(QStringLiteral("DVDRomDetect init"));
    connect(m_volumes.get(), &VolumeSource::volumeAdded, this, &UIDVDRomDetect::volumeSeen);
    connect(m_volumes.get(), &VolumeSource::volumeChanged, this,
            [this](const VolumeInfo &volume, const QStringList &) { volumeSeen(volume); });
    connect(m_volumes.get(), &VolumeSource::volumeRemoved, this, &UIDVDRomDetect::volumeGone);
    // Discs found in this loop have no delegate to be told yet, so users find them through
    // getDVDList. A volume reported again later with the same path is ignored by volumeSeen.
    for (const VolumeInfo &volume : m_volumes->volumes())
        volumeSeen(volume);
    m_volumes->start();
}

UIDVDRomDetect::~UIDVDRomDetect() = default;

void UIDVDRomDetect::addDVDDelegate(UIDVDRomDetectDelegate *delegate)
{
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void UIDVDRomDetect::removeDvdDelegate(UIDVDRomDetectDelegate *delegate)
{
    std::erase(m_delegates, delegate);
}

template<typename Fn> void UIDVDRomDetect::tellDelegates(Fn fn)
{
    // A delegate may add or remove delegates while being told, so the loop runs over a copy and
    // checks that each one is still registered before calling it. One added meanwhile waits for
    // the next event.
    const std::vector<UIDVDRomDetectDelegate *> listed = m_delegates;
    for (UIDVDRomDetectDelegate *d : listed) {
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end())
            fn(*d);
    }
    if (m_delegate)
        fn(*m_delegate);
}

void UIDVDRomDetect::volumeSeen(const VolumeInfo &volume)
{
    const bool mountedDVD = volume.isDVD() && !volume.mountPath.isEmpty();
    const QString listed = m_pathByVolume.value(volume.id);
    // A disc that moves from /media/a to /media/b is first reported as gone from /media/a, which
    // clears its map entry, and then falls through to be announced at /media/b.
    if (!listed.isEmpty() && (!mountedDVD || listed != volume.mountPath))
        volumeGone(volume); // unmounted, medium changed, or mounted elsewhere
    if (!mountedDVD || m_pathByVolume.contains(volume.id) || m_dvds.contains(volume.mountPath))
        return;
    m_dvds << volume.mountPath;
    m_pathByVolume.insert(volume.id, volume.mountPath);
    IM_Logger::info(volume.removable && volume.connectionBus == QLatin1String("usb")
                        ? QStringLiteral("External CD-ROM now has a content!!!!!\n")
                        : QStringLiteral("Internal CD-ROM now has a content!!!!!\n"));
    const QString path = volume.mountPath;
    tellDelegates([&](UIDVDRomDetectDelegate &d) { d.dvdRomDetectorDidDetectNewDVD(path); });
}

void UIDVDRomDetect::volumeGone(const VolumeInfo &volume)
{
    // The path comes from the map and not from the volume, whose mount path may by now be empty or
    // different. A volume that was never announced gives an empty path and no report.
    const QString path = m_pathByVolume.take(volume.id);
    if (path.isEmpty())
        return;
    m_dvds.removeAll(path);
    NotificationCenter::defaultCenter().post(DVDIsOutNotification, this, {{DVDPathKey, path}});
    IM_Logger::info(QStringLiteral("DVD exit the CD-ROM\n"));
    IM_Logger::info(QStringLiteral("quit dvd path = %1").arg(path));
    tellDelegates([&](UIDVDRomDetectDelegate &d) { d.dvdRomDetectorDidDetectDVDQuit(path); });
}
