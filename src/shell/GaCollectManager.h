#pragma once

#include "KPXGaCollectManager.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class GaCollectSender;
class UserDefaults;

// The usage-analytics client. Features report what the user does as events of four texts
// (category, action, label, value); each becomes a Measurement Protocol (version 1) "event" hit. The
// hits wait in a pending list and leave ten at a time (one hit to "/collect", several to "/batch"),
// posted from a worker thread with at most five posts in flight. At quit the shell flushes what is
// left and waits for it, within a bound.
//
// Nothing leaves the machine unless the application's information names an analytics server
// ("AnalyticsServerURL", an http or https address). Without one, events are still accepted and the
// pending list behaves the same, but no network object is even created.
//
// Every hit carries a client id: a random UUID kept in the user defaults ("UserClientIdentifier"),
// so hits of one installation can be told apart without saying anything about the machine or user.
//
// All members may be called from any thread.
class GaCollectManager
{
public:
    struct Config
    {
        QString gaId;
        QUrl endpoint; // scheme, host and port (and an optional path prefix); empty: send nothing
        QString appVersion;
        QString appPid;
        std::chrono::milliseconds requestTimeout = std::chrono::seconds(30);
    };

    GaCollectManager(Config config, UserDefaults &defaults);
    ~GaCollectManager();
    GaCollectManager(const GaCollectManager &) = delete;
    GaCollectManager &operator=(const GaCollectManager &) = delete;

    // The instance every feature reports to, created on first use from the application's
    // information and the standard user defaults.
    static GaCollectManager &shareNewGaCollectManager();
    // The instance of the older property, which only the event catalogue (KPXGaCollectManager)
    // reports to. It shares the client id, and counts as a first run exactly when the other does.
    static GaCollectManager &shareGaCollectManager();
    // Replaces that instance (the old one is flushed within its bound and destroyed).
    static void installSharedForTesting(std::unique_ptr<GaCollectManager> manager);
    static void installOlderSharedForTesting(std::unique_ptr<GaCollectManager> manager);

    static inline const QString kPropertyId = QStringLiteral("UA-418207396-3");
    static inline const QString kOlderPropertyId = QStringLiteral("UA-30517284-2");
    static inline const QString kClientIdKey = QStringLiteral("UserClientIdentifier");
    static inline const QString kServerInfoKey = QStringLiteral("AnalyticsServerURL");
    static constexpr int kBatchThreshold = 10;
    static constexpr int kMaxConcurrentPosts = 5;
    static constexpr std::chrono::milliseconds kQuitFlushBound = std::chrono::seconds(3);

    // The analytics server named by a value of the application's information: an http or https
    // address with a host; empty for anything else.
    static QUrl endpointFromInfo(const QVariant &value);

    // The event of one report: "ec" and "ea" when non-empty; when either is there, "el" (the label or
    // "nil") and "ev" (the value or "1"); an empty map when neither is.
    static QVariantMap getDicWith(const QString &category, const QString &action, const QString &label = {},
                                  const QString &value = {});

    // Queues one event. Only appends under a lock; every tenth event hands a batch to the sender.
    void sendCollect(const QString &category, const QString &action, const QString &label = {},
                     const QString &value = {});
    void sendAnalyticsWithEvent(const QVariantMap &event);
    void sendAnalyticsWithEvents(const QList<QVariantMap> &events);
    // Posts events at once, past the pending list (the start of the application, errors).
    void postAtOnce(const QList<QVariantMap> &events);

    // The flush at quit: hands over what is pending and waits until every post has ended or the
    // bound has passed, without running an event loop. True when nothing is left in flight.
    bool waitAllEventsSendFinished(std::chrono::milliseconds bound = kQuitFlushBound);

    // The reports as the feature libraries take them (category, action, label, value), value 0
    // meaning none.
    static std::function<void(const QString &, const QString &, const QString &, int)> sender();

    // The machine's facts: the primary screen's size ("1920*1080", "0*0" without a screen), the
    // interface language by the application's table of names ("en_us" for any other), the system's
    // first preferred language ("ERROR" without one), the machine's model ("Just an Apple Computer"
    // when it cannot be read), the system's version ("ERROR" when unknown) and the time zone's name.
    static QString getSystemPix();
    static QString getCurrentLanguageName();
    static QString getCurLanguageForMacOS();
    static QString getCurMacType();
    static QString getCurMacSystemVersion();
    static QString getCountryFromTimeZone();
    // The facts as "PC" events, on the first run only (of the older instance), else nothing.
    static QList<KPXGaCollectManager::Event> getSystemParam();

    // One hit line: the fixed front part, then "&key=value" for each entry, percent-encoded.
    QByteArray requestStringForDictionary(const QVariantMap &event) const;
    // The body of a post: the lines of the non-empty events, separated by "\r\n".
    QByteArray requestBody(const QList<QVariantMap> &events) const;
    // "/collect" for exactly one event (empty ones count), "/batch" otherwise.
    static QString pathForBatch(qsizetype eventCount);

    QString gaId() const { return m_config.gaId; }
    QString appVersion() const { return m_config.appVersion; }
    QString appPid() const { return m_config.appPid; }
    QString userIdentifier() const { return m_userIdentifier; }
    bool isFirstTimeRunApp() const { return m_isFirstTimeRunApp; }
    bool sendsToNetwork() const { return !m_config.endpoint.isEmpty(); }
    qsizetype pendingCount() const;
    // The events waiting for the next batch, in order.
    QList<QVariantMap> pendingEvents() const;

private:
    void sendDataToGoogleAnalytics(const QList<QVariantMap> &events);
    void postFinished();

    Config m_config;
    QString m_userIdentifier;
    bool m_isFirstTimeRunApp = true;
    QByteArray m_preParamStr;

    mutable std::mutex m_pendingMutex; // guards m_waitSendEventArray
    QList<QVariantMap> m_waitSendEventArray;

    std::mutex m_inFlightMutex; // guards m_inFlight
    std::condition_variable m_inFlightChanged;
    int m_inFlight = 0;

    std::unique_ptr<GaCollectSender> m_sendQueue; // only with an endpoint
};
