/*
 * Counts usage and device facts in the settings and passes each on to an analytics sender. The
 * collecting methods mostly just pick a fixed name and go through report(), which raises a nested
 * counter under a lock and then sends; custom texts are stored as the latest value instead of a
 * count. System facts are reported from a serial queue, and only while the first-run flag is
 * unset. A property list file, guarded by the same mutex, remembers device keys so that new
 * devices can be told from known ones.
 */
#include "WKDataColleciton.h"

#include "AppPaths.h"
#include "GaCollectManager.h"
#include "KPXGaCollectManager.h"
#include "OwnFile.h"
#include "PropertyList.h"
#include "SerialQueue.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

#include <mutex>

namespace {

// One read-modify-write of the dictionaries (and of the device file) at a time, whichever instance
// makes it.
std::mutex &countersMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// An empty sender or client id function is replaced by one that uses GaCollectManager, so the
// other methods call both without testing them. The settings are held by reference and must
// outlive this object.
WKDataColleciton::WKDataColleciton(UserDefaults &defaults, Sender sender, ClientId clientId)
    : m_defaults(defaults)
    , m_sender(std::move(sender))
    , m_clientId(std::move(clientId))
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("WKDataColleciton")))
{
    if (!m_sender) {
        m_sender = [](const QString &category, const QString &action, const QString &label) {
            GaCollectManager::shareNewGaCollectManager().sendCollect(category, action, label);
        };
    }
    if (!m_clientId)
        m_clientId = [] { return GaCollectManager::shareNewGaCollectManager().userIdentifier(); };
}

WKDataColleciton::~WKDataColleciton() = default;

WKDataColleciton &WKDataColleciton::share()
{
    static WKDataColleciton instance(UserDefaults::standard());
    return instance;
}

// Deliberately inert: both arguments are ignored, and nothing is counted or sent.
void WKDataColleciton::commIncreaseDataCollect(const QString &, const QString &) { }

void WKDataColleciton::autoCreatedIncreaseDataCollect(const QString &name, const QString &key)
{
    report(name, key);
}

void WKDataColleciton::customStringDataCollect(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    {
        std::lock_guard lock(countersMutex());
        QVariantMap texts = m_defaults.dictionaryForKey(kTextsKey);
        // A later text for the same name replaces the earlier one; no count is kept.
        texts.insert(name, value);
        m_defaults.setObject(kTextsKey, texts);
    }
    // Sent after the lock's scope has closed, so a sender that reports something itself does not
    // block on the non-recursive mutex. The text travels as the label, with an empty action.
    m_sender(name, QString(), value);
}

qint64 WKDataColleciton::counter(const QString &name, const QString &key) const
{
    // A name or key never counted gives 0, because a missing entry converts to an empty map and
    // then to zero.
    return m_defaults.dictionaryForKey(kCountersKey).value(name).toMap().value(key).toLongLong();
}

void WKDataColleciton::report(const QString &name, const QString &key)
{
    // A fact the caller could not find out (an empty key) is neither counted nor sent.
    if (name.isEmpty() || key.isEmpty())
        return;
    {
        std::lock_guard lock(countersMutex());
        QVariantMap counters = m_defaults.dictionaryForKey(kCountersKey);
        // This is a copy of the inner map, so it has to be put back into the outer one and the
        // whole stored again. With {"MainFeature": {"A": 2}}, reporting "A" once more stores 3.
        QVariantMap keys = counters.value(name).toMap();
        keys.insert(key, keys.value(key).toLongLong() + 1);
        counters.insert(name, keys);
        m_defaults.setObject(kCountersKey, counters);
    }
    m_sender(name, key, QString());
}

void WKDataColleciton::reportFlag(const QString &name, bool on, const char *yes, const char *no)
{
    // Yes and no are separate keys under one name, each with its own count:
    // collectSDCardOrNot(true) raises "AndroidSDCard_Yes" and leaves "AndroidSDCard_No" alone.
    report(name, QString::fromLatin1(on ? yes : no));
}

void WKDataColleciton::collectMainFeature(const QString &feature)
{
    report(QStringLiteral("MainFeature"), feature);
}

void WKDataColleciton::collectTransferComplete(bool complete)
{
    reportFlag(QStringLiteral("Transfer_Complete"), complete, "Transfer_Complete_Yes", "Transfer_Complete_No");
}

void WKDataColleciton::collectTransferState(const QString &state)
{
    report(QStringLiteral("TransferRate"), state);
}

void WKDataColleciton::collectTransferFailedReason(const QString &reason)
{
    report(QStringLiteral("TransferFailedReason"), reason);
}

void WKDataColleciton::collectTransferSourceFormat(const QString &format)
{
    report(QStringLiteral("Transfer_SourceFormat"), format);
}

void WKDataColleciton::collectTransferSourceFrom(const QString &from)
{
    report(QStringLiteral("Transfer_SourceFrom"), from);
}

void WKDataColleciton::collectitunesLibMusicCount(int count)
{
    // The number becomes the key, not an amount to add: reporting 250 twice leaves the key "250"
    // at 2. The size and record time methods work the same way.
    report(QStringLiteral("iTunesMusicAmount"), QString::number(count));
}

void WKDataColleciton::collectitunesLibMusicSize(int size)
{
    report(QStringLiteral("iTunesMusicSize"), QString::number(size));
}

void WKDataColleciton::collectDeviceInfoDeviceBrand(const QString &brand)
{
    report(QStringLiteral("DeviceBrand"), brand);
}

void WKDataColleciton::collectDeviceInfoDeviceName(const QString &name)
{
    report(QStringLiteral("DeviceName"), name);
}

void WKDataColleciton::collectDeviceInfoDeviceType(const QString &type)
{
    report(QStringLiteral("DeviceType"), type);
}

void WKDataColleciton::collectDeviceInfoDeviceSystem(const QString &system)
{
    report(QStringLiteral("DeviceSystem"), system);
}

void WKDataColleciton::collectDeviceInfoDeviceModel(const QString &model)
{
    report(QStringLiteral("DeviceNameModel"), model);
}

void WKDataColleciton::collectDeviceInfoSystemVersionAndroid(const QString &version)
{
    report(QStringLiteral("SystemVersionAndroid"), version);
}

void WKDataColleciton::collectDeviceInfoSystemVersioniOS(const QString &version)
{
    report(QStringLiteral("SystemVersioniOS"), version);
}

void WKDataColleciton::collectiOSDeviceCapacity(const QString &capacity)
{
    // The name is the stored counter's key as spelled, so changing a letter would start a new
    // count beside the old one.
    report(QStringLiteral("DeivceCapacityiOS"), capacity);
}

void WKDataColleciton::collectDeviceInfoDeviceCarrier(const QString &carrier)
{
    report(QStringLiteral("DeviceCarrier"), carrier);
}

void WKDataColleciton::collectDeviceInfoDeviceScreenSize(const QString &size)
{
    report(QStringLiteral("DeviceScreenSize"), size);
}

void WKDataColleciton::collectDeviceInfoDeivceCapacity(const QString &capacity)
{
    report(QStringLiteral("DeivceCapacityAndroid"), capacity);
}

void WKDataColleciton::collectDeviceInfoSDCardCapacity(const QString &capacity)
{
    report(QStringLiteral("SDCardCapacity"), capacity);
}

void WKDataColleciton::collectSDCardOrNot(bool hasCard)
{
    reportFlag(QStringLiteral("AndroidSDCard"), hasCard, "AndroidSDCard_Yes", "AndroidSDCard_No");
}

void WKDataColleciton::collectAndroidIsRoot(bool isRoot)
{
    reportFlag(QStringLiteral("AndroidRoot"), isRoot, "AndroidRoot_Yes", "AndroidRoot_No");
}

void WKDataColleciton::collectRecordComplete(bool complete)
{
    // The short keys cannot mix with those of other flags, since they are nested under this name.
    reportFlag(QStringLiteral("Record_Complete"), complete, "Yes", "No");
}

void WKDataColleciton::collectRecordState(const QString &state)
{
    report(QStringLiteral("Record_State"), state);
}

void WKDataColleciton::collectRecordTime(int seconds)
{
    // Zero and negative durations are dropped, so a recording shorter than a second leaves no
    // entry.
    if (seconds >= 1)
        report(QStringLiteral("RecordTime"), QString::number(seconds));
}

void WKDataColleciton::collectRecordScreenSize(int height)
{
    // A height of 1080 is counted under the key "1080p".
    report(QStringLiteral("RecordSize"), QStringLiteral("%1p").arg(height));
}

void WKDataColleciton::collectRecordAudioCardState(bool installed)
{
    reportFlag(QStringLiteral("VirtualCardInstalled"), installed, "VirtualCardInstalledSuccess",
               "VirtualCardInstalledFailed");
}

void WKDataColleciton::collectRecordAudioCardFailedReason(const QString &reason)
{
    report(QStringLiteral("VirtualCardFailedReason"), reason);
}

void WKDataColleciton::collectSystemParam()
{
    // The flag is only read here. Until writeFirstTimeFlagToUserInfo() is called, every call
    // reports the system facts again, so that call has to come after this one.
    if (!isFirstTimeRunApp())
        return;
    // Read on the calling thread and carried into the block by value; the other facts are gathered
    // on the queue.
    const QString resolution = GaCollectManager::getSystemPix();
    // The block uses this object, which must therefore stay alive until it has run. The sender is
    // called from the queue too, so one passed to the constructor must cope with that thread.
    m_queue->async([this, resolution] {
        report(QStringLiteral("SysOS"), GaCollectManager::getCurMacSystemVersion());
        report(QStringLiteral("SysCountry"), GaCollectManager::getCountryFromTimeZone());
        report(QStringLiteral("SysLanguage"), GaCollectManager::getCurLanguageForMacOS());
        report(QStringLiteral("SysResolution"), resolution);
        report(QStringLiteral("MacType"), GaCollectManager::getCurMacType());
        // "iTunesVersion" and "Browser" have no counterpart here: nothing is reported for them.
    });
}

void WKDataColleciton::waitForBackgroundWork()
{
    // The empty block waits its turn behind those queued earlier, so returning means they have
    // finished.
    m_queue->sync([] {});
}

bool WKDataColleciton::isFirstTimeRunApp() const
{
    // Any non-empty text counts as "has run before"; the exact value does not matter.
    return m_defaults.stringForKey(kFirstTimeRunKey).isEmpty();
}

void WKDataColleciton::writeFirstTimeFlagToUserInfo()
{
    m_defaults.setObject(kFirstTimeRunKey, QStringLiteral("FirstTime"));
}

void WKDataColleciton::writeClientIdToUserInfo(const QString &clientId)
{
    // An empty id is ignored so that it cannot wipe out a stored one.
    if (!clientId.isEmpty())
        m_defaults.setObject(kClientIdentityKey, clientId);
}

QString WKDataColleciton::getClietIdFromUserInfo()
{
    const QString stored = m_defaults.stringForKey(kClientIdentityKey);
    if (!stored.isEmpty())
        return stored;
    // Nothing usable is stored, so the key is removed and the caller gets the text "ERROR", never
    // an empty string. Callers have to compare with that text.
    m_defaults.removeObjectForKey(kClientIdentityKey);
    return QStringLiteral("ERROR");
}

QString WKDataColleciton::createClientID() const
{
    // Asks the client id function on every call and stores nothing; keeping the id takes
    // writeClientIdToUserInfo().
    return m_clientId();
}

QString WKDataColleciton::deviceSnPath()
{
    return QDir(AppPaths::supportFolder()).filePath(QStringLiteral("deviceSn.dat"));
}

QStringList WKDataColleciton::knownDeviceKeys() const
{
    // No file yet means no known devices, so every non-empty serial number counts as new. This
    // method takes no lock itself: its callers already hold the mutex, and locking it again would
    // deadlock.
    if (!OwnFile::present(deviceSnPath()))
        return {};
    return PropertyList::read(deviceSnPath()).value.toStringList();
}

bool WKDataColleciton::isNewDeviceSn(const QString &serialNumber) const
{
    // An empty serial number is never new, which matches restoreNewDeviceSnToFile() refusing to
    // store it.
    if (serialNumber.isEmpty())
        return false;
    std::lock_guard lock(countersMutex());
    // The key combines serial number and client id, and must be built exactly as in
    // restoreNewDeviceSnToFile() or stored devices would not be found.
    return !knownDeviceKeys().contains(KPXGaCollectManager::deviceKey(serialNumber, m_clientId()));
}

bool WKDataColleciton::restoreNewDeviceSnToFile(const QString &serialNumber)
{
    if (serialNumber.isEmpty())
        return false;
    const QString key = KPXGaCollectManager::deviceKey(serialNumber, m_clientId());
    // Held from reading to writing, so two threads cannot both find the key missing and lose one
    // another's additions.
    std::lock_guard lock(countersMutex());
    QStringList keys = knownDeviceKeys();
    if (keys.contains(key))
        return false;
    keys.append(key);
    // True only when the key was added and written: a first call for a device gives true, a repeat
    // gives false, and so does a failed write.
    return PropertyList::write(deviceSnPath(), keys);
}
