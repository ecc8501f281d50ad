/*
 * Merges two sources of work into one launcher signal and limits how often it goes out. Both
 * update calls clamp and keep their own numbers, then end in changed(), which compares the
 * combined state with the one last sent and sends at once, arms the single-shot timer or cancels a
 * pending send. The timer runs send(), which computes the state afresh, so a delayed signal
 * carries the newest numbers.
 */
#include "LauncherEntryProgress.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

LauncherEntryProgress::LauncherEntryProgress(const QDBusConnection &connection, Clock clock)
    : m_connection(connection)
    , m_clock(clock ? std::move(clock) : Clock(&steadyMilliseconds))
{
    m_later.setSingleShot(true);
    m_later.callOnTimeout([this] { send(); });
}

bool LauncherEntryProgress::update(double done, int total)
{
    m_convertTotal = std::max(total, 0);
    m_convertDone = m_convertTotal > 0 ? std::clamp(done, 0.0, double(m_convertTotal)) : 0.0;
    return changed();
}

bool LauncherEntryProgress::updateDownloads(double progress, qint64 count)
{
    m_downloads = std::max<qint64>(count, 0);
    m_downloadProgress = m_downloads > 0 ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return changed();
}

LauncherEntryProgress::Shown LauncherEntryProgress::wanted() const
{
    Shown shown;
    // With 2.5 of 4 conversions and 2 downloads at 0.5, units is 6, done is 2.5 + 1 = 3.5,
    // progress about 0.58 and count 4 - 2 + 2 = 4.
    const double units = double(m_convertTotal) + double(m_downloads);
    shown.visible = units > 0;
    if (!shown.visible)
        return shown;
    const double done = m_convertDone + m_downloadProgress * double(m_downloads);
    shown.progress = std::clamp(done / units, 0.0, 1.0);
    // What remains: the conversions not finished and every download of the queue.
    shown.count = qint64(m_convertTotal) - qint64(std::floor(m_convertDone)) + m_downloads;
    return shown;
}

bool LauncherEntryProgress::changed()
{
    if (!m_connection.isConnected())
        return false;
    const Shown next = wanted();
    // Before the first send m_lastSent holds mere defaults, which equal a hidden state; m_sentOnce
    // keeps that from passing as already sent.
    if (m_sentOnce && next == m_lastSent) {
        m_later.stop(); // a pending change was undone
        return true;
    }
    const qint64 since = m_clock() - m_lastSentAt;
    if (!m_sentOnce || next.visible != m_lastSent.visible || since >= kMinIntervalMs) {
        m_later.stop();
        send();
    } else if (!m_later.isActive()) {
        // A change 100 ms after the last send waits 150 ms. A running timer is not restarted, or
        // steady changes would keep pushing the send back.
        m_later.start(int(kMinIntervalMs - since));
    }
    return true;
}

void LauncherEntryProgress::send()
{
    if (!m_connection.isConnected())
        return;
    const Shown shown = wanted();
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), shown.progress);
    properties.insert(QStringLiteral("progress-visible"), shown.visible);
    properties.insert(QStringLiteral("count"), shown.count);
    properties.insert(QStringLiteral("count-visible"), shown.visible);
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kInterface, QStringLiteral("Update"));
    signal << kApplicationUri << properties;
    m_connection.send(signal);
    m_lastSent = shown;
    m_lastSentAt = m_clock();
    m_sentOnce = true;
    ++m_sent;
}
