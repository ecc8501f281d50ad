/*
 * Carries a signal from its handler to an event loop through a pipe, whose write end sits in a
 * file-level variable because a handler has no object to reach. The constructor makes the pipe,
 * then the notifier on its read end, then installs the handlers; onReadable() drains the pipe and
 * runs the quit action. The destructor takes these down in the opposite order.
 */
#include "QuitOnSignals.h"

#include "IM_Logger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

int g_writeFd = -1; // the pipe's end the handler writes to
struct sigaction g_previous[std::size(kSignals)];

void onSignal(int signal)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent)
{
    int fds[2];
    // A second instance stops here without a pipe or notifier, so its destructor leaves the first
    // one's handlers alone. Non-blocking ends make the handler's write fail on a full pipe instead
    // of hanging, and let onReadable() stop once the pipe is empty.
    if (g_writeFd >= 0 || ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        IM_Logger::error(QStringLiteral("Cannot watch for the termination signals"));
        return;
    }
    m_readFd = fds[0];
    g_writeFd = fds[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitOnSignals::onReadable);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first: one that ran after the close would write to a closed descriptor.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    m_notifier.reset();
    ::close(g_writeFd);
    g_writeFd = -1;
    ::close(m_readFd);
}

void QuitOnSignals::onReadable()
{
    unsigned char byte = 0;
    bool received = false;
    // Signals that arrive together give one quit, logged with the last byte: SIGTERM (15) then
    // SIGINT (2) logs 2.
    while (::read(m_readFd, &byte, 1) == 1)
        received = true;
    if (!received)
        return;
    IM_Logger::info(QStringLiteral("Quitting on signal %1").arg(int(byte)));
    if (m_quitAction)
        m_quitAction();
    else
        quitUnconditionally();
}

void QuitOnSignals::quitUnconditionally(const std::function<void()> &closeOpen)
{
    // QCoreApplication::quit() alone asks the windows first and gives up when one refuses (a sheet, a
    // window that asks to save): the quit was dropped and the app ran on.
    QCoreApplication::exit(0);
    if (closeOpen)
        closeOpen();
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
}
