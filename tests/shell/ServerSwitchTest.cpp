// The server switch: worked out once, without blocking, from where its address finally leads.

#include "ServerSwitch.h"

#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until the switch has answered every caller, or gives up.
std::optional<bool> ask(ServerSwitch &serverSwitch, int *answers = nullptr)
{
    std::optional<bool> result;
    serverSwitch.requestState([&](bool on) {
        result = on;
        if (answers)
            ++*answers;
    });
    EXPECT_FALSE(result) << "answered inside the call";
    QDeadlineTimer deadline(10000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return result;
}

} // namespace

TEST(ServerSwitch, OnOnlyForStatus200AtTheMarkedFinalAddress)
{
    LoopbackHttpServer server;
    server.serveData(u"/002/876/on.json"_s, "{}", "application/json");
    server.serveData(u"/002/876/off.json"_s, "{}", "application/json");
    server.redirect(u"/switch-on"_s, server.url(u"/002/876/on.json"_s).toString());
    server.redirect(u"/switch-missing"_s, server.url(u"/002/876/gone/on.json"_s).toString());
    server.redirect(u"/switch-off"_s, server.url(u"/002/876/off.json"_s).toString());
    server.fail(u"/error/002/876/on.json"_s, 500);

    const struct
    {
        QString address;
        bool on;
    } cases[] = {
        {server.url(u"/switch-on"_s).toString(), true}, // redirected to the marked address, 200
        {server.url(u"/002/876/on.json"_s).toString(), true}, // asked directly
        {server.url(u"/switch-missing"_s).toString(), false}, // the marked address answers 404
        {server.url(u"/switch-off"_s).toString(), false}, // 200 elsewhere
        {server.url(u"/error/002/876/on.json"_s).toString(), false}, // 500
        {QString(), false}, // no address: no request
        {u"not an address"_s, false}, // the request cannot even start: still an answer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        ServerSwitch serverSwitch(c.address);
        EXPECT_FALSE(serverSwitch.riskSwitchState());
        EXPECT_EQ(ask(serverSwitch), std::optional<bool>(c.on));
        EXPECT_EQ(serverSwitch.riskSwitchState(), c.on);
    }
}

TEST(ServerSwitch, AskedOnceForEveryCaller)
{
    LoopbackHttpServer server;
    server.serveData(u"/002/876/on.json"_s, "{}", "application/json");
    ServerSwitch serverSwitch(server.url(u"/002/876/on.json"_s).toString());
    int answers = 0;
    std::optional<bool> first;
    serverSwitch.requestState([&](bool on) { first = on, ++answers; });
    EXPECT_EQ(ask(serverSwitch, &answers), std::optional<bool>(true));
    EXPECT_EQ(first, std::optional<bool>(true));
    EXPECT_EQ(ask(serverSwitch, &answers), std::optional<bool>(true)); // known: no second request
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(server.requestCount(u"/002/876/on.json"_s), 1);
}

TEST(ServerSwitch, ASilentServerTimesOutAsOff)
{
    // A listener that accepts and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    ServerSwitch serverSwitch(u"http://127.0.0.1:%1/002/876/on.json"_s.arg(silent.serverPort()), 300ms);
    EXPECT_EQ(ask(serverSwitch), std::optional<bool>(false));
}
