// The update schedule from the preference, checks against a feed on a loopback server, the help
// pages through the link opener, and the menu items that forward to them.

#include "UpdateAndHelpLinks.h"

#include "AppDelegate.h"
#include "AppVersion.h"
#include "LinkOpener.h"
#include "Localizer.h"
#include "LoopbackHttpServer.h"
#include "MGPullDownButton.h"
#include "PreferenceWndCtr.h"
#include "ResourcePaths.h"
#include "UserDefaults.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The map is copied into the returned lookup, so a caller may pass a temporary. A key that was not
// put in the map gives an invalid QVariant, which stands for a setting that is absent.
UpdateAndHelpLinks::Configuration configuration(const QVariantMap &values)
{
    return [values](const QString &key) { return values.value(key); };
}

// The moment is stored in the shared defaults, so a test that depends on it sets it for itself.
// With 60 the first open was a minute ago, which the schedule cases count as the first day; 3 *
// kDaySeconds lies well past it.
void setFirstOpenDay(qint64 secondsAgo)
{
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kFirstOpenDayKey,
                                       QDateTime::currentDateTimeUtc().addSecs(-secondsAgo));
}

// While it lives, links are noted down and reported as opened, so no browser starts. The opener
// holds a pointer to this object, so it must stay where it was made, and the destructor takes the
// opener out before the list is gone.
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

// Stands in for the desktop's handler of file addresses inside this process.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this slot by the string "open" given to setUrlHandler, so a new name
    // here would fail only at run time.
    void open(const QUrl &url) { urls << url; }
};

// It has to return void, because ASSERT_TRUE returns from the function it stands in. A failure is
// recorded, but the calling test itself goes on.
void writeFile(const QString &path, const QByteArray &text)
{
    // QFile creates the file but not its folders, so a missing parent would make the open fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
}

QUrl shippedGuide(const QString &section = {})
{
    QUrl url = QUrl::fromLocalFile(resourcePath(u"guide/index.html"_s));
    // An empty but non-null fragment would leave a bare # at the end of the address, and
    // comparisons with the plain page would fail.
    if (!section.isEmpty())
        url.setFragment(section);
    return url;
}

} // namespace

TEST(UpdateAndHelpLinks, PreferenceBecomesTheAutomaticSchedule)
{
    struct Case
    {
        const char *name;
        // An invalid value means that the key is left out of the configuration, which is not the
        // same as false: without the key the service must never check by itself.
        QVariant disableUpdate;
        int preference;
        qint64 firstOpenAgo;
        bool automatic;
        // Checked for the cases that are not automatic too; those expect the plain day, even where
        // the key is absent.
        qint64 interval;
    };
    const qint64 old = 3 * UpdateAndHelpLinks::kDaySeconds;
    // With DisableUpdate false, 2 gives a day, 3 a week, 4 a month and 1 turns the schedule off.
    // The value -1 is none of these, so there the age of the first open decides: 60 seconds gives
    // a week, three days gives the daily default.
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
        // Both defaults are written before the service is made, so its constructor already finds
        // the values of this case and not those of the one before.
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
    // The same service object is asked again with no event loop run in between, so a change that
    // arrived only through a queued call would fail here.
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 1);
    EXPECT_FALSE(service.automaticallyChecksForUpdates());
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 4);
    EXPECT_TRUE(service.automaticallyChecksForUpdates());
    EXPECT_EQ(service.updateCheckInterval(), UpdateAndHelpLinks::kMonthSeconds);
}

TEST(UpdateAndHelpLinks, UserCheckReportsWhatTheFeedSays)
{
    LoopbackHttpServer server;
    // A further part is added to the running version, so 1.2 would become 1.2.10. The feed's
    // version is thus the newer one whatever the application's version is, and the test needs no
    // change when that moves on.
    const QString newer = u"%1.10"_s.arg(appVersion());
    server.serveData(u"/newer"_s,
                     u"{\"version\": \"%1\", \"url\": \"https://example.invalid/get\"}"_s.arg(newer).toUtf8(),
                     "application/json");
    server.serveData(u"/same"_s, u"{\"version\": \"%1\"}"_s.arg(appVersion()).toUtf8(), "application/json");
    server.serveData(u"/garbage"_s, "<html>", "text/html");
    server.fail(u"/missing"_s, 404);
    struct Case
    {
        QString path;
        bool succeeded;
        QString expected;
    };
    const Case cases[] = {
        {u"/newer"_s, true,
         u"Vantiqa %1 is available (you have %2).\nhttps://example.invalid/get"_s.arg(newer, appVersion())},
        {u"/same"_s, true, u"Vantiqa %1 is the newest version."_s.arg(appVersion())},
        {u"/garbage"_s, false, u"The update check failed: unreadable update feed"_s},
        {u"/missing"_s, false, u"The update check failed: "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        UpdateAndHelpLinks service(configuration({{u"UpdateFeedURL"_s, server.url(c.path).toString()}}));
        QStringList messages;
        // The spy is attached before the check starts, so the signal cannot be missed.
        QSignalSpy finished(&service, &UpdateAndHelpLinks::checkFinished);
        service.openCheckUpdates([&](const QString &text) { messages << text; });
        EXPECT_TRUE(messages.isEmpty()); // the answer comes later, the caller is not held
        // wait() runs the event loop, which the answer needs to get in, and returns false if ten
        // seconds pass without the signal.
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.at(0).at(0).toBool(), c.succeeded);
        ASSERT_EQ(messages.size(), 1);
        // Only the start is compared, because the reason that follows the failure text for the 404
        // is not fixed by this test.
        EXPECT_TRUE(messages.at(0).startsWith(c.expected)) << messages.at(0).toStdString();
        // One request means no retry, not even after a failure. The server counts a request before
        // it looks at the route, so the 404 path is counted as well.
        EXPECT_EQ(server.requestCount(c.path), 1);
    }
}

TEST(UpdateAndHelpLinks, WithoutAFeedNothingIsFetchedAndTheUserIsTold)
{
    setFirstOpenDay(60);
    // A time left by another test would make the last expectation fail though nothing was fetched
    // here.
    UserDefaults::standard().removeObjectForKey(UpdateAndHelpLinks::kLastCheckTimeKey);
    UpdateAndHelpLinks service(configuration({{u"DisableUpdate"_s, false}}));
    QStringList messages;
    // The messenger and the reply write to the same list, so the comparison with a single entry
    // also shows that the user is not told twice.
    service.setMessenger([&](const QString &text) { messages << text; });
    service.openCheckUpdates([&](const QString &text) { messages << text; });
    // Nothing is waited for: without a feed the reply has to come before openCheckUpdates returns.
    EXPECT_EQ(messages, QStringList {u"No update source is configured, so Vantiqa cannot check for updates."_s});
    EXPECT_FALSE(UserDefaults::standard().dateForKey(UpdateAndHelpLinks::kLastCheckTimeKey).isValid());
}

TEST(UpdateAndHelpLinks, AnOverdueAutomaticCheckRunsQuietlyWhenUpToDate)
{
    LoopbackHttpServer server;
    server.serveData(u"/feed"_s, u"{\"version\": \"%1\"}"_s.arg(appVersion()).toUtf8(), "application/json");
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kCheckForUpdatesKey, 2);
    setFirstOpenDay(30 * UpdateAndHelpLinks::kDaySeconds);
    // The daily preference and a last check two days ago make the check one day overdue. These
    // values must be stored before the service is made, since nothing else in the test asks for a
    // check.
    UserDefaults::standard().setObject(UpdateAndHelpLinks::kLastCheckTimeKey,
                                       QDateTime::currentDateTimeUtc().addSecs(-2 * UpdateAndHelpLinks::kDaySeconds));
    QStringList messages;
    UpdateAndHelpLinks service(
        configuration({{u"DisableUpdate"_s, false}, {u"UpdateFeedURL"_s, server.url(u"/feed"_s).toString()}}));
    // The messenger and the spy can follow the constructor because the feed's answer needs the
    // event loop, which first runs in the wait below.
    service.setMessenger([&](const QString &text) { messages << text; });
    QSignalSpy finished(&service, &UpdateAndHelpLinks::checkFinished);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(server.requestCount(u"/feed"_s), 1);
    // The feed names the running version, and a check the user did not ask for has nothing to say
    // then.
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

    // This key is not in the configuration. The list of links stays at two and the list of
    // messages, empty until now, gets its one entry from this call.
    service.openNewFeatureRequestURL(reply);
    EXPECT_EQ(links.opened.size(), 2);
    EXPECT_EQ(messages, QStringList {u"No address is configured for this page."_s});
}

TEST(UpdateAndHelpLinks, MenuItemsForwardToTheSharedService)
{
    LinkRecorder links;
    // The menu items reach the service through its shared instance, so it is put in place before
    // the delegate exists.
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
        // The shared service was given no feed, so the check ends at once and its message comes
        // through the delegate's messenger.
        delegate.clickCheckUpdateMenuItem();
        EXPECT_EQ(messages, QStringList {u"No update source is configured, so Vantiqa cannot check for updates."_s});
    }
    // Done after the inner scope has destroyed the delegate, so no menu outlives the service it
    // forwards to.
    UpdateAndHelpLinks::installShareForTesting({});
}

TEST(UpdateAndHelpLinks, HelpMenusOpenTheShippedGuide)
{
    // The service as the application makes it: its addresses are the Info.plist's.
    UpdateAndHelpLinks::installShareForTesting(std::make_unique<UpdateAndHelpLinks>());
    UrlRecorder desktop;
    // From here on QDesktopServices passes file addresses to the recorder and starts no program
    // for them.
    QDesktopServices::setUrlHandler(u"file"_s, &desktop, "open");
    // A desktop with a web browser (the guide is opened only where one is found).
    const QByteArray browser = qgetenv("BROWSER");
    // The command true ends at once with success and shows nothing.
    qputenv("BROWSER", "true");
    // Declared after the recorder, so it runs first on the way out and removes the handler while
    // its target still exists. It also runs when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([browser] {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        UpdateAndHelpLinks::installShareForTesting({});
        // A null array means that the variable was not set. Putting back an empty value would
        // leave it set, which is a different state.
        browser.isNull() ? qunsetenv("BROWSER") : qputenv("BROWSER", browser);
    });
    {
        AppDelegate delegate;
        QStringList messages;
        delegate.setMessenger([&](const QString &text) { messages << text; });
        delegate.menuItem(u"Support Center"_s)->trigger();
        delegate.menuItem(u"Tutorial & FAQ"_s)->trigger();
        // The pages are not opened within trigger(), so the test runs the event loop until both
        // have come.
        EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.urls.size() == 2; }, 20000));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
    }
    // The wait above only records a failure and goes on; this stops the test before at() reads
    // past the end of the list.
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls.at(1), shippedGuide());
    // The desktop opens a local page without its #section (xdg-open hands on the file): the support
    // link is a page of its own that leads on to the guide's section.
    const QUrl troubleshooting = QUrl::fromLocalFile(resourcePath(u"guide/troubleshooting.html"_s));
    EXPECT_EQ(desktop.urls.at(0), troubleshooting);
    EXPECT_FALSE(troubleshooting.hasFragment());
    {
        QFile page(troubleshooting.toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(page.readAll().contains("http-equiv=\"refresh\" content=\"0; url=index.html#troubleshooting\""));
    }
    // The load failures' link goes to the same section, which the guide has.
    EXPECT_EQ(UpdateAndHelpLinks::share().supportUrl(), troubleshooting.toString());
    QFile guide(shippedGuide().toLocalFile());
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QByteArray html = guide.readAll();
    // The closing quote is part of the search, so the section "play" is not satisfied by a longer
    // id that merely starts with it.
    for (const char *section : {"troubleshooting", "keys", "folders", "convert", "edit", "trim", "download", "play",
                                "transfer", "toolbox", "licences"})
        EXPECT_TRUE(html.contains(QByteArray(QByteArray("id=\"") + section + '"'))) << section;
}

// On a desktop without a web browser the opener still reports success and nothing shows: Help says
// where the guide is instead.
TEST(UpdateAndHelpLinks, WithoutABrowserHelpSaysWhereTheGuideIs)
{
    LinkRecorder links;
    QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // The folder is empty, so a search for a program along PATH finds none. The guard below is
    // declared after the folder and therefore restores PATH before the folder is removed.
    qputenv("PATH", noPrograms.path().toUtf8());
    qunsetenv("BROWSER");
    const auto restore = qScopeGuard([path, browser] {
        qputenv("PATH", path);
        // If the variable was not set before, it is already unset now and nothing has to be put
        // back.
        if (!browser.isNull())
            qputenv("BROWSER", browser);
    });
    UpdateAndHelpLinks service;
    QStringList messages;
    service.openHelpOnlineURL([&](const QString &text) { messages << text; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 20000));
    EXPECT_TRUE(links.opened.isEmpty());
    EXPECT_EQ(messages.at(0).toStdString(),
              QString(u"No web browser was found to show the guide. It is the file "_s + shippedGuide().toLocalFile()
                      + u": open it with a web browser."_s)
                  .toStdString());
}

TEST(UpdateAndHelpLinks, AMissingGuideIsSaidRatherThanOpened)
{
    LinkRecorder links;
    // The address is relative, in the form of a page shipped with the application, but no such
    // file is there.
    UpdateAndHelpLinks service(configuration({{u"HelpOnlineURL"_s, u"guide/missing.html"_s}}));
    QStringList messages;
    service.openHelpOnlineURL([&](const QString &text) { messages << text; });
    EXPECT_TRUE(links.opened.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(u"missing.html"_s)) << messages.at(0).toStdString();
}

TEST(UpdateAndHelpLinks, TheDesktopOpensTheGuideWithItsHandlerForWebPages)
{
    // A handler for web pages, made the user's default in the temporary home's XDG folders, writes
    // down what the desktop's opener gives it.
    const QString home = QDir::homePath();
    // Where the variables are not set, the XDG rules place these folders under the home folder,
    // and the opener looks there too.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", home + u"/.local/share"_s);
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME", home + u"/.config"_s);
    const QString record = home + u"/opened.txt"_s;
    const QString handler = home + u"/bin/record-page"_s;
    // The script appends each argument on a line of its own, so a handler started twice or with
    // more arguments would show in the record.
    writeFile(handler, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // %u stands for a single address. The entry names both the page type and the file scheme,
    // since an opener may choose its handler by either.
    writeFile(dataHome + u"/applications/record-page.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Record page\nExec=" + handler.toUtf8()
                  + " %u\nMimeType=text/html;x-scheme-handler/file;\nNoDisplay=true\n");
    writeFile(configHome + u"/mimeapps.list"_s,
              "[Default Applications]\ntext/html=record-page.desktop\nx-scheme-handler/file=record-page.desktop\n");

    QProcess opener;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The plain opener of any desktop, which hands files to the default handler of their type when
    // there is a display.
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        environment.remove(QString::fromLatin1(name));
    // A display that is already named is kept. The handler is a shell script that draws nothing,
    // so the variable only has to be present.
    if (!environment.contains(u"DISPLAY"_s))
        environment.insert(u"DISPLAY"_s, u":0"_s);
    opener.setProcessEnvironment(environment);
    opener.start(u"xdg-open"_s, {shippedGuide().toString()});
    ASSERT_TRUE(opener.waitForFinished(60000)) << "xdg-open did not end";
    EXPECT_EQ(opener.exitCode(), 0) << opener.readAllStandardError().toStdString();
    // The opener may end before the handler has written its line. A new QFileInfo is made on each
    // turn because one object caches the size; a file that does not exist yet counts as size 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(record).size() > 0; }, 20000)) << "the handler was not started";
    QFile opened(record);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    // Removes the line end that printf added.
    const QString given = QString::fromUtf8(opened.readAll()).trimmed();
    // Handed on as the address or as the file it names.
    EXPECT_TRUE(given == shippedGuide().toString() || given == shippedGuide().toLocalFile()) << given.toStdString();
}

TEST(UpdateAndHelpLinks, ThePreferencesOfferNoScheduleWithoutAnUpdateSource)
{
    for (const bool withSource : {false, true}) {
        SCOPED_TRACE(withSource);
        // DisableUpdate is false in both rounds, so the feed address is the only difference
        // between them.
        QVariantMap values {{u"DisableUpdate"_s, false}};
        if (withSource)
            values.insert(u"UpdateFeedURL"_s, u"https://updates.example.invalid/feed.json"_s);
        UpdateAndHelpLinks::installShareForTesting(std::make_unique<UpdateAndHelpLinks>(configuration(values)));
        {
            PreferenceWndCtr window(true);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // isVisible() is true only when the parents are shown as well, which is why the window
            // is really opened first.
            EXPECT_EQ(window.pullDown(u"GeneralCheckForUpdata"_s)->isVisible(), withSource);
            bool labelShown = false;
            // The label is found by its translated text among all labels of the window; one
            // visible match is enough.
            for (const QLabel *label : window.findChildren<QLabel *>())
                labelShown
                    = labelShown || (label->isVisible() && label->text() == Localizer::string(u"Check for update:"_s));
            EXPECT_EQ(labelShown, withSource);
        }
        // The window is gone by now, so it never sees the shared service replaced beneath it.
        UpdateAndHelpLinks::installShareForTesting({});
    }
}

#include "UpdateAndHelpLinksTest.moc"
