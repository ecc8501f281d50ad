#include "SingleInstance.h"

#include "AppPaths.h"
#include "NameHold.h"
#include "OwnFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray magic = QByteArrayLiteral("VQSI");
constexpr qsizetype headerSize = 8;
constexpr char acknowledgement = '\x06';
// A client that has not sent its whole message by then is cut off, so that a stalled or hostile
// client cannot hold a connection open.
constexpr int clientTimeoutMs = 5000;

QString userId()
{
    return QString::number(::getuid());
}

QString sanitizedKey(const QString &key)
{
    QString out;
    for (const QChar c : key) {
        const bool safe = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.');
        out += safe ? c : QLatin1Char('_');
    }
    return out.isEmpty() ? QStringLiteral("instance") : out;
}

QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    return QDir::tempPath() + QStringLiteral("/vantiqa-") + userId();
}

QByteArray encode(const QStringList &arguments)
{
    QByteArray payload;
    for (const QString &argument : arguments) {
        payload += argument.toUtf8();
        payload += '\0';
    }
    QByteArray message = magic;
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    message.append(length, 4);
    message += payload;
    return message;
}

std::optional<QStringList> decode(const QByteArray &payload)
{
    if (payload.isEmpty())
        return QStringList();
    if (!payload.endsWith('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(payload);
    if (decoder.hasError())
        return std::nullopt;
    QStringList arguments = text.split(QChar(0));
    arguments.removeLast(); // after the final terminator
    return arguments;
}

void drop(QLocalSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

// The hold that keeps two starts from both finding the socket stale and removing each other's. Another
// start holds it only while it sets up its socket: it is waited for, within a bound. The lock file is
// one of the app's own: whatever else lies at its name (a FIFO would stop the start in its open) is set
// aside, and with no hold to be had at all the start goes on without one.
NameHold holdStartUp(const QString &path)
{
    const QDeadlineTimer deadline(2000);
    for (;;) {
        NameHold::Failure failure = NameHold::Failure::None;
        NameHold hold = NameHold::onFile(path, NameHold::Kind::Exclusive, false, &failure);
        if (hold || failure != NameHold::Failure::HeldByAnother || deadline.hasExpired())
            return hold;
        QThread::msleep(20);
    }
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
    , m_path(socketPath(key))
{
}

SingleInstance::~SingleInstance()
{
    // The socket before the hold, as on the way out.
    stopListening();
}

QString SingleInstance::sessionKey(const QString &base)
{
    return sessionKey(base, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

QString SingleInstance::sessionKey(const QString &base, const QString &x11Display, const QString &waylandDisplay)
{
    // Wayland first: a Wayland session also sets DISPLAY for its X11 clients.
    QString session;
    if (!waylandDisplay.isEmpty())
        session = QStringLiteral("wayland-") + waylandDisplay;
    else if (!x11Display.isEmpty()) {
        // ":0" and ":0.0" are one display: the screen number after the last ':' does not count.
        QString display = x11Display;
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon)
            display.truncate(dot);
        session = QStringLiteral("x11-") + display;
    } else
        session = QStringLiteral("nodisplay");
    // sanitizedKey() turns ':' and '/' into '_' for the socket's file name.
    return base + QLatin1Char('-') + session;
}

QString SingleInstance::socketPath(const QString &key)
{
    return socketFolder() + QLatin1Char('/') + sanitizedKey(key) + QLatin1Char('-') + userId()
        + QStringLiteral(".socket");
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::tryListen()
{
    if (isListening())
        return true;
    QString error;
    if (!AppPaths::ensurePrivateFolder(QFileInfo(m_path).absolutePath(), &error, AppPaths::Links::Refuse)) {
        qWarning("Single instance: %s", qUtf8Printable(error));
        return true;
    }

    const NameHold startUp = holdStartUp(m_path + QStringLiteral(".lock"));
    // While another process holds this, the socket is that one's, whether it answers or not (it may not
    // listen yet, or have stopped on its way out): it is never taken over then. Without a hold to be had
    // at all, whether somebody answers on the socket is all there is to go by.
    if (!m_running) {
        NameHold::Failure failure = NameHold::Failure::None;
        m_running = NameHold::onFile(m_path + QStringLiteral(".running"), NameHold::Kind::Exclusive, false, &failure);
        if (failure == NameHold::Failure::HeldByAnother)
            return false;
    }

    auto server = std::make_unique<QLocalServer>();
    // No socket options: with them Qt binds elsewhere and renames over the path, silently replacing the
    // socket of a live instance. The folder is private, which keeps other users out.
    if (!server->listen(m_path)) {
        if (server->serverError() == QAbstractSocket::AddressInUseError) {
            QLocalSocket probe;
            probe.connectToServer(m_path);
            if (probe.waitForConnected(1000)) {
                probe.abort();
                m_running.release();
                return false; // a live instance answers
            }
        }
        // Nobody answers: the socket was left by an instance that crashed, and goes. Anything else under
        // its name (a FIFO, a link, a file, a folder) is not for this start to delete: it is set aside.
        // A folder too, unlike where the app keeps files: nothing else is ever kept under this name, and
        // left there it would keep every later start from finding this one.
        struct stat st
        {
        };
        if (::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            QLocalServer::removeServer(m_path);
        else
            OwnFile::setAsideEvenAFolder(m_path);
        if (!server->listen(m_path)) {
            // The hold stays: a later start then knows this one runs, and says it cannot reach it
            // instead of opening a second window.
            qWarning("Single instance: cannot listen on %s: %s", qUtf8Printable(m_path),
                     qUtf8Printable(server->errorString()));
            return true;
        }
    }
    m_server = std::move(server);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::stopListening()
{
    // The server takes the connections it made along, unanswered: their starts see the hang-up. Its
    // socket goes before the hold, so that the start that takes the hold next finds the name free.
    m_server.reset();
    m_running.release();
}

void SingleInstance::setReady(std::function<bool()> ready)
{
    m_ready = std::move(ready);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(headerSize + maximumMessageSize);
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { drop(socket); });
        timer->start(clientTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < headerSize)
        return;
    const QByteArray header = socket->peek(headerSize);
    if (!header.startsWith(magic)) {
        drop(socket);
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(header.constData() + magic.size());
    if (length > maximumMessageSize) {
        drop(socket);
        return;
    }
    if (socket->bytesAvailable() < headerSize + qint64(length))
        return;
    socket->skip(headerSize);
    const std::optional<QStringList> arguments = decode(socket->read(length));
    // Arguments this instance cannot act on are not confirmed: the start that sent them tries again, or
    // takes its place once this one has gone.
    if (!arguments || (m_ready && !m_ready())) {
        drop(socket);
        return;
    }
    // Receivers may do anything, even destroy this object and with it the socket.
    const QPointer<QLocalSocket> guard(socket);
    Q_EMIT argumentsReceived(*arguments);
    if (!guard)
        return;
    socket->write(&acknowledgement, 1);
    socket->disconnectFromServer();
}

bool SingleInstance::forwardArguments(const QStringList &arguments, int timeoutMs)
{
    return forward(arguments, timeoutMs) == Forwarded::Taken;
}

SingleInstance::Forwarded SingleInstance::forward(const QStringList &arguments, int timeoutMs)
{
    const QByteArray message = encode(arguments);
    if (message.size() > headerSize + qsizetype(maximumMessageSize))
        return Forwarded::NoAnswer;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Forwarded::HungUp; // nobody listens (yet, or any more)
    const auto failed = [&socket] {
        return socket.state() == QLocalSocket::ConnectedState ? Forwarded::NoAnswer : Forwarded::HungUp;
    };
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return failed();
    }
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return failed();
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == acknowledgement ? Forwarded::Taken : Forwarded::NoAnswer;
}

SingleInstance::Start SingleInstance::handOverOrListen(const QStringList &arguments, int boundMs, QString *why)
{
    const QDeadlineTimer deadline(boundMs);
    for (;;) {
        switch (forward(arguments, 5000)) {
        case Forwarded::Taken:
            return Start::HandedOver;
        case Forwarded::NoAnswer:
            if (why)
                *why = QStringLiteral("Vantiqa is already running but does not answer.");
            return Start::Unreachable;
        case Forwarded::HungUp:
            break;
        }
        if (deadline.hasExpired())
            break;
        QThread::msleep(100);
        if (tryListen())
            return Start::First;
    }
    if (why) {
        struct stat st
        {
        };
        const bool socketThere = ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
        *why = socketThere ? QStringLiteral("Vantiqa is already running but does not take what is handed to it.")
                           : QStringLiteral("Vantiqa is already running but cannot be reached: %1 is not its socket.")
                                 .arg(m_path);
    }
    return Start::Unreachable;
}
