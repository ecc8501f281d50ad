/*
 * Checks an update feed, by schedule or on request, and opens the configured help and product
 * pages. The schedule is built from the settings and the stored time of the last check; a
 * single-shot timer leads to startCheck, whose reply finishCheck evaluates before the next wait is
 * set. Requests by the user take the same path but also report failures and "no newer version",
 * which scheduled checks keep to the log or drop. Page openers look up an address by key and tell
 * the user through show() when it cannot be opened.
 */
#include "UpdateAndHelpLinks.h"

#include "AppVersion.h"
#include "IM_Logger.h"
#include "InfoPlistAddress.h"
#include "LinkOpener.h"
#include "Localizer.h"
#include "MGMessageBox.h"
#include "PlatformFunctions.h"
#include "UserDefaults.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>

#include <algorithm>
#include <limits>

namespace {

// Shared by share() and installShareForTesting(); the service itself is made only when share()
// finds the pointer empty.
std::unique_ptr<UpdateAndHelpLinks> &sharedService()
{
    static std::unique_ptr<UpdateAndHelpLinks> service;
    return service;
}

constexpr int kFeedTimeoutMs = 30000;

} // namespace

// An empty configuration function falls back to ValueForKeyInInfoPlist, so m_configuration can be
// called without a test.
UpdateAndHelpLinks::UpdateAndHelpLinks(Configuration configuration, QObject *parent)
    : QObject(parent)
    , m_configuration(configuration ? std::move(configuration) : Configuration(&ValueForKeyInInfoPlist))
    , m_network(new QNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    // Time can also remain after a check by hand: it moves the stored time but not the running
    // timer. With a 7-day interval and a manual check on day 2, the timer fires on day 7, finds 2
    // days left and waits on.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (secondsUntilNextCheck() > 0)
            reschedule(); // a wait longer than one timer period
        else
            startCheck({}, false);
    });
    initCheckUpdate();
    // Reported at once as well, so the schedule is applied a second time at creation.
    m_preferenceObserver = UserDefaults::standard().observe(
        kCheckForUpdatesKey, [this](const QVariant &) { initCheckUpdate(); }, true);
}

UpdateAndHelpLinks::~UpdateAndHelpLinks() = default;

UpdateAndHelpLinks &UpdateAndHelpLinks::share()
{
    auto &service = sharedService();
    if (!service)
        service = std::make_unique<UpdateAndHelpLinks>();
    return *service;
}

void UpdateAndHelpLinks::installShareForTesting(std::unique_ptr<UpdateAndHelpLinks> service)
{
    // Destroys the service held before, so references from an earlier share() end here. Passing
    // null makes the next share() build a new one.
    sharedService() = std::move(service);
}

QString UpdateAndHelpLinks::configString(const QString &key) const
{
    return m_configuration(key).toString().trimmed();
}

QUrl UpdateAndHelpLinks::feedUrl() const
{
    const QUrl url(configString(QStringLiteral("UpdateFeedURL")));
    // A relative text such as "updates/feed" parses as a valid QUrl, so the scheme is asked for as
    // well; anything without one counts as no feed.
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

bool UpdateAndHelpLinks::disableCheckUpdateModule() const
{
    const QVariant value = m_configuration(QStringLiteral("DisableUpdate"));
    // A missing key means disabled: the schedule runs only where the configuration explicitly says
    // false. openCheckUpdates does not ask this.
    return !value.isValid() || value.toBool();
}

void UpdateAndHelpLinks::initCheckUpdateFirstTime()
{
    const UserDefaults &defaults = UserDefaults::standard();
    if (!defaults.hasStoredValue(kFirstOpenDayKey))
        return;
    const QDateTime first = defaults.dateForKey(kFirstOpenDayKey);
    // A stored first day that lies in the future gives a negative difference and passes too.
    if (first.isValid() && first.secsTo(QDateTime::currentDateTimeUtc()) < kDaySeconds) {
        setAutomaticChecks(true);
        m_interval = kWeekSeconds;
    }
}

void UpdateAndHelpLinks::initCheckUpdate()
{
    // Has to run before the stored choice is applied: choices 2 to 4 then replace the interval it
    // sets, and choice 1 or a disabled module switches checks off again.
    initCheckUpdateFirstTime();
    if (disableCheckUpdateModule()) {
        setAutomaticChecks(false);
    } else {
        const qint64 choice = UserDefaults::standard().integerForKey(kCheckForUpdatesKey);
        if (choice == 1) {
            setAutomaticChecks(false);
        } else {
            // A choice outside 1 to 4 turns checks on and keeps whatever interval is set already.
            setAutomaticChecks(true);
            if (choice == 2)
                m_interval = kDaySeconds;
            else if (choice == 3)
                m_interval = kWeekSeconds;
            else if (choice == 4)
                m_interval = kMonthSeconds;
        }
    }
    // Needed when checks are off too, since this is what stops a timer left from the earlier
    // setting.
    reschedule();
}

void UpdateAndHelpLinks::setAutomaticChecks(bool on)
{
    m_automaticChecks = on;
}

void UpdateAndHelpLinks::reschedule()
{
    m_timer.stop();
    if (!m_automaticChecks || feedUrl().isEmpty())
        return;
    // QTimer counts in int milliseconds: a longer wait is taken in steps.
    const qint64 maxMs = std::numeric_limits<int>::max();
    // An int holds about 24.8 days of milliseconds. A 30-day wait first runs that long, then the
    // timer's handler finds some 5.2 days left and starts again. A wait of 0 fires as soon as the
    // event loop runs.
    m_timer.start(static_cast<int>(std::min(secondsUntilNextCheck() * 1000, maxMs)));
}

qint64 UpdateAndHelpLinks::secondsUntilNextCheck() const
{
    // One interval after the last check, so that a schedule holds across restarts.
    const QDateTime last = UserDefaults::standard().dateForKey(kLastCheckTimeKey);
    // With no check on record a full interval passes first, so a fresh installation does not check
    // at its first start.
    if (!last.isValid())
        return m_interval;
    // With an interval of 100 s, a check 40 s ago leaves 60 and one 130 s ago leaves 0. A last
    // check in the future, after the clock was set back, would give more than 100 and is held at
    // 100.
    return std::clamp<qint64>(m_interval - last.secsTo(QDateTime::currentDateTimeUtc()), 0, m_interval);
}

void UpdateAndHelpLinks::autoSaveUpdateReserveHelp()
{
    IM_Logger::debug(QStringLiteral("autoSaveUpdateReserve: nothing to keep on this system"));
}

void UpdateAndHelpLinks::openCheckUpdates(const Messenger &reply)
{
    autoSaveUpdateReserveHelp();
    startCheck(reply, true);
}

void UpdateAndHelpLinks::show(const Messenger &reply, const QString &englishText, const QString &arg) const
{
    QString text = Localizer::string(englishText);
    // Tests for null, not empty: an empty but non-null argument still replaces the %1.
    if (!arg.isNull())
        text = text.arg(arg);
    // The caller's own messenger wins over the general one; the message box is the last resort.
    if (reply)
        reply(text);
    else if (m_messenger)
        m_messenger(text);
    else
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(
            text, QString(), QString(), Localizer::string(QStringLiteral("OK")), QImage(), QRect());
}

void UpdateAndHelpLinks::startCheck(const Messenger &reply, bool userInitiated)
{
    const QUrl feed = feedUrl();
    if (feed.isEmpty()) {
        if (userInitiated)
            show(reply, QStringLiteral("No update source is configured, so Vantiqa cannot check for updates."));
        // Emitted before startCheck returns, unlike the result of a real request, so listeners
        // must be connected beforehand.
        Q_EMIT checkFinished(false, false);
        return;
    }
    // Stored before the answer is known, so a failed check counts as well. Otherwise an overdue
    // check against a dead server would leave a wait of 0 and be repeated without pause.
    UserDefaults::standard().setObject(kLastCheckTimeKey, QDateTime::currentDateTimeUtc());
    QNetworkRequest request(feed);
    request.setTransferTimeout(kFeedTimeoutMs);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *networkReply = m_network->get(request);
    // With this as context the handler is dropped if the service is destroyed before the reply
    // finishes.
    connect(networkReply, &QNetworkReply::finished, this,
            [this, networkReply, reply, userInitiated] { finishCheck(networkReply, reply, userInitiated); });
}

void UpdateAndHelpLinks::finishCheck(QNetworkReply *networkReply, const Messenger &messenger, bool userInitiated)
{
    // Deletion waits for the event loop, so the reply can still be read below.
    networkReply->deleteLater();
    // After a check by hand the timer is still running and corrects itself when it fires.
    if (!userInitiated)
        reschedule();
    const QByteArray body = networkReply->readAll();
    // A body that is not a JSON object ends up as an empty object, hence an empty version, and is
    // handled as a failure below.
    const QJsonObject feed = QJsonDocument::fromJson(body).object();
    const QString latest = feed.value(QStringLiteral("version")).toString().trimmed();
    if (networkReply->error() != QNetworkReply::NoError || latest.isEmpty()) {
        const QString why = networkReply->error() != QNetworkReply::NoError ? networkReply->errorString()
                                                                            : QStringLiteral("unreadable update feed");
        IM_Logger::error(QStringLiteral("update check failed: %1").arg(why));
        if (userInitiated)
            show(messenger, QStringLiteral("The update check failed: %1"), why);
        Q_EMIT checkFinished(false, false);
        return;
    }
    const QString current = appVersion();
    // Compares number by number, not as text: 1.10 is newer than 1.9. An equal version is not
    // newer, and a feed text with no leading number gives a null version, which never is.
    const bool newer = QVersionNumber::fromString(latest) > QVersionNumber::fromString(current);
    if (newer) {
        const QString address = feed.value(QStringLiteral("url")).toString();
        QString text = Localizer::string(QStringLiteral("Vantiqa %1 is available (you have %2).")).arg(latest, current);
        if (!address.isEmpty())
            text += QLatin1Char('\n') + address;
        show(messenger, text);
    } else if (userInitiated) {
        show(messenger, QStringLiteral("Vantiqa %1 is the newest version."), current);
    }
    Q_EMIT checkFinished(true, newer);
}

QUrl UpdateAndHelpLinks::configuredUrl(const QString &key) const
{
    // Unlike the feed address, page addresses go through InfoPlistAddressURL before the scheme is
    // checked.
    const QUrl url = InfoPlistAddressURL(configString(key));
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void UpdateAndHelpLinks::openConfigured(const QString &key, const Messenger &reply)
{
    const QUrl url = configuredUrl(key);
    if (url.isEmpty()) {
        show(reply, QStringLiteral("No address is configured for this page."));
        return;
    }
    // A page shipped with the application that is not there (a broken install): said here rather
    // than by a browser's error page.
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        IM_Logger::error(QStringLiteral("%1: %2 is missing").arg(key, url.toLocalFile()));
        show(reply, QStringLiteral("The page %1 could not be opened."), url.toString());
        return;
    }
    if (!LinkOpener::open(url))
        show(reply, QStringLiteral("The page %1 could not be opened."), url.toString());
}

void UpdateAndHelpLinks::openSupportURL(const Messenger &reply)
{
    openConfigured(QStringLiteral("SupportURL"), reply);
}

void UpdateAndHelpLinks::openCustomerServiceURL(const Messenger &reply)
{
    openConfigured(QStringLiteral("CustomerServiceURL"), reply);
}

void UpdateAndHelpLinks::openHomePageURL(const Messenger &reply)
{
    openConfigured(QStringLiteral("HomePageURL"), reply);
}

void UpdateAndHelpLinks::openHelpOnlineURL(const Messenger &reply)
{
    const QString key = QStringLiteral("HelpOnlineURL");
    const QUrl url = configuredUrl(key);
    // Web addresses and a missing guide need no browser search; openConfigured opens the one and
    // reports the other.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
        openConfigured(key, reply);
        return;
    }
    // The guide ships with the application. The desktop's opener hands it to the program for web
    // pages and reports success even when there is none, so the guide would open nowhere without a
    // word: the desktop is asked first (off the main thread), and without a browser the person is
    // told where the guide is.
    const QString guide = url.toLocalFile();
    auto *query = new QProcess(this);
    // Runs after this method has returned, so it holds copies of the address and the messenger.
    // Exactly one of the two connections below calls it: a process that failed to start emits no
    // finished signal.
    const auto answered = [this, query, url, guide, reply](bool found) {
        query->deleteLater();
        static const char *const kBrowsers[] = {"x-www-browser", "firefox",   "firefox-esr",   "chromium",
                                                "epiphany",      "konqueror", "google-chrome", "falkon"};
        // No answer from the desktop is not final: a BROWSER variable or one of the listed
        // programs on the search path is enough to try.
        found = found || qEnvironmentVariableIsSet("BROWSER")
            || std::any_of(std::begin(kBrowsers), std::end(kBrowsers), [](const char *name) {
                    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
                });
        if (!found || !LinkOpener::open(url)) {
            IM_Logger::error(QStringLiteral("No web browser to open the guide %1").arg(guide));
            show(reply,
                 QStringLiteral("No web browser was found to show the guide. It is the file %1: open it with a "
                                "web browser."),
                 guide);
        }
    };
    connect(query, &QProcess::finished, this, [query, answered](int exitCode, QProcess::ExitStatus status) {
        // The query can succeed and still print nothing when no default is set, so the output has
        // to be non-empty as well.
        answered(status == QProcess::NormalExit && exitCode == 0
                 && !query->readAllStandardOutput().trimmed().isEmpty());
    });
    connect(query, &QProcess::errorOccurred, this, [answered](QProcess::ProcessError error) {
        // Other errors are left alone here; a crash, for one, is followed by finished, and
        // answering twice would show the message or open the guide twice.
        if (error == QProcess::FailedToStart)
            answered(false);
    });
    // Started only after both signals are connected, so that a failure to start is not missed.
    // Where xdg-mime is not installed, the search for known browsers decides.
    query->start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
}

void UpdateAndHelpLinks::openProductPageURL(const Messenger &reply)
{
    openConfigured(QStringLiteral("ProductPageURL"), reply);
}

void UpdateAndHelpLinks::openSurveyURL(const Messenger &reply)
{
    openConfigured(QStringLiteral("SurveyURL"), reply);
}

void UpdateAndHelpLinks::openNewFeatureRequestURL(const Messenger &reply)
{
    openConfigured(QStringLiteral("NewFeatureRequestURL"), reply);
}

QString UpdateAndHelpLinks::supportUrl() const
{
    // Empty when the address is missing or has no scheme, the same cases in which openSupportURL
    // reports that none is configured.
    return configuredUrl(QStringLiteral("SupportURL")).toString();
}

bool UpdateAndHelpLinks::hasUpdateSource() const
{
    // The same test that startCheck makes before it sends a request; it says nothing about whether
    // scheduled checks are on.
    return !feedUrl().isEmpty();
}
