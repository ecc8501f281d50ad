#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into QCoreApplication::quit() on the main thread, so that `kill`, Ctrl+C
// and the session ending take the app's normal way out (running work is cancelled and its partial
// files removed) instead of ending the process where it stands. The handler only writes a byte to
// a pipe (async-signal-safe); the main thread's event loop reads it.
//
// One instance at a time, made on the main thread after the application object; destroying it
// puts the previous handlers back.
class QuitOnSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool isActive() const { return m_notifier != nullptr; }

private:
    void onReadable();

    int m_readFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
