#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QThread>
#include <QUrl>

#include <memory>

// An HTTP/1.1 server on 127.0.0.1 for tests. It runs on a thread of its own, so it answers even
// while the test thread waits on a process or a blocking call. Routes are exact URL paths.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // Serves the bytes of a file (read when requested), with Range support.
    void serveFile(const QString &urlPath, const QString &filePath, const QByteArray &contentType = {});
    // Serves fixed bytes, with Range support.
    void serveData(const QString &urlPath, const QByteArray &body, const QByteArray &contentType);
    // Answers the path with the given status and an empty body.
    void fail(const QString &urlPath, int status);
    // Answers the path with a redirection (301, 302...) to the location, a path or a full address.
    void redirect(const QString &urlPath, const QString &location, int status = 302);
    // Sends the headers and the first bytes of the route, then keeps the connection open without
    // sending more until the server is destroyed or the route is changed.
    void stall(const QString &urlPath, qint64 afterBytes = 0);

    quint16 port() const;
    QUrl url(const QString &urlPath) const;
    // Number of requests received for a path (any method).
    int requestCount(const QString &urlPath) const;
    // The value of a header of the last request for a path, or empty.
    QByteArray lastRequestHeader(const QString &urlPath, const QByteArray &name) const;
    // The bodies of the requests received for a path, in the order they came (empty for a GET).
    QList<QByteArray> requestBodies(const QString &urlPath) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Waits (without an event loop: the server runs on its own thread) until a path got `count` requests.
inline bool waitForRequests(const LoopbackHttpServer &server, const QString &path, int count)
{
    QDeadlineTimer deadline(5000);
    while (server.requestCount(path) < count && !deadline.hasExpired())
        QThread::msleep(10);
    return server.requestCount(path) >= count;
}
