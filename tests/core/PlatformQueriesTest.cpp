/*
 * Checks what the platform helpers answer about system version, application data, installed
 * programs, power and permissions. The PlatformQueries fixture installs a FakePowerManager before
 * each test body and removes it afterwards, so the power test cannot switch the machine off. The
 * fake notes each request in a Counts record that the fixture also holds, and the test reads the
 * result there. A forced system version is global as well, so the fixture clears it. UrlSink is a
 * Q_OBJECT class declared in a source file, which is why the moc output is included at the end.
 */
#include "CommonFunUI.h"
#include "GolobFun.h"
#include "MojaveUseFun.h"
#include "PlatformFunctions.h"
#include "PowerManager.h"
#include "ZQCommon.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Records what the code under test asks of the power manager.
class FakePowerManager : public PowerManager
{
public:
    // Held through shared_ptr by the fixture, the fake and its inhibitors. The fake itself is
    // moved into PowerManager, so the test needs its own way to the numbers, and an inhibitor may
    // be destroyed after the fake and still count its release.
    struct Counts
    {
        int inhibitions = 0;
        int released = 0;
        int powerOffs = 0;
        int suspends = 0;
        QString lastReason;
    };

    explicit FakePowerManager(std::shared_ptr<Counts> counts)
        : m_counts(std::move(counts))
    {
    }

    // Counts the request and returns a token whose destructor counts the release, so inhibitions
    // minus released is the number still held. The completion is dropped without being called.
    std::unique_ptr<SleepInhibitor> inhibitSleep(const QString &why, Completion) override
    {
        ++m_counts->inhibitions;
        m_counts->lastReason = why;
        return std::make_unique<Inhibitor>(m_counts);
    }
    void powerOff(QObject *, Completion done) override
    {
        ++m_counts->powerOffs;
        done(true, {});
    }
    // Answers with a refusal, unlike powerOff. The event test still expects 0 for this request, so
    // that return value means the request was passed on, not that it succeeded.
    void suspend(QObject *, Completion done) override
    {
        ++m_counts->suspends;
        done(false, QStringLiteral("refused"));
    }
    void canPowerOff(QObject *, Capability answer) override { answer(true); }
    void canSuspend(QObject *, Capability answer) override { answer(true); }

private:
    class Inhibitor : public SleepInhibitor
    {
    public:
        explicit Inhibitor(std::shared_ptr<Counts> counts)
            : m_counts(std::move(counts))
        {
        }
        ~Inhibitor() override { ++m_counts->released; }
        bool isHeld() const override { return true; }

    private:
        std::shared_ptr<Counts> m_counts;
    };

    std::shared_ptr<Counts> m_counts;
};

class PlatformQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_counts = std::make_shared<FakePowerManager::Counts>();
        PowerManager::installForTesting(std::make_unique<FakePowerManager>(m_counts));
    }
    // Googletest runs this even after a fatal assertion in the body, so neither the fake nor a
    // forced version reaches the next test.
    void TearDown() override
    {
        PowerManager::installForTesting(nullptr);
        GolobFun::setSystemVersionForTesting(std::nullopt);
    }
    std::shared_ptr<FakePowerManager::Counts> m_counts;
};

// Receives the URLs the desktop would have opened.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Found by the name "open" through the meta-object, so it must stay a slot that takes one
    // QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST_F(PlatformQueries, VersionTestsCompareMajorThenMinor)
{
    using V = GolobFun::SystemVersion;
    struct Case
    {
        V version;
        bool catalina;
        bool highSierra;
        bool lion;
    };
    // The minor number matters only when the major is equal: 11.0 counts as Catalina or later
    // although its minor 0 is below 15, while 10.14 does not. 10.6.8 fails all three columns but
    // still passes isOSOfSnowLeopard.
    const Case cases[] = {
        {V {11, 0, 0}, true, true, true},   {V {12, 3, 0}, true, true, true},  {V {13, 0, 0}, true, true, true},
        {V {10, 14, 6}, false, true, true}, {V {10, 15, 0}, true, true, true}, {V {10, 6, 8}, false, false, false},
    };
    for (const Case &c : cases) {
        GolobFun::setSystemVersionForTesting(c.version);
        EXPECT_EQ(isOSOfCatalina(), c.catalina) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(GolobFun::isHighSierraOS(), c.highSierra) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(GolobFun::isOSOfLion(), c.lion) << c.version.major << "." << c.version.minor;
        EXPECT_EQ(isOSOfLion(), c.lion);
        EXPECT_TRUE(GolobFun::isOSOfSnowLeopard());
    }
    // On this system every feature those releases introduced is there.
    GolobFun::setSystemVersionForTesting(std::nullopt);
    EXPECT_TRUE(isOSOfCatalina());
    EXPECT_TRUE(GolobFun::isMavericksOS());
    EXPECT_TRUE(GolobFun::isOSOfMountainLion());
    EXPECT_FALSE(GolobFun::runningSystemDescription().isEmpty());
}

TEST_F(PlatformQueries, ProcessorCount)
{
    // Zero is raised to 1, but -1 comes back unchanged, so a caller that divides work by the
    // result must handle negatives itself.
    EXPECT_EQ(normalizedCPUNumber(0), 1);
    EXPECT_EQ(normalizedCPUNumber(-1), -1);
    EXPECT_EQ(normalizedCPUNumber(8), 8);
    EXPECT_GE(getCPUNumber(), 1);
}

TEST_F(PlatformQueries, ApplicationInformation)
{
    EXPECT_EQ(CommonFunUI::bundleDisplayName(), QStringLiteral("Vantiqa"));
    EXPECT_EQ(ValueForKeyInInfoPlist(QStringLiteral("CFBundleName")).toString(), QStringLiteral("Vantiqa"));
    EXPECT_EQ(CommonFunUI::mainBundleInfoForKey(QStringLiteral("CFBundleName")).toString(), QStringLiteral("Vantiqa"));
    EXPECT_FALSE(ValueForKeyInInfoPlist(QString()).isValid());
    EXPECT_FALSE(CommonFunUI::mainBundleInfoForKey(QStringLiteral("NoSuchKey")).isValid());
    // The language depends on the machine, so only its form is checked: lower case and not empty.
    EXPECT_EQ(CommonFunUI::localLanguage(), CommonFunUI::localLanguage().toLower());
    EXPECT_FALSE(CommonFunUI::localLanguage().isEmpty());

    // Each lower-case occurrence is replaced, not just the first, and the match is case-sensitive,
    // so SAMSUNG stays as it is.
    EXPECT_EQ(CommonFunUI::samsungToSamSung(QStringLiteral("samsung SM-G960 samsung")),
              QStringLiteral("Samsung SM-G960 Samsung"));
    EXPECT_EQ(CommonFunUI::samsungToSamSung(QStringLiteral("SAMSUNG")), QStringLiteral("SAMSUNG"));
    // An identifier without an entry, here iPhone14,5 or the empty string, comes back unchanged.
    const std::pair<const char *, const char *> devices[] = {
        {"iPhone7,2", "iPhone 6"},
        {"iPhone5,2", "iPhone 5"},
        {"iPad4,2", "iPad Air (Celluar)"},
        {"iPhone14,5", "iPhone14,5"},
        {"", ""},
    };
    for (const auto &[id, name] : devices)
        EXPECT_EQ(CommonFunUI::deviceNameWithKey(QLatin1String(id)), QLatin1String(name)) << id;
}

TEST_F(PlatformQueries, OpeningAddresses)
{
    UrlSink sink;
    // The handler holds for the whole process: https addresses go to sink instead of a browser
    // until it is unset at the end.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
    EXPECT_FALSE(CommonFunUI::openURL(QString()));
    EXPECT_FALSE(CommonFunUI::openURL(QStringLiteral("no address here")));
    EXPECT_TRUE(sink.opened.isEmpty());
    // The input has a raw space and the UTF-8 bytes of é. The fully encoded form must show %20 and
    // %C3%A9, each escaped exactly once.
    EXPECT_TRUE(CommonFunUI::openURL(QString::fromUtf8("https://example.org/a b?q=\xC3\xA9")));
    ASSERT_EQ(sink.opened.size(), 1);
    EXPECT_EQ(sink.opened.first().toString(QUrl::FullyEncoded), QStringLiteral("https://example.org/a%20b?q=%C3%A9"));
    EXPECT_FALSE(CommonFunUI::openMainBundleURLForKey(QStringLiteral("NoSuchURLKey")));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(PlatformQueries, InstalledApplicationsByDesktopEntry)
{
    EXPECT_FALSE(hasInstalledAppWithBundleID(QString()));
    EXPECT_FALSE(hasInstalledAppWithBundleID(QStringLiteral("org.example.NotInstalled")));
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + QStringLiteral("/org.example.Player.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Player\nExec=player\n");
    entry.close();
    EXPECT_TRUE(hasInstalledAppWithBundleID(QStringLiteral("org.example.Player")));
    // Joined as a path, this would lead back to the entry just written wherever the directory is
    // called applications. The id must be taken as a name, so the answer is no.
    EXPECT_FALSE(hasInstalledAppWithBundleID(QStringLiteral("../applications/org.example.Player")));
}

TEST_F(PlatformQueries, PowerEventsGoThroughThePowerManager)
{
    // Packs four characters with the first in the highest byte, so "shut" becomes 0x73687574. The
    // array reference of size 5 admits only four-character literals with their terminator, and the
    // quint8 casts stop a negative char from spreading its sign bits.
    const auto code = [](const char(&c)[5]) {
        return quint32(quint8(c[0])) << 24 | quint32(quint8(c[1])) << 16 | quint32(quint8(c[2])) << 8 | quint8(c[3]);
    };
    EXPECT_EQ(SendAppleEventToSystemProcess(code("shut")), 0);
    EXPECT_EQ(SendAppleEventToSystemProcess(code("slep")), 0);
    EXPECT_EQ(SendAppleEventToSystemProcess(code("quit")), -1708);
    EXPECT_EQ(m_counts->powerOffs, 1);
    EXPECT_EQ(m_counts->suspends, 1);

    ZQCommon common;
    common.enablePowerSave(true); // nothing held: nothing to do
    EXPECT_EQ(m_counts->inhibitions, 0);
    // The sense is reversed: false takes the inhibitor and true lets it go. The second false finds
    // one already held and must not ask for another.
    common.enablePowerSave(false);
    common.enablePowerSave(false);
    EXPECT_EQ(m_counts->inhibitions, 1);
    EXPECT_EQ(m_counts->lastReason, QStringLiteral("Player is in playback."));
    EXPECT_TRUE(common.isKeepingAwake());
    common.enablePowerSave(true);
    EXPECT_EQ(m_counts->released, 1);
    EXPECT_FALSE(common.isKeepingAwake());
    {
        ZQCommon other;
        other.enablePowerSave(false);
    }
    EXPECT_EQ(m_counts->released, 2) << "released when the owner goes";
}

TEST_F(PlatformQueries, PermissionsAreGrantedAndProtectionNeverRefuses)
{
    EXPECT_TRUE(MojaveUseFun::isItunessAutomatePermissionByUser());
    EXPECT_TRUE(MojaveUseFun::isAutomatePermissionByUser(QStringLiteral("org.example.Music")));
    EXPECT_TRUE(MojaveUseFun::isMicrophoneAuthByUser());
    EXPECT_TRUE(MojaveUseFun::canRecordScreen());
    MojaveUseFun::openPreferencesAutomation();
    EXPECT_FALSE(isDRMProtected(QStringLiteral("/some/file.m4v")));
    EXPECT_FALSE(isDRMProtected(QString()));
}

#include "PlatformQueriesTest.moc"
