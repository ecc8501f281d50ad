// The event catalogue behind the analytics client of the older property: its events queue and
// leave like any other, the start is posted at once with the machine's facts on the first run, and
// without a configured server nothing is posted.

#include "GaCollectCatalogueSink.h"

#include "GaCollectManager.h"
#include "LoopbackHttpServer.h"
#include "UserDefaults.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

GaCollectManager::Config olderConfig(const QUrl &endpoint)
{
    GaCollectManager::Config config;
    config.gaId = GaCollectManager::kOlderPropertyId;
    config.endpoint = endpoint;
    config.appVersion = u"1"_s;
    config.appPid = u"139"_s;
    config.requestTimeout = 10s;
    return config;
}

// The catalogue reports to the given client until the end of the scope.
struct Installed
{
    explicit Installed(GaCollectManager &manager)
    {
        KPXGaCollectManager::installSink(std::make_shared<GaCollectCatalogueSink>(&manager));
    }
    ~Installed() { KPXGaCollectManager::installSink(nullptr); }
};

} // namespace

TEST(GaCollectCatalogueSink, CatalogueEventsWaitAsHitsAndNothingIsPostedWithoutAServer)
{
    UserDefaults defaults(QDir::home().filePath(u"catalogue.conf"_s));
    GaCollectManager manager(olderConfig({}), defaults);
    ASSERT_FALSE(manager.sendsToNetwork());
    Installed installed(manager);

    KPXGaCollectManager::collectLoadFrom(8, 0);
    KPXGaCollectManager::collectTranferConnectState(u"SERIAL-1"_s, u"Success"_s);
    const QList<QVariantMap> pending = manager.pendingEvents();
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0], GaCollectManager::getDicWith(u"Load_Info"_s, u"Load_Module"_s, u"Converter"_s));
    EXPECT_EQ(pending[1], GaCollectManager::getDicWith(u"Load_Info"_s, u"Load_From"_s, u"ISO"_s));
    EXPECT_EQ(pending[2], GaCollectManager::getDicWith(u"Transfer"_s, u"Transfer_Connect_State"_s, u"Success"_s));
    // What would be sent: the older property's hits, with the random client id and nothing else
    // about the machine.
    const QByteArray body = manager.requestBody(pending);
    const QByteArray front = "v=1&tid=UA-30517284-2&cid=" + manager.userIdentifier().toUtf8() + '&';
    EXPECT_TRUE(body.startsWith(front)) << body.constData();
    EXPECT_FALSE(body.contains("SERIAL")) << body.constData();

    // Posted at once and flushed: still no network object, nothing in flight, nothing left.
    KPXGaCollectManager::collectAppStart();
    for (int i = 0; i < 12; ++i)
        KPXGaCollectManager::collectConvertSingle(false);
    EXPECT_TRUE(manager.waitAllEventsSendFinished(1s));
    EXPECT_EQ(manager.pendingCount(), 0);
}

TEST(GaCollectCatalogueSink, StartIsPostedAtOnceWithTheMachineFactsOnTheFirstRun)
{
    LoopbackHttpServer server;
    server.serveData(u"/batch"_s, {}, "text/plain");
    UserDefaults defaults(QDir::home().filePath(u"catalogue-start.conf"_s));
    // The shared instances decide the first run; tests give them a fresh home each.
    GaCollectManager::installSharedForTesting(nullptr);
    GaCollectManager::installOlderSharedForTesting(
        std::make_unique<GaCollectManager>(olderConfig(server.url(u""_s)), defaults));
    GaCollectCatalogueSink::installShared();

    KPXGaCollectManager::collectAppStart();
    ASSERT_TRUE(waitForRequests(server, u"/batch"_s, 1)) << "posted without waiting for nine more";
    const QList<QByteArray> lines = server.requestBodies(u"/batch"_s).value(0).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].contains("&ea=Open&ec=StartTL&")) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains("&ea=SysScreenSize&ec=PC&")) << lines[1].constData();
    EXPECT_TRUE(lines[3].contains("&ea=SysOS&ec=PC&")) << lines[3].constData();

    KPXGaCollectManager::installSink(nullptr);
    GaCollectManager::installOlderSharedForTesting(nullptr);
}
