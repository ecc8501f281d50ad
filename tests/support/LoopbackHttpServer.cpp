/*
 * Answers HTTP requests on a loopback port from a table of prepared routes and logs what was
 * asked. The constructor starts a thread on which the listening socket and its connections live;
 * other threads share only the routes and the log, under one mutex, and the port, which is known
 * before the constructor returns. A request is collected until complete, logged under its path and
 * answered from a copy of its route. Answers close the connection, except a stalled one, which
 * stays open until the client leaves or the server stops.
 */
#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <optional>

namespace {

// The kind decides which fields count: status, for one, is read only for Fail and Redirect.
struct Route {
    enum class Kind { File, Data, Fail, Stall, Redirect } kind = Kind::Data;
    QByteArray location;
    QString filePath;
    QByteArray body;
    QByteArray contentType;
    int status = 200;
    qint64 stallAfter = 0;
};

struct RequestLog {
    int count = 0;
    QHash<QByteArray, QByteArray> lastHeaders;
    QList<QByteArray> bodies;
};

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Parses "bytes=a-b", "bytes=a-" and "bytes=-n" against a body of the given size.
std::optional<std::pair<qint64, qint64>> parseRange(const QByteArray &header, qint64 size)
{
    if (!header.startsWith("bytes="))
        return std::nullopt;
    // Of several ranges only the first is served.
    const QByteArray spec = header.mid(6).split(',').first().trimmed();
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    bool okA = true, okB = true;
    const QByteArray a = spec.left(dash), b = spec.mid(dash + 1);
    qint64 first, last;
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&okB);
        // For a body of 2000 bytes, "bytes=-500" gives 1500 to 1999. A suffix longer than the body
        // starts at 0.
        first = qMax<qint64>(0, size - n);
        last = size - 1;
    } else {
        first = a.toLongLong(&okA);
        last = b.isEmpty() ? size - 1 : qMin(size - 1, b.toLongLong(&okB));
    }
    // The pair of -1 asks for a 416, while nullopt above means that the header is ignored and the
    // whole body is sent. An empty body ends up here for a well-formed range, as its last index is
    // -1.
    if (!okA || !okB || first > last || first >= size)
        return std::pair<qint64, qint64>{-1, -1};
    return std::pair<qint64, qint64>{first, last};
}

} // namespace

class LoopbackHttpServer::Impl : public QObject
{
public:
    QThread thread;
    QTcpServer *server = nullptr; // owned by this object, lives on the thread
    quint16 port = 0;
    mutable QMutex mutex;
    QHash<QString, Route> routes;
    QHash<QString, RequestLog> log;
    // Used on the server thread only, so the mutex does not cover it.
    QHash<QTcpSocket *, QByteArray> pending;

    void start()
    {
        QSemaphore ready;
        // After the move, the call below is queued to the new thread. The semaphore holds the
        // caller until the port is set, which also keeps the captured local alive.
        moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(this, [this, &ready] {
            server = new QTcpServer(this);
            // Port 0 lets the system pick a free one, so servers running side by side do not
            // collide.
            server->listen(QHostAddress::LocalHost, 0);
            port = server->serverPort();
            connect(server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
            ready.release();
        });
        ready.acquire();
    }

    void stop()
    {
        // The call blocks until the lambda has run on the server thread; made from that thread
        // itself it would deadlock.
        QMetaObject::invokeMethod(this, [this] {
            const auto sockets = findChildren<QTcpSocket *>();
            for (auto *s : sockets)
                s->abort();
            delete server; // closes the listening socket on its own thread
            server = nullptr;
            // An object can be moved only from the thread it lives on, so this has to happen here,
            // before the thread ends.
            moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
            thread.quit();
        }, Qt::BlockingQueuedConnection);
        thread.wait();
    }

    void acceptAll()
    {
        while (auto *socket = server->nextPendingConnection()) {
            // Otherwise the socket would be a child of the server; stop() looks for the sockets
            // among this object's children.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                pending.remove(socket);
                // The socket is still emitting its signal, so it cannot be deleted directly.
                socket->deleteLater();
            });
        }
    }

    void readFrom(QTcpSocket *socket)
    {
        QByteArray &buf = pending[socket];
        // A request can arrive in pieces, so the bytes add up over several calls until the blank
        // line is in.
        buf += socket->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray method = requestLine.value(0);
        QString path = QString::fromUtf8(requestLine.value(1));
        const int query = path.indexOf(QLatin1Char('?'));
        // "/a?x=1" is matched and logged as "/a".
        if (query >= 0)
            path.truncate(query);
        QHash<QByteArray, QByteArray> headers;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // Names are kept in lower case, so lookups must use it too. Of a repeated header the
            // last value stays.
            if (colon > 0)
                headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A request with a body (a POST) is answered once the whole body is in.
        const qint64 bodyLength = headers.value("content-length").toLongLong();
        // The 4 skips the blank line after the headers. Without a content-length the length is 0
        // and the request is complete at once.
        if (buf.size() - (end + 4) < bodyLength)
            return;
        const QByteArray body = buf.mid(end + 4, bodyLength);
        buf.clear();
        std::optional<Route> route;
        {
            // The route is copied under the lock, so reading files and writing to the socket
            // happen without it. Paths without a route are logged too.
            QMutexLocker lock(&mutex);
            RequestLog &entry = log[path];
            ++entry.count;
            entry.lastHeaders = headers;
            entry.bodies.append(body);
            if (routes.contains(path))
                route = routes.value(path);
        }
        respond(socket, method, route, headers.value("range"));
    }

    static void respond(QTcpSocket *socket, const QByteArray &method, const std::optional<Route> &route,
                        const QByteArray &range)
    {
        if (!route) {
            writeStatus(socket, 404, {}, {});
            return;
        }
        if (route->kind == Route::Kind::Fail) {
            writeStatus(socket, route->status, {}, {});
            return;
        }
        if (route->kind == Route::Kind::Redirect) {
            writeStatus(socket, route->status, "Location: " + route->location + "\r\n", {});
            return;
        }
        QByteArray body = route->body;
        if (route->kind == Route::Kind::File || (route->kind == Route::Kind::Stall && !route->filePath.isEmpty())) {
            // Read anew for each request, so a change to the file after serveFile() is seen.
            QFile f(route->filePath);
            if (!f.open(QIODevice::ReadOnly)) {
                writeStatus(socket, 404, {}, {});
                return;
            }
            body = f.readAll();
        }
        const qint64 size = body.size();
        QByteArray head = "Accept-Ranges: bytes\r\n";
        if (!route->contentType.isEmpty())
            head += "Content-Type: " + route->contentType + "\r\n";

        if (route->kind == Route::Kind::Stall) {
            // The full length is announced but only the first stallAfter bytes follow, so the
            // client goes on waiting for the rest.
            socket->write("HTTP/1.1 200 OK\r\n" + head + "Content-Length: " + QByteArray::number(size)
                          + "\r\n\r\n");
            socket->write(body.left(route->stallAfter));
            socket->flush();
            return; // keep the connection open and silent
        }

        int status = 200;
        QByteArray payload = body;
        if (auto r = parseRange(range, size)) {
            if (r->first < 0) {
                writeStatus(socket, 416, "Content-Range: bytes */" + QByteArray::number(size) + "\r\n", {});
                return;
            }
            status = 206;
            // Both ends are inclusive: 0 to 99 is 100 bytes.
            payload = body.mid(r->first, r->second - r->first + 1);
            head += "Content-Range: bytes " + QByteArray::number(r->first) + '-' + QByteArray::number(r->second)
                    + '/' + QByteArray::number(size) + "\r\n";
        }
        // A HEAD answer carries no body but still announces the length a GET would have.
        writeStatus(socket, status, head, method == "HEAD" ? QByteArray() : payload,
                    method == "HEAD" ? payload.size() : -1);
    }

    static void writeStatus(QTcpSocket *socket, int status, const QByteArray &head, const QByteArray &body,
                            qint64 declaredLength = -1)
    {
        const qint64 length = declaredLength >= 0 ? declaredLength : body.size();
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n" + head
                      + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the written bytes have been sent.
        socket->disconnectFromHost();
    }
};

LoopbackHttpServer::LoopbackHttpServer()
    : d(std::make_unique<Impl>())
{
    d->start();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    d->stop();
}

void LoopbackHttpServer::serveFile(const QString &urlPath, const QString &filePath, const QByteArray &contentType)
{
    QMutexLocker lock(&d->mutex);
    Route r;
    r.kind = Route::Kind::File;
    r.filePath = filePath;
    r.contentType = contentType;
    d->routes.insert(urlPath, r);
}

void LoopbackHttpServer::serveData(const QString &urlPath, const QByteArray &body, const QByteArray &contentType)
{
    QMutexLocker lock(&d->mutex);
    Route r;
    r.body = body;
    r.contentType = contentType;
    d->routes.insert(urlPath, r);
}

void LoopbackHttpServer::fail(const QString &urlPath, int status)
{
    QMutexLocker lock(&d->mutex);
    Route r;
    r.kind = Route::Kind::Fail;
    r.status = status;
    d->routes.insert(urlPath, r);
}

void LoopbackHttpServer::redirect(const QString &urlPath, const QString &location, int status)
{
    QMutexLocker lock(&d->mutex);
    Route r;
    r.kind = Route::Kind::Redirect;
    r.status = status;
    r.location = location.toUtf8();
    d->routes.insert(urlPath, r);
}

void LoopbackHttpServer::stall(const QString &urlPath, qint64 afterBytes)
{
    QMutexLocker lock(&d->mutex);
    // Keeps the body or file already set for the path, so serveData() or serveFile() has to come
    // first; otherwise the stalled body is empty.
    Route r = d->routes.value(urlPath);
    r.kind = Route::Kind::Stall;
    r.stallAfter = afterBytes;
    d->routes.insert(urlPath, r);
}

quint16 LoopbackHttpServer::port() const
{
    return d->port;
}

QUrl LoopbackHttpServer::url(const QString &urlPath) const
{
    // The path is put in last, so a "%20" in it is not taken for a place marker.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(d->port).arg(urlPath));
}

int LoopbackHttpServer::requestCount(const QString &urlPath) const
{
    QMutexLocker lock(&d->mutex);
    // A path never requested gives an empty log entry, hence 0.
    return d->log.value(urlPath).count;
}

QByteArray LoopbackHttpServer::lastRequestHeader(const QString &urlPath, const QByteArray &name) const
{
    QMutexLocker lock(&d->mutex);
    return d->log.value(urlPath).lastHeaders.value(name.toLower());
}

QList<QByteArray> LoopbackHttpServer::requestBodies(const QString &urlPath) const
{
    QMutexLocker lock(&d->mutex);
    return d->log.value(urlPath).bodies;
}
