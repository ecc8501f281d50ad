#pragma once

#include <QString>

#include <functional>
#include <memory>

class SerialQueue;
class UserDefaults;

// Named usage counters, counted by one per report under a counter name and a key. Each report is
// kept in the user defaults ("UsageCounters": counter name -> key -> count; "UsageTexts": name -> the
// last text) and handed to the analytics client as one event (category: the counter name, action:
// the key; a text goes as the label of its name). Like every analytics event it leaves the machine
// only when the application's information names an analytics server.
//
// Nothing reported here identifies the machine or the user: the client id is the installation's
// random one, and "deviceSn.dat" keeps one-way keys of the devices seen, never their serial numbers.
//
// Any thread.
class WKDataColleciton
{
public:
    // Where the events go (category, action, label); empty: the shared analytics client.
    using Sender = std::function<void(const QString &category, const QString &action, const QString &label)>;
    // The installation's random client id; empty: the shared analytics client's.
    using ClientId = std::function<QString()>;

    explicit WKDataColleciton(UserDefaults &defaults, Sender sender = {}, ClientId clientId = {});
    ~WKDataColleciton();

    // The instance over the standard user defaults, created on first use.
    static WKDataColleciton &share();

    // Reports of fixed words through this front: deliberately nothing (the one caller, a URL dragged
    // onto the download page, reports through here).
    void commIncreaseDataCollect(const QString &name, const QString &key);
    // Reports whose key is a value (a version, a size, a reason). An empty name or key reports nothing.
    void autoCreatedIncreaseDataCollect(const QString &name, const QString &key);
    // A free text under a name (the last one is kept).
    void customStringDataCollect(const QString &name, const QString &value);

    qint64 counter(const QString &name, const QString &key) const;

    // --- counter reports (an empty text reports nothing) ----------------------------------------
    void collectMainFeature(const QString &feature);
    void collectTransferComplete(bool complete);
    void collectTransferState(const QString &state);
    void collectTransferFailedReason(const QString &reason);
    void collectTransferSourceFormat(const QString &format);
    void collectTransferSourceFrom(const QString &from);
    void collectitunesLibMusicCount(int count);
    void collectitunesLibMusicSize(int size);
    void collectDeviceInfoDeviceBrand(const QString &brand);
    void collectDeviceInfoDeviceName(const QString &name);
    void collectDeviceInfoDeviceType(const QString &type);
    void collectDeviceInfoDeviceSystem(const QString &system);
    void collectDeviceInfoDeviceModel(const QString &model);
    void collectDeviceInfoSystemVersionAndroid(const QString &version);
    void collectDeviceInfoSystemVersioniOS(const QString &version);
    void collectiOSDeviceCapacity(const QString &capacity);
    void collectDeviceInfoDeviceCarrier(const QString &carrier);
    void collectDeviceInfoDeviceScreenSize(const QString &size);
    void collectDeviceInfoDeivceCapacity(const QString &capacity);
    void collectDeviceInfoSDCardCapacity(const QString &capacity);
    void collectSDCardOrNot(bool hasCard);
    void collectAndroidIsRoot(bool isRoot);
    void collectRecordComplete(bool complete);
    void collectRecordState(const QString &state);
    // Seconds; below one nothing.
    void collectRecordTime(int seconds);
    void collectRecordScreenSize(int height);
    void collectRecordAudioCardState(bool installed);
    void collectRecordAudioCardFailedReason(const QString &reason);

    // The machine's facts, on the first run only: the system's version, the time zone, the first
    // preferred language, the screen size and the machine's model. The screen is read here (call on
    // the main thread); the rest is read and reported on a queue of this object's own.
    void collectSystemParam();
    // Tests: returns once what collectSystemParam queued has been reported.
    void waitForBackgroundWork();

    // "IsFirstTimeRunKPX": true while it is missing or empty; written with "FirstTime".
    bool isFirstTimeRunApp() const;
    void writeFirstTimeFlagToUserInfo();
    // "MAC_IDENTITY": a non-empty id is stored; the stored one, or "ERROR" (and the key removed).
    void writeClientIdToUserInfo(const QString &clientId);
    QString getClietIdFromUserInfo();
    // The installation's random client id (never a hardware identifier).
    QString createClientID() const;

    // "deviceSn.dat" in the support folder: whether a device's serial number was not seen before
    // (any case of it), and adding it. Both need a serial; only one-way keys are stored.
    bool isNewDeviceSn(const QString &serialNumber) const;
    bool restoreNewDeviceSnToFile(const QString &serialNumber);
    static QString deviceSnPath();

    static inline const QString kCountersKey = QStringLiteral("UsageCounters");
    static inline const QString kTextsKey = QStringLiteral("UsageTexts");
    static inline const QString kFirstTimeRunKey = QStringLiteral("IsFirstTimeRunKPX");
    static inline const QString kClientIdentityKey = QStringLiteral("MAC_IDENTITY");

private:
    // One occurrence of key under name, kept and sent; an empty name or key reports nothing.
    void report(const QString &name, const QString &key);
    void reportFlag(const QString &name, bool on, const char *yes, const char *no);
    QStringList knownDeviceKeys() const;

    UserDefaults &m_defaults;
    Sender m_sender;
    ClientId m_clientId;
    std::unique_ptr<SerialQueue> m_queue;
};
