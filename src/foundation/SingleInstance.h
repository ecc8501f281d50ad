#pragma once

#include "NameHold.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user: the first start listens on a local socket, a later start
// hands its arguments (a "drelvo://" URL, files) to it and exits.
//
// The socket lies in $XDG_RUNTIME_DIR (else a private folder in the temporary folder) and is named by
// the key and the user id. A message is "VQSI", a 32-bit big-endian length and that many bytes of
// UTF-8, each argument followed by a NUL; the first instance answers one byte once it has taken them.
// Anything else on the socket (bad header, oversized, invalid text, a client that stalls) is dropped.
//
// The first instance also holds "<socket>.running" (a NameHold) for as long as it listens: a socket that
// answers nobody is taken over only when no live instance holds that, so that two starts never take each
// other's socket for one a crash left behind. An instance that cannot take what it is handed (it is
// still starting, or on its way out) hangs up without answering; the later start then tries again, and
// takes the first's place once that has gone.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first instance. It then listens for later starts, after removing
    // a socket left behind by a crashed instance. False when a live instance already listens.
    // (When listening fails for another reason this process still counts as the first instance, it
    // just cannot be reached: isListening() tells.)
    bool tryListen();
    bool isListening() const;
    // Stops listening, and hangs up on starts not answered yet: they take this instance's place. Called
    // when the app is on its way out; nothing is taken afterwards.
    void stopListening();
    // First instance: whether what a later start hands over can be taken now (no window to take it while
    // the app is still starting or already closing). Without one, everything is taken.
    void setReady(std::function<bool()> ready);

    // Second instance: sends the arguments to the first and returns true once it confirmed receiving
    // them. Blocks for at most timeoutMs (it runs before the second instance has any window).
    bool forwardArguments(const QStringList &arguments, int timeoutMs = 5000);

    enum class Start {
        HandedOver, // the running instance took the arguments
        First, // it went away meanwhile: this process is the first instance now
        Unreachable, // it runs but did not take them within the bound; why tells
    };
    // Second instance: hands the arguments over as forwardArguments() does; while the running instance
    // cannot take them (it hangs up without answering, or does not listen yet) tries again, and takes
    // its place once it has gone (it was on its way out). Blocks for at most boundMs, or for
    // forwardArguments()'s own bound when the running instance holds a connection without answering.
    Start handOverOrListen(const QStringList &arguments, int boundMs, QString *why);

    // The key of one graphical session: the base with the display the process shows on (X11 or
    // Wayland), so that a copy left running on another display (a virtual one, say) never takes
    // the starts meant for this one. The user is part of the socket's path already.
    static QString sessionKey(const QString &base);
    static QString sessionKey(const QString &base, const QString &x11Display, const QString &waylandDisplay);

    // Where the socket for key lives for this user.
    static QString socketPath(const QString &key);

    static constexpr quint32 maximumMessageSize = 1024 * 1024;

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    enum class Forwarded { Taken, HungUp, NoAnswer };
    Forwarded forward(const QStringList &arguments, int timeoutMs);
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    QString m_key;
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    NameHold m_running;
    std::function<bool()> m_ready;
};
