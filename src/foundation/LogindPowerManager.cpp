#include "LogindPowerManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindInterface = QStringLiteral("org.freedesktop.login1.Manager");

using ReplyHandler = std::function<void(const QDBusMessage &reply)>;

QString failureText(const QDBusMessage &reply)
{
    if (!reply.errorMessage().isEmpty())
        return reply.errorMessage();
    if (!reply.errorName().isEmpty())
        return reply.errorName();
    return QStringLiteral("logind did not answer.");
}

// Calls a method of logind's manager. The handler gets the reply, or an error message when the bus is
// missing, logind is absent or the call timed out; always from the event loop, never inside this call
// nor inside the watcher's own signal (so the handler may destroy whatever owns the call). The handler
// is dropped when owner is destroyed first.
void callLogind(const QDBusConnection &bus, const QString &method, const QVariantList &arguments, QObject *owner,
                ReplyHandler handler)
{
    QObject *context = owner ? owner : QCoreApplication::instance();
    if (!bus.isConnected()) {
        const QString why = bus.lastError().message().isEmpty()
            ? QStringLiteral("There is no system bus to reach logind.")
            : QStringLiteral("There is no system bus to reach logind: %1").arg(bus.lastError().message());
        const QDBusMessage failure = QDBusMessage::createError(QDBusError::Disconnected, why);
        QTimer::singleShot(0, context, [handler, failure] { handler(failure); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(logindService, logindPath, logindInterface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, LogindPowerManager::timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [handler](QDBusPendingCallWatcher *self) {
        self->deleteLater();
        const QDBusMessage reply = self->reply();
        QMetaObject::invokeMethod(
            self->parent(), [handler, reply] { handler(reply); }, Qt::QueuedConnection);
    });
}

ReplyHandler completionHandler(PowerManager::Completion done)
{
    return [done](const QDBusMessage &reply) {
        if (!done)
            return;
        if (reply.type() == QDBusMessage::ReplyMessage)
            done(true, QString());
        else
            done(false, failureText(reply));
    };
}

// logind answers "yes", "no", "challenge" (the user would have to authorise it) or "na". The actions
// are requested without interaction, so only "yes" means they would happen.
ReplyHandler capabilityHandler(PowerManager::Capability answer)
{
    return [answer](const QDBusMessage &reply) {
        if (answer)
            answer(reply.type() == QDBusMessage::ReplyMessage
                   && reply.arguments().value(0).toString() == QLatin1String("yes"));
    };
}

class LogindSleepInhibitor : public SleepInhibitor
{
public:
    LogindSleepInhibitor(const QDBusConnection &bus, const QString &why, PowerManager::Completion done)
    {
        const QVariantList arguments {QStringLiteral("sleep:idle"), QStringLiteral("Vantiqa"), why,
                                      QStringLiteral("block")};
        callLogind(bus, QStringLiteral("Inhibit"), arguments, m_guard.get(), [this, done](const QDBusMessage &reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                if (done)
                    done(false, failureText(reply));
                return;
            }
            const auto fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
            if (!fd.isValid()) {
                if (done)
                    done(false, QStringLiteral("logind granted no inhibitor."));
                return;
            }
            m_fd = fd;
            if (done)
                done(true, QString());
        });
    }

    bool isHeld() const override { return m_fd.isValid(); }

private:
    // logind keeps the inhibition until the last copy of this descriptor is closed.
    QDBusUnixFileDescriptor m_fd;
    // Owns the pending call; declared last so that it goes first and a late reply finds nobody.
    std::unique_ptr<QObject> m_guard = std::make_unique<QObject>();
};

} // namespace

LogindPowerManager::LogindPowerManager(const QString &connectionName)
    : m_connectionName(connectionName)
{
}

// The connection is looked up at each call rather than kept, so that a manager outliving the
// application object at exit holds no D-Bus state.
static QDBusConnection busNamed(const QString &name)
{
    return name.isEmpty() ? QDBusConnection::systemBus() : QDBusConnection(name);
}

std::unique_ptr<SleepInhibitor> LogindPowerManager::inhibitSleep(const QString &why, Completion done)
{
    return std::make_unique<LogindSleepInhibitor>(busNamed(m_connectionName), why, std::move(done));
}

void LogindPowerManager::powerOff(QObject *context, Completion done)
{
    callLogind(busNamed(m_connectionName), QStringLiteral("PowerOff"), {false}, context,
               completionHandler(std::move(done)));
}

void LogindPowerManager::suspend(QObject *context, Completion done)
{
    callLogind(busNamed(m_connectionName), QStringLiteral("Suspend"), {false}, context,
               completionHandler(std::move(done)));
}

void LogindPowerManager::canPowerOff(QObject *context, Capability answer)
{
    callLogind(busNamed(m_connectionName), QStringLiteral("CanPowerOff"), {}, context,
               capabilityHandler(std::move(answer)));
}

void LogindPowerManager::canSuspend(QObject *context, Capability answer)
{
    callLogind(busNamed(m_connectionName), QStringLiteral("CanSuspend"), {}, context,
               capabilityHandler(std::move(answer)));
}
