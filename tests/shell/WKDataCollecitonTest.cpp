// Usage counters: kept in the user defaults and handed to the analytics client as events; the
// first-run and client-id keys; the device file keeps no serial numbers.

#include "WKDataColleciton.h"

#include "UserDefaults.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// One event as the analytics client would receive it. The defaulted comparison lets whole lists of
// events be checked at once, including their order and number.
struct Sent
{
    QString category, action, label;
    friend bool operator==(const Sent &, const Sent &) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Sent; failures then show the three texts instead of raw bytes.
void PrintTo(const Sent &sent, std::ostream *os)
{
    *os << '{' << sent.category.toStdString() << ", " << sent.action.toStdString() << ", " << sent.label.toStdString()
        << '}';
}

// Counters over their own defaults file, with the events they send recorded.
struct Recorder
{
    UserDefaults defaults {QDir::home().filePath(u"counters.conf"_s)};
    // Guards the list because the machine facts are collected in background work, so events may
    // arrive on another thread.
    std::mutex mutex;
    QList<Sent> sent;
    // Declared last on purpose: it uses the defaults, the mutex and the list, so it must be built
    // after them and destroyed before them. The sender captures this, so a Recorder has to stay
    // where it was created.
    WKDataColleciton counters {defaults,
                               [this](const QString &category, const QString &action, const QString &label) {
                                   std::lock_guard lock(mutex);
                                   sent.append({category, action, label});
                               },
                               [] { return u"9b0e6c1e-3c55-4d8e-8a3e-5f7d2b9a1c42"_s; }};

    // Hands over the events so far and leaves the list empty, so each check sees only what came
    // since the last one. It does not wait: after background work, call waitForBackgroundWork
    // first.
    QList<Sent> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    }
};

} // namespace

TEST(WKDataColleciton, ValueKeysCountUpAndSurviveARestart)
{
    const QString path = QDir::home().filePath(u"counters.conf"_s);
    {
        // The inner block stands for the first run. Its objects are gone before the file is opened
        // again, so the counts below can only come from disk.
        UserDefaults defaults(path);
        WKDataColleciton counters(defaults, [](const QString &, const QString &, const QString &) {});
        counters.autoCreatedIncreaseDataCollect(u"TransferFailedReason"_s, u"No space"_s);
        counters.autoCreatedIncreaseDataCollect(u"TransferFailedReason"_s, u"No space"_s);
        counters.autoCreatedIncreaseDataCollect(u"TransferFailedReason"_s, u"Locked"_s);
        // Fixed-word reports through the front and empty names or keys count nothing.
        counters.commIncreaseDataCollect(u"Id_Download"_s, u"Id_Download_Drag"_s);
        // An empty name, and on the next line an empty key, must leave no entry behind.
        counters.autoCreatedIncreaseDataCollect({}, u"x"_s);
        counters.autoCreatedIncreaseDataCollect(u"RecordTime"_s, {});
        // Free text is kept under a key of its own, apart from the counts.
        counters.customStringDataCollect(u"Browser"_s, u"Web"_s);
        // Writes the file out before the second UserDefaults reads it.
        defaults.synchronize();
    }
    UserDefaults defaults(path);
    WKDataColleciton counters(defaults, [](const QString &, const QString &, const QString &) {});
    EXPECT_EQ(counters.counter(u"TransferFailedReason"_s, u"No space"_s), 2);
    EXPECT_EQ(counters.counter(u"TransferFailedReason"_s, u"Locked"_s), 1);
    // A pair that was never counted reads as 0.
    EXPECT_EQ(counters.counter(u"Id_Download"_s, u"Id_Download_Drag"_s), 0);
    // Entries are grouped by name: "No space" and "Locked" both sit under TransferFailedReason, so
    // the size is 1. It would be larger if any ignored report had left a name behind.
    EXPECT_EQ(defaults.dictionaryForKey(WKDataColleciton::kCountersKey).size(), 1);
    EXPECT_EQ(defaults.dictionaryForKey(WKDataColleciton::kTextsKey).value(u"Browser"_s), u"Web"_s);
}

TEST(WKDataColleciton, EachCounterReportSendsItsNameAndKey)
{
    Recorder r;
    using W = WKDataColleciton;
    // Each row pairs one call with the exact events it must send; an empty list means none.
    // Counter reports fill category and action and leave the label empty, while free text fills
    // category and label. The forms differ by report: false becomes "Transfer_Complete_No" in one,
    // true becomes plain "Yes" in another, and 1080 becomes "1080p".
    const struct
    {
        const char *name;
        std::function<void(W &)> call;
        QList<Sent> expected;
    } cases[] = {
        {"main feature", [](W &w) { w.collectMainFeature(u"Convert"_s); }, {{u"MainFeature"_s, u"Convert"_s, {}}}},
        {"main feature none", [](W &w) { w.collectMainFeature({}); }, {}},
        {"transfer complete",
         [](W &w) { w.collectTransferComplete(false); },
         {{u"Transfer_Complete"_s, u"Transfer_Complete_No"_s, {}}}},
        {"transfer state", [](W &w) { w.collectTransferState(u"Fast"_s); }, {{u"TransferRate"_s, u"Fast"_s, {}}}},
        {"transfer state empty", [](W &w) { w.collectTransferState({}); }, {}},
        {"source from",
         [](W &w) { w.collectTransferSourceFrom(u"Drag"_s); },
         {{u"Transfer_SourceFrom"_s, u"Drag"_s, {}}}},
        {"music count", [](W &w) { w.collectitunesLibMusicCount(42); }, {{u"iTunesMusicAmount"_s, u"42"_s, {}}}},
        {"device model",
         [](W &w) { w.collectDeviceInfoDeviceModel(u"Pixel 8"_s); },
         {{u"DeviceNameModel"_s, u"Pixel 8"_s, {}}}},
        {"android capacity",
         [](W &w) { w.collectDeviceInfoDeivceCapacity(u"128G"_s); },
         {{u"DeivceCapacityAndroid"_s, u"128G"_s, {}}}},
        {"ios version",
         [](W &w) { w.collectDeviceInfoSystemVersioniOS(u"17.1"_s); },
         {{u"SystemVersioniOS"_s, u"17.1"_s, {}}}},
        {"sd card", [](W &w) { w.collectSDCardOrNot(true); }, {{u"AndroidSDCard"_s, u"AndroidSDCard_Yes"_s, {}}}},
        {"root", [](W &w) { w.collectAndroidIsRoot(false); }, {{u"AndroidRoot"_s, u"AndroidRoot_No"_s, {}}}},
        {"record complete", [](W &w) { w.collectRecordComplete(true); }, {{u"Record_Complete"_s, u"Yes"_s, {}}}},
        {"record time", [](W &w) { w.collectRecordTime(12); }, {{u"RecordTime"_s, u"12"_s, {}}}},
        {"record time below a second", [](W &w) { w.collectRecordTime(0); }, {}},
        {"record size", [](W &w) { w.collectRecordScreenSize(1080); }, {{u"RecordSize"_s, u"1080p"_s, {}}}},
        {"audio card",
         [](W &w) { w.collectRecordAudioCardState(false); },
         {{u"VirtualCardInstalled"_s, u"VirtualCardInstalledFailed"_s, {}}}},
        {"audio card reason empty", [](W &w) { w.collectRecordAudioCardFailedReason({}); }, {}},
        {"free text", [](W &w) { w.customStringDataCollect(u"Note"_s, u"a b"_s); }, {{u"Note"_s, {}, u"a b"_s}}},
    };
    for (const auto &c : cases) {
        c.call(r.counters);
        // Taking the events also clears them, so one Recorder can serve all the rows.
        EXPECT_EQ(r.take(), c.expected) << c.name;
    }
    // The same report is also counted in the defaults; the "root" row made it once.
    EXPECT_EQ(r.counters.counter(u"AndroidRoot"_s, u"AndroidRoot_No"_s), 1);
}

TEST(WKDataColleciton, MachineFactsOnTheFirstRunOnly)
{
    Recorder r;
    // The rest means something only if the defaults hold no first-run flag yet.
    ASSERT_TRUE(r.counters.isFirstTimeRunApp());
    r.counters.collectSystemParam();
    // Events may still be on their way until this returns, so it has to come before take().
    r.counters.waitForBackgroundWork();
    QStringList names;
    for (const Sent &sent : r.take()) {
        names << sent.category;
        // The values depend on the machine, so only their presence is checked; the names and their
        // order are fixed below.
        EXPECT_FALSE(sent.action.isEmpty()) << sent.category.toStdString();
    }
    EXPECT_EQ(names, (QStringList {u"SysOS"_s, u"SysCountry"_s, u"SysLanguage"_s, u"SysResolution"_s, u"MacType"_s}));

    r.counters.writeFirstTimeFlagToUserInfo();
    // The flag says that the first run has already happened: once it is stored, isFirstTimeRunApp
    // answers false.
    EXPECT_EQ(r.defaults.stringForKey(WKDataColleciton::kFirstTimeRunKey), u"FirstTime"_s);
    EXPECT_FALSE(r.counters.isFirstTimeRunApp());
    r.counters.collectSystemParam();
    // Needed here as well: without the wait, an empty list could just mean that the events were
    // late.
    r.counters.waitForBackgroundWork();
    EXPECT_TRUE(r.take().isEmpty());
}

TEST(WKDataColleciton, ClientIdIsTheRandomOneNeverTheMachines)
{
    Recorder r;
    // "ERROR" is the answer when no id is stored, and the next line checks that asking did not
    // store it.
    EXPECT_EQ(r.counters.getClietIdFromUserInfo(), u"ERROR"_s);
    EXPECT_FALSE(r.defaults.objectForKey(WKDataColleciton::kClientIdentityKey).isValid());
    // An empty id does not count as one, so the answer stays "ERROR".
    r.counters.writeClientIdToUserInfo({});
    EXPECT_EQ(r.counters.getClietIdFromUserInfo(), u"ERROR"_s);
    // The id comes from the generator passed in by Recorder, which makes the expected text fixed.
    r.counters.writeClientIdToUserInfo(r.counters.createClientID());
    EXPECT_EQ(r.counters.getClietIdFromUserInfo(), u"9b0e6c1e-3c55-4d8e-8a3e-5f7d2b9a1c42"_s);
}

TEST(WKDataColleciton, DeviceFileKnowsDevicesWithoutTheirSerials)
{
    Recorder r;
    // The path is static and not tied to this Recorder, so a file left there could already know
    // the serial.
    QFile::remove(WKDataColleciton::deviceSnPath());
    const QString serial = u"F2LXK0ABCD12"_s;
    // An empty serial is neither new nor worth storing, so both calls answer false.
    EXPECT_FALSE(r.counters.isNewDeviceSn({}));
    EXPECT_FALSE(r.counters.restoreNewDeviceSnToFile({}));
    EXPECT_TRUE(r.counters.isNewDeviceSn(serial));
    // True means the device was added. Asking whether it is new, as above, does not record it.
    EXPECT_TRUE(r.counters.restoreNewDeviceSnToFile(serial));
    EXPECT_FALSE(r.counters.isNewDeviceSn(serial));
    // Letter case makes no difference to whether a device is known.
    EXPECT_FALSE(r.counters.isNewDeviceSn(serial.toLower()));
    EXPECT_FALSE(r.counters.restoreNewDeviceSnToFile(serial)) << "already there";
    // A different serial is still new, so the answer depends on the serial and not just on the
    // file being there.
    EXPECT_TRUE(r.counters.isNewDeviceSn(u"OTHER1"_s));

    QFile file(WKDataColleciton::deviceSnPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // The serial is all capitals, so upper-casing the stored bytes finds it in whatever case it
    // might have been written.
    EXPECT_FALSE(stored.toUpper().contains(serial.toLatin1())) << stored.constData();
}
