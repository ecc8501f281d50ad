#include "GaCollectManager.h"

#include "GaCollectSender.h"
#include "PlatformFunctions.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

std::unique_ptr<GaCollectManager> &sharedSlot()
{
    static std::unique_ptr<GaCollectManager> slot;
    return slot;
}

std::mutex &sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

QByteArray encoded(const QString &text)
{
    // Every value is free text (titles, file formats, labels): '&', '=', '+', blanks and non-ASCII
    // letters would otherwise split or corrupt the hit.
    return QUrl::toPercentEncoding(text);
}

QString infoText(const char *key)
{
    return ValueForKeyInInfoPlist(QString::fromLatin1(key)).toString();
}

} // namespace

GaCollectManager::GaCollectManager(Config config, UserDefaults &defaults)
    : m_config(std::move(config))
{
    const QString stored = defaults.stringForKey(kClientIdKey);
    if (!stored.isEmpty()) {
        m_userIdentifier = stored;
        m_isFirstTimeRunApp = false;
    } else {
        m_userIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        defaults.setObject(kClientIdKey, m_userIdentifier);
    }
    m_preParamStr = "v=1&tid=" + encoded(m_config.gaId) + "&cid=" + encoded(m_userIdentifier)
        + "&cd2=" + encoded(m_config.appVersion) + "&cd3=" + encoded(m_config.appPid) + "&t=event";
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
        Config config;
        config.gaId = kPropertyId;
        config.endpoint = endpointFromInfo(ValueForKeyInInfoPlist(kServerInfoKey));
        config.appVersion = infoText("CFBundleVersion");
        const QString pid = infoText("PID");
        config.appPid = pid.isEmpty() ? QStringLiteral("139") : pid;
        slot = std::make_unique<GaCollectManager>(std::move(config), UserDefaults::standard());
        // The sender's thread and network objects go while the application object still exists,
        // not among the static destructors after it.
        if (slot->sendsToNetwork() && QCoreApplication::instance())
            qAddPostRoutine([] {
                std::unique_ptr<GaCollectManager> last;
                std::lock_guard lock(sharedMutex());
                last = std::exchange(sharedSlot(), nullptr);
            });
    }
    return *slot;
}

void GaCollectManager::installSharedForTesting(std::unique_ptr<GaCollectManager> manager)
{
    std::unique_ptr<GaCollectManager> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::exchange(sharedSlot(), std::move(manager));
    }
    if (old)
        old->waitAllEventsSendFinished();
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

void GaCollectManager::sendAnalyticsWithEvents(const QList<QVariantMap> &events)
{
    if (events.isEmpty())
        return;
    QList<QVariantMap> batch;
    {
        std::lock_guard lock(m_pendingMutex);
        m_waitSendEventArray.append(events);
        if (m_waitSendEventArray.size() < kBatchThreshold)
            return;
        batch = std::exchange(m_waitSendEventArray, {});
    }
    sendDataToGoogleAnalytics(batch);
}

bool GaCollectManager::waitAllEventsSendFinished(std::chrono::milliseconds bound)
{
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
    return m_inFlightChanged.wait_until(lock, deadline, [this] { return m_inFlight == 0; });
}

std::function<void(const QString &, const QString &, const QString &, int)> GaCollectManager::sender()
{
    return [](const QString &category, const QString &action, const QString &label, int value) {
        shareNewGaCollectManager().sendCollect(category, action, label, value ? QString::number(value) : QString());
    };
}

QByteArray GaCollectManager::requestStringForDictionary(const QVariantMap &event) const
{
    QByteArray line = m_preParamStr;
    for (auto it = event.cbegin(); it != event.cend(); ++it)
        line += '&' + encoded(it.key()) + '=' + encoded(it.value().toString());
    return line;
}

QByteArray GaCollectManager::requestBody(const QList<QVariantMap> &events) const
{
    QList<QByteArray> lines;
    for (const QVariantMap &event : events) {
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

void GaCollectManager::sendDataToGoogleAnalytics(const QList<QVariantMap> &events)
{
    // Without a configured server the batch is dropped here, as a failed post would drop it.
    if (!m_sendQueue)
        return;
    const QByteArray body = requestBody(events);
    if (body.isEmpty())
        return;
    QUrl url = m_config.endpoint;
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + pathForBatch(events.size()));
    {
        std::lock_guard lock(m_inFlightMutex);
        ++m_inFlight;
    }
    m_sendQueue->post(url, body, [this] { postFinished(); });
}

void GaCollectManager::postFinished()
{
    {
        std::lock_guard lock(m_inFlightMutex);
        --m_inFlight;
    }
    m_inFlightChanged.notify_all();
}
