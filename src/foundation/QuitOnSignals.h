#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a quit on the main thread, so that `kill`, Ctrl+C and the session
// ending take the app's normal way out (running work is cancelled and its partial files removed)
// instead of ending the process where it stands. The handler only writes a byte to a pipe
// (async-signal-safe); the main thread's event loop reads it, also while a dialog or a menu runs an
// event loop of its own.
//
// A quit asked by a signal is not a question: nobody may be there to answer one (the session ends,
// the system shuts down, and SIGKILL follows when the app lingers). So it cannot be refused or held
// up by what is open: see quitUnconditionally().
//
// One instance at a time, made on the main thread after the application object; destroying it
// puts the previous handlers back.
class QuitOnSignals : public QObject
{
    Q_OBJECT
public:
    // What a signal makes happen once it is logged (the application's own way out).
    using QuitAction = std::function<void()>;

    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    // Whether the handlers are in place (false when the pipe could not be made).
    bool isActive() const { return m_notifier != nullptr; }

    // Replaces the default action, quitUnconditionally() (the shell first closes what is open).
    void setQuitAction(QuitAction action) { m_quitAction = std::move(action); }

    // Quits however the application is held: every event loop that runs now (the main one, a modal
    // dialog's, a menu's) ends once control returns to it and none starts again, so that a question
    // asked while windows close, or a dialog its caller opens when its own ends, ends at once; then
    // closeOpen runs (the shell closes menus and modal windows there), and the application is sent
    // the Quit event that QCoreApplication::quit() sends, so that its windows close as they do on the
    // Quit command. A window that refuses to close no longer stops the quit. The shut-down work runs
    // once the main loop has ended (QCoreApplication::aboutToQuit). Main thread.
    static void quitUnconditionally(const std::function<void()> &closeOpen = {});

private:
    void onReadable();

    int m_readFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QuitAction m_quitAction;
};
