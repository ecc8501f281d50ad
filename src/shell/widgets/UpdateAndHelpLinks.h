#pragma once

#include "ObserverToken.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The update schedule and the help and support pages of the menus. The preference
// "GeneralCheckForUpdata" (1 never, 2 daily, 3 weekly, 4 monthly) becomes the automatic-check switch
// and interval and is applied again whenever it changes. Checks read a small JSON document
// ({"version": "1.2.0", "url": "https://..."}) from the feed address of the application's
// configuration ("UpdateFeedURL"); without one nothing is ever fetched. The pages open through
// LinkOpener from the configuration's addresses; a page without an address says so. An address
// without a scheme names a page shipped among the resources (the user guide: "guide/index.html")
// and opens as that file.
class UpdateAndHelpLinks : public QObject
{
    Q_OBJECT
public:
    // Reads one key of the application's configuration (the information dictionary by default).
    using Configuration = std::function<QVariant(const QString &key)>;
    // Shows a plain, already localized message to the user.
    using Messenger = std::function<void(const QString &text)>;

    static constexpr qint64 kDaySeconds = 86400;
    static constexpr qint64 kWeekSeconds = 604800;
    static constexpr qint64 kMonthSeconds = 2592000;
    static inline const QString kCheckForUpdatesKey = QStringLiteral("GeneralCheckForUpdata");
    static inline const QString kFirstOpenDayKey = QStringLiteral("FirstOpenDay");
    // When the last check (automatic or asked for) was started, so that a schedule survives restarts.
    static inline const QString kLastCheckTimeKey = QStringLiteral("UpdateLastCheckTime");

    explicit UpdateAndHelpLinks(Configuration configuration = {}, QObject *parent = nullptr);
    ~UpdateAndHelpLinks() override;

    // The one service of the process, created on first use on the main thread.
    static UpdateAndHelpLinks &share();
    // Replaces the shared service (an empty pointer: a fresh default one on next use).
    static void installShareForTesting(std::unique_ptr<UpdateAndHelpLinks> service);

    void initCheckUpdateFirstTime();
    void initCheckUpdate();
    // True when the configuration has no "DisableUpdate" or has it true: no automatic checks.
    bool disableCheckUpdateModule() const;
    bool automaticallyChecksForUpdates() const { return m_automaticChecks; }
    qint64 updateCheckInterval() const { return m_interval; }
    QUrl feedUrl() const;
    // Whether an update feed is configured; without one there is no schedule to offer.
    bool hasUpdateSource() const;

    // A check the user asked for: saves the update reservation, then reports its outcome, whatever
    // it is, through reply (or the default messenger).
    void openCheckUpdates(const Messenger &reply = {});
    void checkForUpdates(const Messenger &reply = {}) { openCheckUpdates(reply); }
    // Nothing outside this program keeps an update reservation on this system: logged only.
    void autoSaveUpdateReserveHelp();
    void updaterWillRelaunchApplication() { autoSaveUpdateReserveHelp(); }

    // Each opens its page; without a configured address reply says so.
    void openSupportURL(const Messenger &reply = {});
    void openCustomerServiceURL(const Messenger &reply = {});
    void openHomePageURL(const Messenger &reply = {});
    void openHelpOnlineURL(const Messenger &reply = {});
    void openProductPageURL(const Messenger &reply = {});
    void openSurveyURL(const Messenger &reply = {});
    void openNewFeatureRequestURL(const Messenger &reply = {});
    // The support page's address (the guide's troubleshooting section), as opened; empty when none.
    QString supportUrl() const;

    void startHelper() { }
    void stopHelper() { }

    QObject *delegate() const { return m_delegate; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }
    // What automatic checks and replies without their own messenger show (a message box by default).
    void setMessenger(Messenger messenger) { m_messenger = std::move(messenger); }

Q_SIGNALS:
    // A check ended (found: a newer version was announced).
    void checkFinished(bool succeeded, bool found);

private:
    QString configString(const QString &key) const;
    QUrl configuredUrl(const QString &key) const;
    void openConfigured(const QString &key, const Messenger &reply);
    void show(const Messenger &reply, const QString &englishText, const QString &arg = {}) const;
    void setAutomaticChecks(bool on);
    void reschedule();
    qint64 secondsUntilNextCheck() const;
    void startCheck(const Messenger &reply, bool userInitiated);
    void finishCheck(QNetworkReply *reply, const Messenger &messenger, bool userInitiated);

    Configuration m_configuration;
    QPointer<QObject> m_delegate;
    Messenger m_messenger;
    bool m_automaticChecks = false;
    qint64 m_interval = kDaySeconds;
    QTimer m_timer;
    QNetworkAccessManager *m_network = nullptr; // child
    ObserverToken m_preferenceObserver;
};
