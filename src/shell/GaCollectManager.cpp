/*
 * Collects usage events and posts them in batches to a Google Analytics server. Events are
 * appended to m_waitSendEventArray; when the list is long enough, or at the quit flush, it is
 * taken whole, encoded into a body and given to the sender. The sender's thread answers each post
 * through postFinished, which lowers m_inFlight, the count the flush waits on. Two shared
 * instances, one per property, sit in slots behind one mutex, and the older one takes its
 * first-run flag from the newer.
 */
#include "GaCollectManager.h"

#include "AppVersion.h"
#include "GaCollectSender.h"
#include "Localizer.h"
#include "PlatformFunctions.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSysInfo>
#include <QTimeZone>
#include <QUuid>

namespace {

std::unique_ptr<GaCollectManager> &sharedSlot()
{
    static std::unique_ptr<GaCollectManager> slot;
    return slot;
}

std::unique_ptr<GaCollectManager> &olderSlot()
{
    static std::unique_ptr<GaCollectManager> slot;
    return slot;
}

std::mutex &sharedMutex()
{
    // One mutex guards both slots. It is not recursive, so code holding it must not call either
    // share function.
    static std::mutex mutex;
    return mutex;
}

QByteArray encoded(const QString &text)
{
    // Every value is free text (titles, file formats, labels): '&', '=', '+', blanks and non-ASCII
    // letters would otherwise split or corrupt the hit.
    return QUrl::toPercentEncoding(text);
}

void replaceShared(std::unique_ptr<GaCollectManager> &slot, std::unique_ptr<GaCollectManager> manager)
{
    // Declared outside the locked block so that the flush, which may wait for seconds, and the
    // destruction after it run without the mutex; other threads can use the new instance
    // meanwhile.
    std::unique_ptr<GaCollectManager> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::exchange(slot, std::move(manager));
    }
    if (old)
        old->waitAllEventsSendFinished();
}

GaCollectManager::Config sharedConfig(const QString &propertyId)
{
    GaCollectManager::Config config;
    config.gaId = propertyId;
    config.endpoint = GaCollectManager::endpointFromInfo(ValueForKeyInInfoPlist(GaCollectManager::kServerInfoKey));
    config.appVersion = appVersion();
    const QString pid = ValueForKeyInInfoPlist(QStringLiteral("PID")).toString();
    // A missing or empty PID entry falls back to this value, so the cd3 field of a hit is not left
    // blank.
    config.appPid = pid.isEmpty() ? QStringLiteral("139") : pid;
    return config;
}

// Called at quit: the sender's thread and network objects go while the application object still
// exists, not among the static destructors after it.
template<std::unique_ptr<GaCollectManager> &(*Slot)()> void dropShared()
{
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
    // released first and the manager, whose destructor joins the sender's thread, goes after that.
    // The slot is a template argument because qAddPostRoutine takes a plain function without
    // parameters.
    std::unique_ptr<GaCollectManager> last;
    std::lock_guard lock(sharedMutex());
    last = std::exchange(Slot(), nullptr);
}

} // namespace

GaCollectManager::GaCollectManager(Config config, UserDefaults &defaults)
    : m_config(std::move(config))
{
    // The stored id doubles as the first-run mark: finding one clears the flag, while creating one
    // leaves it at its default of true. Storing the new id at once makes the next construction
    // over the same defaults a later run.
    const QString stored = defaults.stringForKey(kClientIdKey);
    if (!stored.isEmpty()) {
        m_userIdentifier = stored;
        m_isFirstTimeRunApp = false;
    } else {
        m_userIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        defaults.setObject(kClientIdKey, m_userIdentifier);
    }
    // Built once, since none of its parts change after construction. It has to come after the id
    // is settled above, because the id is copied into it.
    m_preParamStr = "v=1&tid=" + encoded(m_config.gaId) + "&cid=" + encoded(m_userIdentifier)
        + "&cd2=" + encoded(m_config.appVersion) + "&cd3=" + encoded(m_config.appPid) + "&t=event";
    // A null m_sendQueue is how the rest of the class knows that nothing is to be sent.
    if (sendsToNetwork())
        m_sendQueue = std::make_unique<GaCollectSender>(kMaxConcurrentPosts, m_config.requestTimeout);
}

GaCollectManager::~GaCollectManager()
{
    // Aborts what is still in flight; each abort ends its post, so the count reaches zero.
    m_sendQueue.reset();
}

GaCollectManager &GaCollectManager::shareNewGaCollectManager()
{
    std::lock_guard lock(sharedMutex());
    auto &slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<GaCollectManager>(sharedConfig(kPropertyId), UserDefaults::standard());
        // Only an instance with a sender has a thread and network objects to take down early, and
        // post routines run only when an application object is destroyed.
        if (slot->sendsToNetwork() && QCoreApplication::instance())
            qAddPostRoutine(dropShared<sharedSlot>);
    }
    return *slot;
}

GaCollectManager &GaCollectManager::shareGaCollectManager()
{
    // The newer instance decides whether this is the first run: whichever is made second would
    // otherwise find the client id the first one just stored.
    const bool firstRun = shareNewGaCollectManager().isFirstTimeRunApp();
    // Taken only after the call above has returned, because shareNewGaCollectManager locks the
    // same mutex and would deadlock inside this one.
    std::lock_guard lock(sharedMutex());
    auto &slot = olderSlot();
    if (!slot) {
        slot = std::make_unique<GaCollectManager>(sharedConfig(kOlderPropertyId), UserDefaults::standard());
        slot->m_isFirstTimeRunApp = firstRun;
        if (slot->sendsToNetwork() && QCoreApplication::instance())
            qAddPostRoutine(dropShared<olderSlot>);
    }
    return *slot;
}

void GaCollectManager::installSharedForTesting(std::unique_ptr<GaCollectManager> manager)
{
    replaceShared(sharedSlot(), std::move(manager));
}

void GaCollectManager::installOlderSharedForTesting(std::unique_ptr<GaCollectManager> manager)
{
    replaceShared(olderSlot(), std::move(manager));
}

QUrl GaCollectManager::endpointFromInfo(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const bool usable = url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) && !url.hasQuery()
        && !url.hasFragment() && url.userInfo().isEmpty();
    return usable ? url : QUrl();
}

QVariantMap GaCollectManager::getDicWith(const QString &category, const QString &action, const QString &label,
                                         const QString &value)
{
    QVariantMap event;
    if (!category.isEmpty())
        event.insert(QStringLiteral("ec"), category);
    if (!action.isEmpty())
        event.insert(QStringLiteral("ea"), action);
    // The defaults are filled in only for an event with a category or action, so a report with
    // neither stays an empty map, which requestBody later skips. Category "PC" with action
    // "SysCountry" and nothing else gives el "nil" and ev "1".
    if (!event.isEmpty()) {
        event.insert(QStringLiteral("el"), label.isEmpty() ? QStringLiteral("nil") : label);
        event.insert(QStringLiteral("ev"), value.isEmpty() ? QStringLiteral("1") : value);
    }
    return event;
}

void GaCollectManager::sendCollect(const QString &category, const QString &action, const QString &label,
                                   const QString &value)
{
    sendAnalyticsWithEvents({getDicWith(category, action, label, value)});
}

void GaCollectManager::sendAnalyticsWithEvent(const QVariantMap &event)
{
    sendAnalyticsWithEvents({event});
}

void GaCollectManager::postAtOnce(const QList<QVariantMap> &events)
{
    // The pending list is neither read nor flushed, so these events can overtake older ones still
    // waiting there.
    if (!events.isEmpty())
        sendDataToGoogleAnalytics(events);
}

void GaCollectManager::sendAnalyticsWithEvents(const QList<QVariantMap> &events)
{
    if (events.isEmpty())
        return;
    QList<QVariantMap> batch;
    {
        std::lock_guard lock(m_pendingMutex);
        // The size is tested after the whole append, so a batch can exceed the threshold: 8
        // waiting plus 5 new ones leave as one post of 13.
        m_waitSendEventArray.append(events);
        if (m_waitSendEventArray.size() < kBatchThreshold)
            return;
        // Taking the list under the same lock as the append means no event can land in two
        // batches. Encoding and posting then happen outside the lock, so other reporting threads
        // are not held up.
        batch = std::exchange(m_waitSendEventArray, {});
    }
    sendDataToGoogleAnalytics(batch);
}

bool GaCollectManager::waitAllEventsSendFinished(std::chrono::milliseconds bound)
{
    // Fixed before the batch is encoded and handed over, so that work counts against the bound
    // too.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    QList<QVariantMap> batch;
    {
        std::lock_guard lock(m_pendingMutex);
        if (m_waitSendEventArray.isEmpty())
            return true;
        batch = std::exchange(m_waitSendEventArray, {});
    }
    sendDataToGoogleAnalytics(batch);
    // Waits on the count of posts in flight, not on an event loop: the posts run on the sender's
    // thread, and a stalled server costs at most the bound.
    std::unique_lock lock(m_inFlightMutex);
    // The predicate is checked before sleeping and after each wake, so spurious wakes do no harm
    // and a count already at zero returns at once, as it does when the batch was dropped for lack
    // of a server. False means the deadline passed with posts still running.
    return m_inFlightChanged.wait_until(lock, deadline, [this] { return m_inFlight == 0; });
}

std::function<void(const QString &, const QString &, const QString &, int)> GaCollectManager::sender()
{
    // The instance is looked up at each report, not captured, so the function stays usable after
    // the shared one is replaced. A value of 5 is sent as "5"; 0 becomes an empty text, which
    // getDicWith turns into "1".
    return [](const QString &category, const QString &action, const QString &label, int value) {
        shareNewGaCollectManager().sendCollect(category, action, label, value ? QString::number(value) : QString());
    };
}

QString GaCollectManager::getSystemPix()
{
    // The cast fails for a missing or console-only application object, where there is no screen to
    // ask for; the size is then 0*0.
    const QScreen *screen
        = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    const QSize size = screen ? screen->size() : QSize(0, 0);
    return QStringLiteral("%1*%2").arg(size.width()).arg(size.height());
}

QString GaCollectManager::getCurrentLanguageName()
{
    static const std::pair<const char *, const char *> names[]
        = {{"en", "en_us"}, {"it", "it"},    {"fr", "fr"}, {"de", "de"}, {"es", "es"}, {"es_419", "es"},
           {"zh_HK", "hk"}, {"zh_TW", "hk"}, {"ja", "jp"}, {"pt", "pt"}, {"ar", "ar"}};
    QString language = Localizer::language();
    // The table is written with underscores, so "zh-TW" becomes "zh_TW" and yields "hk". The match
    // is exact with no fallback to the base language: "fr_CA" does not find "fr" and ends as
    // "en_us".
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    for (const auto &[code, name] : names) {
        if (language == QLatin1String(code))
            return QString::fromLatin1(name);
    }
    return QStringLiteral("en_us");
}

QString GaCollectManager::getCurLanguageForMacOS()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("ERROR") : languages.first();
}

QString GaCollectManager::getCurMacType()
{
    // The model's name only (as the firmware names it), never its serial number.
    QFile file(QStringLiteral("/sys/class/dmi/id/product_name"));
    // The read is capped at 256 bytes, and trimming removes the line end the kernel adds. An
    // unreadable or blank file both leave the model empty.
    const QString model = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(256)).trimmed() : QString();
    return model.isEmpty() ? QStringLiteral("Just an Apple Computer") : model;
}

QString GaCollectManager::getCurMacSystemVersion()
{
    const QString version = QSysInfo::productVersion();
    return version.isEmpty() || version == QLatin1String("unknown") ? QStringLiteral("ERROR") : version;
}

QString GaCollectManager::getCountryFromTimeZone()
{
    // This is the zone's IANA id, such as "Europe/Paris", and not a country code.
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QList<KPXGaCollectManager::Event> GaCollectManager::getSystemParam()
{
    // Creates the shared instances if they do not exist yet. The flag is not cleared here, so
    // repeated calls during a first run return the same facts again.
    if (!shareGaCollectManager().isFirstTimeRunApp())
        return {};
    const QString category = QStringLiteral("PC");
    return {
        {category, QStringLiteral("SysScreenSize"), getSystemPix(), {}},
        {category, QStringLiteral("SysCountry"), getCountryFromTimeZone(), {}},
        {category, QStringLiteral("SysOS"), QStringLiteral("%1-%2").arg(getCurMacType(), getCurMacSystemVersion()), {}},
        {category, QStringLiteral("SysLanguage"), getCurrentLanguageName(), {}}};
}

QByteArray GaCollectManager::requestStringForDictionary(const QVariantMap &event) const
{
    QByteArray line = m_preParamStr;
    // QVariantMap iterates in key order, so the fields of a hit come out as ea, ec, el, ev
    // whatever order they were inserted in.
    for (auto it = event.cbegin(); it != event.cend(); ++it)
        line += '&' + encoded(it.key()) + '=' + encoded(it.value().toString());
    return line;
}

QByteArray GaCollectManager::requestBody(const QList<QVariantMap> &events) const
{
    QList<QByteArray> lines;
    for (const QVariantMap &event : events) {
        // An empty event would otherwise go out as a hit holding only the fixed front part. If
        // every event is empty the body is empty too, and nothing is posted.
        if (!event.isEmpty())
            lines.append(requestStringForDictionary(event));
    }
    return lines.join("\r\n");
}

QString GaCollectManager::pathForBatch(qsizetype eventCount)
{
    return eventCount == 1 ? QStringLiteral("/collect") : QStringLiteral("/batch");
}

qsizetype GaCollectManager::pendingCount() const
{
    std::lock_guard lock(m_pendingMutex);
    return m_waitSendEventArray.size();
}

QList<QVariantMap> GaCollectManager::pendingEvents() const
{
    std::lock_guard lock(m_pendingMutex);
    return m_waitSendEventArray;
}

void GaCollectManager::sendDataToGoogleAnalytics(const QList<QVariantMap> &events)
{
    // Without a configured server the batch is dropped here, as a failed post would drop it.
    if (!m_sendQueue)
        return;
    const QByteArray body = requestBody(events);
    if (body.isEmpty())
        return;
    QUrl url = m_config.endpoint;
    // Trailing slashes are cut because pathForBatch starts with one: "/ga/" becomes "/ga" and then
    // "/ga/collect", and a lone "/" becomes "/collect".
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + pathForBatch(events.size()));
    {
        // Counted before the post is handed over, since its callback may run on the sender's
        // thread before post() returns; counting afterwards could let the number drop below zero.
        std::lock_guard lock(m_inFlightMutex);
        ++m_inFlight;
    }
    // Capturing this is sound because the destructor resets m_sendQueue first, which ends the
    // remaining posts while the mutex and counter still exist.
    m_sendQueue->post(url, body, [this] { postFinished(); });
}

void GaCollectManager::postFinished()
{
    {
        // Runs on the sender's thread. Changing the count under the mutex keeps a waiter from
        // missing the wake between testing the count and going to sleep.
        std::lock_guard lock(m_inFlightMutex);
        --m_inFlight;
    }
    m_inFlightChanged.notify_all();
}
