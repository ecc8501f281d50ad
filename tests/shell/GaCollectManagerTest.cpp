// Usage analytics: events become Measurement Protocol hits that leave ten at a time, only for a
// configured server, and the flush at quit is bounded.

#include "GaCollectManager.h"

#include "LoopbackHttpServer.h"
#include "PlatformFunctions.h"
#include "UserDefaults.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives GaCollectManager against a loopback server and reads back what it posted. sendCollect()
// queues events, the tenth pending one sends the whole list to "/batch", and
// waitAllEventsSendFinished() sends what is left, a single event to "/collect", and waits for it
// up to a bound. Posts run beside the test, so a test first waits for a request or flushes before
// it looks at a body. The client id lives in a UserDefaults file under the home folder, whose path
// is the same for nearly all tests.
QString defaultsPath()
{
    return QDir::home().filePath(u"analytics-test.conf"_s);
}

// An empty endpoint gives a manager that takes events but posts nothing. The 10 s request timeout
// is longer than every flush bound used below, so a stalled flush ends by its bound and not by the
// timeout.
GaCollectManager::Config configFor(const QUrl &endpoint)
{
    GaCollectManager::Config config;
    config.gaId = GaCollectManager::kPropertyId;
    config.endpoint = endpoint;
    config.appVersion = u"1"_s;
    config.appPid = u"139"_s;
    config.requestTimeout = 10s;
    return config;
}

// The base address of the loopback server (the manager adds "/collect" or "/batch").
QUrl baseOf(const LoopbackHttpServer &server)
{
    return server.url(u""_s);
}

// A hit line read back as the server would: key -> decoded value.
QMap<QString, QString> fieldsOf(const QByteArray &line)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : line.split('&')) {
        // The line is split at '&' and at the first '=' before anything is decoded. Decoding first
        // would turn a "%26" or "%3D" inside a value into a separator.
        const int eq = pair.indexOf('=');
        fields.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return fields;
}

} // namespace

TEST(GaCollectManager, EventDictionaryFollowsWhatWasGiven)
{
    // An empty label becomes "nil" and an empty value "1", while an empty category or action
    // leaves its key out. With both of those empty the dictionary is empty too, even if a label
    // and a value were given.
    const struct
    {
        QString category, action, label, value;
        QVariantMap expected;
    } cases[] = {
        {u"Default"_s,
         u"Start"_s,
         {},
         {},
         {{u"ec"_s, u"Default"_s}, {u"ea"_s, u"Start"_s}, {u"el"_s, u"nil"_s}, {u"ev"_s, u"1"_s}}},
        {u"Convert"_s, {}, {}, {}, {{u"ec"_s, u"Convert"_s}, {u"el"_s, u"nil"_s}, {u"ev"_s, u"1"_s}}},
        {{}, u"Open"_s, u"x"_s, u"7"_s, {{u"ea"_s, u"Open"_s}, {u"el"_s, u"x"_s}, {u"ev"_s, u"7"_s}}},
        {{}, {}, u"label"_s, u"3"_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GaCollectManager::getDicWith(c.category, c.action, c.label, c.value), c.expected)
            << c.category.toStdString() << "/" << c.action.toStdString();
}

TEST(GaCollectManager, OneEventAtQuitGoesToCollectWithTheFrontPart)
{
    LoopbackHttpServer server;
    server.serveData(u"/collect"_s, {}, "text/plain");
    UserDefaults defaults(defaultsPath());
    GaCollectManager manager(configFor(baseOf(server)), defaults);

    manager.sendCollect(u"Default"_s, u"Start"_s);
    EXPECT_EQ(server.requestCount(u"/collect"_s), 0) << "a single event waits for more";
    EXPECT_TRUE(manager.waitAllEventsSendFinished(5s));

    ASSERT_EQ(server.requestCount(u"/collect"_s), 1);
    EXPECT_EQ(server.requestCount(u"/batch"_s), 0);
    // "cd2" and "cd3" carry appVersion and appPid from configFor(). The event's own fields follow
    // in the key order of a QVariantMap, ea, ec, el, ev, so the whole body can be compared as one
    // string.
    const QByteArray body = server.requestBodies(u"/collect"_s).value(0);
    EXPECT_EQ(body,
              "v=1&tid=UA-418207396-3&cid=" + manager.userIdentifier().toUtf8()
                  + "&cd2=1&cd3=139&t=event&ea=Start&ec=Default&el=nil&ev=1");
    EXPECT_EQ(manager.pendingCount(), 0);
}

TEST(GaCollectManager, TenEventsLeaveAsOneBatchAndTheEleventhWaits)
{
    LoopbackHttpServer server;
    server.serveData(u"/batch"_s, {}, "text/plain");
    UserDefaults defaults(defaultsPath());
    GaCollectManager manager(configFor(baseOf(server)), defaults);

    for (int i = 0; i < 9; ++i)
        manager.sendCollect(u"Convert"_s, u"Action%1"_s.arg(i));
    // There is nothing to wait for when no post is expected, so the pause gives one sent too early
    // the time to arrive and be counted.
    QThread::msleep(200);
    EXPECT_EQ(server.requestCount(u"/batch"_s), 0) << "nine events stay pending";
    EXPECT_EQ(manager.pendingCount(), 9);

    manager.sendCollect(u"Convert"_s, u"Action9"_s);
    ASSERT_TRUE(waitForRequests(server, u"/batch"_s, 1));
    const QList<QByteArray> lines = server.requestBodies(u"/batch"_s).value(0).split('\n');
    ASSERT_EQ(lines.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const QByteArray line = i < 9 ? lines[i].chopped(1) : lines[i]; // "\r\n" between lines only
        EXPECT_FALSE(line.contains('\r'));
        EXPECT_EQ(fieldsOf(line).value(u"ea"_s), u"Action%1"_s.arg(i));
    }
    EXPECT_TRUE(lines[8].endsWith('\r'));

    manager.sendCollect(u"Convert"_s, u"Action10"_s);
    // The first ten left the list when their post started, so the eleventh begins a new one.
    EXPECT_EQ(manager.pendingCount(), 1);
    QThread::msleep(100);
    EXPECT_EQ(server.requestCount(u"/batch"_s), 1);
}

TEST(GaCollectManager, EmptyEventsCountButWriteNoLine)
{
    LoopbackHttpServer server;
    server.serveData(u"/batch"_s, {}, "text/plain");
    server.serveData(u"/collect"_s, {}, "text/plain");
    UserDefaults defaults(defaultsPath());
    GaCollectManager manager(configFor(baseOf(server)), defaults);

    // One real event and one empty one: two events, so "/batch", with one line.
    manager.sendCollect(u"Player"_s, u"Open"_s);
    manager.sendCollect({}, {});
    EXPECT_TRUE(manager.waitAllEventsSendFinished(5s));
    ASSERT_EQ(server.requestCount(u"/batch"_s), 1);
    EXPECT_EQ(server.requestBodies(u"/batch"_s).value(0).count("\r\n"), 0);
    EXPECT_EQ(fieldsOf(server.requestBodies(u"/batch"_s).value(0)).value(u"ea"_s), u"Open"_s);

    // Nothing but empty events: nothing is posted at all.
    for (int i = 0; i < 10; ++i)
        manager.sendCollect({}, {});
    // The tenth empty event clears the list just as a real one would, although there is no line to
    // post.
    EXPECT_EQ(manager.pendingCount(), 0);
    EXPECT_TRUE(manager.waitAllEventsSendFinished(5s));
    QThread::msleep(100);
    // The one request counted here is still the post from the first half of the test.
    EXPECT_EQ(server.requestCount(u"/batch"_s), 1);
    EXPECT_EQ(server.requestCount(u"/collect"_s), 0);
}

TEST(GaCollectManager, ValuesArriveEncodedAndDecodeToWhatWasReported)
{
    LoopbackHttpServer server;
    server.serveData(u"/collect"_s, {}, "text/plain");
    UserDefaults defaults(defaultsPath());
    GaCollectManager manager(configFor(baseOf(server)), defaults);

    const QString category = u"Download_Domain"_s;
    // Action and label contain the separators '&' and '=' themselves, so a value sent raw would
    // break the body into wrong fields.
    const QString action = u"a=b&c"_s;
    const QString label = u"Vidéo clip & more=yes +1 ✓"_s;
    manager.sendCollect(category, action, label, u"10 %"_s);
    ASSERT_TRUE(manager.waitAllEventsSendFinished(5s));

    const QByteArray body = server.requestBodies(u"/collect"_s).value(0);
    // Only visible ASCII may appear. Where char is signed, a raw UTF-8 byte is negative and fails
    // the first comparison; where it is unsigned, it fails the second.
    for (char c : body)
        EXPECT_TRUE(c > ' ' && c < 127) << "raw byte " << int(uchar(c)) << " in " << body.constData();
    // A raw '+' would be read as a space by a form decoder, so it has to travel as "%2B". Letters
    // outside ASCII are encoded byte by byte in UTF-8, which makes "é" the pair "%C3%A9".
    EXPECT_TRUE(body.contains("&el=Vid%C3%A9o%20clip%20%26%20more%3Dyes%20%2B1%20%E2%9C%93")) << body.constData();

    // Split as a server splits it: every field comes back whole.
    const QMap<QString, QString> fields = fieldsOf(body);
    // Ten fields are v, tid, cid, cd2, cd3, t, ea, ec, el and ev. An unescaped '&' in a value
    // would raise the count.
    EXPECT_EQ(fields.size(), 10);
    EXPECT_EQ(fields.value(u"ec"_s), category);
    EXPECT_EQ(fields.value(u"ea"_s), action);
    EXPECT_EQ(fields.value(u"el"_s), label);
    EXPECT_EQ(fields.value(u"ev"_s), u"10 %"_s);
    EXPECT_EQ(fields.value(u"t"_s), u"event"_s);
}

TEST(GaCollectManager, QuitFlushIsBoundedWhenTheServerStalls)
{
    LoopbackHttpServer server;
    server.serveData(u"/collect"_s, "ok", "text/plain"); // a body that never comes
    server.stall(u"/collect"_s);
    UserDefaults defaults(defaultsPath());
    // Held by pointer so that the test can destroy the manager while its post still hangs, and
    // time that.
    auto manager = std::make_unique<GaCollectManager>(configFor(baseOf(server)), defaults);

    manager->sendCollect(u"Default"_s, u"Start"_s);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(manager->waitAllEventsSendFinished(400ms)) << "the post cannot have ended";
    // 350 instead of 400 leaves room for coarse timers. The upper limit lies far below the 10 s
    // request timeout, so a flush that waited for the timeout would fail here.
    EXPECT_GE(timer.elapsed(), 350);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(waitForRequests(server, u"/collect"_s, 1)) << "the hit was on its way";

    // The default bound is the one the shell waits at quit, and going away aborts the post.
    EXPECT_EQ(GaCollectManager::kQuitFlushBound, 3s);
    timer.restart();
    // Destruction must not wait for the stalled answer or for the request timeout, since that
    // would hold up the quit after the flush has already given up.
    manager.reset();
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(GaCollectManager, FlushWithNothingPendingReturnsAtOnceWhilePostsRun)
{
    LoopbackHttpServer server;
    server.serveData(u"/batch"_s, "ok", "text/plain");
    server.stall(u"/batch"_s);
    UserDefaults defaults(defaultsPath());
    GaCollectManager manager(configFor(baseOf(server)), defaults);
    // Ten events leave by themselves, so the pending list is empty while their post hangs at the
    // stalled server.
    for (int i = 0; i < 10; ++i)
        manager.sendCollect(u"Toolbox"_s, u"Open"_s);
    ASSERT_TRUE(waitForRequests(server, u"/batch"_s, 1));

    QElapsedTimer timer;
    timer.start();
    // True means here that nothing was pending, not that everything has arrived: the stalled post
    // is still open.
    EXPECT_TRUE(manager.waitAllEventsSendFinished(2s));
    // Well under the 2 s bound a wait would use, with room for a loaded machine.
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(GaCollectManager, NothingLeavesWithoutAConfiguredServer)
{
    // The shipped information names no server, and values that are not an http(s) address with a
    // host count as none.
    EXPECT_TRUE(GaCollectManager::endpointFromInfo(ValueForKeyInInfoPlist(GaCollectManager::kServerInfoKey)).isEmpty());
    // An address with a user name and password or with a query is refused as well, even though its
    // scheme and host would do.
    const QString refused[] = {u""_s,
                               u"   "_s,
                               u"analytics.example"_s,
                               u"ftp://analytics.example"_s,
                               u"file:///tmp/x"_s,
                               u"https://"_s,
                               u"https://user:pw@analytics.example"_s,
                               u"https://analytics.example/?x=1"_s};
    for (const QString &value : refused)
        EXPECT_TRUE(GaCollectManager::endpointFromInfo(value).isEmpty()) << value.toStdString();
    EXPECT_EQ(GaCollectManager::endpointFromInfo(u"https://analytics.example"_s), QUrl(u"https://analytics.example"_s));

    UserDefaults defaults(defaultsPath());
    GaCollectManager manager(configFor({}), defaults);
    EXPECT_FALSE(manager.sendsToNetwork());
    // Events are still taken and the pending list behaves the same; the flush has nothing to wait for.
    for (int i = 0; i < 12; ++i)
        manager.sendCollect(u"Convert"_s, u"Action"_s);
    // The tenth event empties the list even though nothing is posted, so 12 events leave 12 - 10 =
    // 2 and the list cannot grow without limit.
    EXPECT_EQ(manager.pendingCount(), 2);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(manager.waitAllEventsSendFinished(2s));
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(manager.pendingCount(), 0);
}

TEST(GaCollectManager, ClientIdIsAStoredRandomUuid)
{
    UserDefaults defaults(defaultsPath());
    QString first;
    {
        GaCollectManager manager(configFor({}), defaults);
        first = manager.userIdentifier();
        // Holds only while the defaults file has no earlier run in it, so this test needs a home
        // folder that no other test has used.
        EXPECT_TRUE(manager.isFirstTimeRunApp());
        // fromString() returns a null id for text it cannot read, so this also shows that the
        // stored text is well formed.
        EXPECT_FALSE(QUuid::fromString(first).isNull()) << first.toStdString();
        EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
        EXPECT_EQ(defaults.stringForKey(GaCollectManager::kClientIdKey), first);
    }
    // Writes the id to the file before a second UserDefaults reads that file. Without this the new
    // instance might find no id and make another one.
    defaults.synchronize();
    // A later start (another instance, read back from the file) keeps it unchanged.
    UserDefaults reread(defaultsPath());
    GaCollectManager again(configFor({}), reread);
    EXPECT_EQ(again.userIdentifier(), first);
    EXPECT_FALSE(again.isFirstTimeRunApp());

    // Another installation gets another id.
    UserDefaults other(QDir::home().filePath(u"other.conf"_s));
    // The id belongs to the defaults file: an unused file yields a new one, even in the same
    // process.
    EXPECT_NE(GaCollectManager(configFor({}), other).userIdentifier(), first);
}
