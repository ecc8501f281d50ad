// The update schedule from the preference, checks against a feed on a loopback server, the help
// pages through the link opener, and the menu items that forward to them.

#include "UpdateAndHelpLinks.h"

#include "AppDelegate.h"
#include "LinkOpener.h"
#include "LoopbackHttpServer.h"
#include "UserDefaults.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

UpdateAndHelpLinks::Configuration configuration(const QVariantMap &values)
{
    return [values](const QString &key) { return values.value(key); };
}

void setFirstOpenDay(qint64 secondsAgo)
{
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kFirstOpenDayKey,
                                       QDateTime::currentDateTimeUtc().addSecs(-secondsAgo));
}

struct LinkRecorder
{
    LinkRecorder()
    {
        LinkOpener::setOpenerForTesting([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    ~LinkRecorder() { LinkOpener::setOpenerForTesting({}); }
    QList<QUrl> opened;
};

} // namespace

TEST(UpdateAndHelpLinks, PreferenceBecomesTheAutomaticSchedule)
{
    struct Case
    {
        const char *name;
        QVariant disableUpdate;
        int preference;
        qint64 firstOpenAgo;
        bool automatic;
        qint64 interval;
    };
    const qint64 old = 3 * UpdateAndHelpLinks::kDaySeconds;
    const Case cases[] = {
        {"no DisableUpdate: never automatic", QVariant(), 2, old, false, UpdateAndHelpLinks::kDaySeconds},
        {"DisableUpdate true wins", true, 2, old, false, UpdateAndHelpLinks::kDaySeconds},
        {"daily", false, 2, old, true, UpdateAndHelpLinks::kDaySeconds},
        {"weekly", false, 3, old, true, UpdateAndHelpLinks::kWeekSeconds},
        {"monthly", false, 4, old, true, UpdateAndHelpLinks::kMonthSeconds},
        {"never", false, 1, old, false, UpdateAndHelpLinks::kDaySeconds},
        {"other choice on the first day: weekly", false, -1, 60, true, UpdateAndHelpLinks::kWeekSeconds},
        {"other choice later: the updater's own", false, -1, old, true, UpdateAndHelpLinks::kDaySeconds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setFirstOpenDay(c.firstOpenAgo);
        UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, c.preference);
        QVariantMap values;
        if (c.disableUpdate.isValid())
            values.insert(u"DisableUpdate"_s, c.disableUpdate);
        UpdateAndHelpLinks service(configuration(values));
        EXPECT_EQ(service.automaticallyChecksForUpdates(), c.automatic);
        EXPECT_EQ(service.updateCheckInterval(), c.interval);
    }
}

TEST(UpdateAndHelpLinks, ChangingThePreferenceAppliesAtOnce)
{
    setFirstOpenDay(3 * UpdateAndHelpLinks::kDaySeconds);
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 2);
    UpdateAndHelpLinks service(configuration({{u"DisableUpdate"_s, false}}));
    ASSERT_TRUE(service.automaticallyChecksForUpdates());
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 1);
    EXPECT_FALSE(service.automaticallyChecksForUpdates());
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 4);
    EXPECT_TRUE(service.automaticallyChecksForUpdates());
    EXPECT_EQ(service.updateCheckInterval(), UpdateAndHelpLinks::kMonthSeconds);
}

TEST(UpdateAndHelpLinks, UserCheckReportsWhatTheFeedSays)
{
    LoopbackHttpServer server;
    server.serveData(u"/newer"_s, R"({"version": "0.10.0", "url": "https://example.invalid/get"})", "application/json");
    server.serveData(u"/same"_s, R"({"version": "0.2.0"})", "application/json");
    server.serveData(u"/garbage"_s, "<html>", "text/html");
    server.fail(u"/missing"_s, 404);
    struct Case
    {
        QString path;
        bool succeeded;
        QString expected;
    };
    const Case cases[] = {
        {u"/newer"_s, true, u"Vantiqa 0.10.0 is available (you have 0.2.0).\nhttps://example.invalid/get"_s},
        {u"/same"_s, true, u"Vantiqa 0.2.0 is the newest version."_s},
        {u"/garbage"_s, false, u"The update check failed: unreadable update feed"_s},
        {u"/missing"_s, false, u"The update check failed: "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        UpdateAndHelpLinks service(configuration(
            {{u"UpdateFeedURL"_s, server.url(c.path).toString()}, {u"CFBundleShortVersionString"_s, u"0.2.0"_s}}));
        QStringList messages;
        QSignalSpy finished(&service, &UpdateAndHelpLinks::checkFinished);
        service.openCheckUpdates([&](const QString &text) { messages << text; });
        EXPECT_TRUE(messages.isEmpty()); // the answer comes later, the caller is not held
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.succeeded);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.at(0).startsWith(c.expected)) << messages.at(0).toStdString();
        EXPECT_EQ(server.requestCount(c.path), 1);
    }
}

TEST(UpdateAndHelpLinks, WithoutAFeedNothingIsFetchedAndTheUserIsTold)
{
    setFirstOpenDay(60);
    UserDefaults::standard().removeObjectForKey(UpdateAndHelpLinks::kLastCheckTimeKey);
    UpdateAndHelpLinks service(configuration({{u"DisableUpdate"_s, false}}));
    QStringList messages;
    service.setMessenger([&](const QString &text) { messages << text; });
    service.openCheckUpdates([&](const QString &text) { messages << text; });
    EXPECT_EQ(messages, QStringList {u"No update source is configured, so Vantiqa cannot check for updates."_s});
    EXPECT_FALSE(UserDefaults::standard().dateForKey(UpdateAndHelpLinks::kLastCheckTimeKey).isValid());
}

TEST(UpdateAndHelpLinks, AnOverdueAutomaticCheckRunsQuietlyWhenUpToDate)
{
    LoopbackHttpServer server;
    server.serveData(u"/feed"_s, R"({"version": "0.2.0"})", "application/json");
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 2);
    setFirstOpenDay(30 * UpdateAndHelpLinks::kDaySeconds);
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kLastCheckTimeKey,
                                       QDateTime::currentDateTimeUtc().addSecs(-2 * UpdateAndHelpLinks::kDaySeconds));
    QStringList messages;
    UpdateAndHelpLinks service(configuration({{u"DisableUpdate"_s, false},
                                              {u"UpdateFeedURL"_s, server.url(u"/feed"_s).toString()},
                                              {u"CFBundleShortVersionString"_s, u"0.2.0"_s}}));
    service.setMessenger([&](const QString &text) { messages << text; });
    QSignalSpy finished(&service, &UpdateAndHelpLinks::checkFinished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(server.requestCount(u"/feed"_s), 1);
    EXPECT_TRUE(messages.isEmpty());
    // The next one waits a whole day again.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(server.requestCount(u"/feed"_s), 1);
}

TEST(UpdateAndHelpLinks, HelpPagesOpenTheirConfiguredAddress)
{
    LinkRecorder links;
    UpdateAndHelpLinks service(configuration({{u"SupportURL"_s, u"https://help.example.invalid/support"_s},
                                              {u"HelpOnlineURL"_s, u"https://help.example.invalid/faq"_s}}));
    QStringList messages;
    const auto reply = [&](const QString &text) { messages << text; };
    service.openSupportURL(reply);
    service.openHelpOnlineURL(reply);
    EXPECT_EQ(
        links.opened,
        (QList<QUrl> {QUrl(u"https://help.example.invalid/support"_s), QUrl(u"https://help.example.invalid/faq"_s)}));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(service.supportUrl(), u"https://help.example.invalid/support"_s);

    service.openNewFeatureRequestURL(reply);
    EXPECT_EQ(links.opened.size(), 2);
    EXPECT_EQ(messages, QStringList {u"No address is configured for this page."_s});
}

TEST(UpdateAndHelpLinks, MenuItemsForwardToTheSharedService)
{
    LinkRecorder links;
    UpdateAndHelpLinks::installShareForTesting(std::make_unique<UpdateAndHelpLinks>(
        configuration({{u"SupportURL"_s, u"https://help.example.invalid/support"_s},
                       {u"HelpOnlineURL"_s, u"https://help.example.invalid/faq"_s},
                       {u"NewFeatureRequestURL"_s, u"https://help.example.invalid/ideas"_s}})));
    {
        AppDelegate delegate;
        QStringList messages;
        delegate.setMessenger([&](const QString &text) { messages << text; });
        delegate.menuItem(u"Support Center"_s)->trigger();
        delegate.menuItem(u"Tutorial & FAQ"_s)->trigger();
        delegate.clickNewFeatureRequestMenuItem();
        EXPECT_EQ(links.opened.size(), 3);
        EXPECT_EQ(links.opened.value(0), QUrl(u"https://help.example.invalid/support"_s));
        EXPECT_EQ(links.opened.value(1), QUrl(u"https://help.example.invalid/faq"_s));
        EXPECT_EQ(links.opened.value(2), QUrl(u"https://help.example.invalid/ideas"_s));
        EXPECT_TRUE(messages.isEmpty());
        delegate.clickCheckUpdateMenuItem();
        EXPECT_EQ(messages, QStringList {u"No update source is configured, so Vantiqa cannot check for updates."_s});
    }
    UpdateAndHelpLinks::installShareForTesting({});
}
