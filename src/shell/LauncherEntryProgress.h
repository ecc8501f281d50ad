#pragma once

#include <QDBusConnection>
#include <QString>
#include <QTimer>

#include <functional>

// The progress the desktop's launcher shows on the application's entry, where the desktop offers it:
// the "com.canonical.Unity.LauncherEntry" Update signal on the session bus. Sending a signal never
// waits; without a bus nothing is sent.
//
// Two sources feed it: the conversions of the current run and the download queue. The entry shows
// their work together (each conversion and each download weighs the same) and counts what remains.
// Progress comes in many small steps from both, so the signal goes out at most once per
// kMinIntervalMs: a change inside that time is sent when it ends, with the newest values. Showing or
// hiding the progress goes out at once.
class LauncherEntryProgress
{
public:
    static inline const QString kApplicationUri = QStringLiteral("application://vantiqa.desktop");
    static inline const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString kObjectPath = QStringLiteral("/com/pelliqo/vantiqa/LauncherEntry");
    // Four updates a second at most.
    static constexpr qint64 kMinIntervalMs = 250;

    // Milliseconds of a steady clock (a test's own clock in tests).
    using Clock = std::function<qint64()>;

    explicit LauncherEntryProgress(const QDBusConnection &connection = QDBusConnection::sessionBus(), Clock clock = {});

    // The conversions: done of total tasks, where done counts the finished ones and the finished
    // share of those running (2.5: two finished, the running ones half-way through one). A total of
    // 0 or less: no conversions. False without a bus.
    bool update(double done, int total);
    bool clear() { return update(0, 0); }
    // The download queue: count downloads, together progress (0 to 1) done. 0 downloads: none.
    bool updateDownloads(double progress, qint64 count);

    // The signals sent so far, and whether a change waits to be sent.
    int sentCount() const { return m_sent; }
    bool hasPendingUpdate() const { return m_later.isActive(); }

private:
    struct Shown
    {
        bool visible = false;
        double progress = 0;
        qint64 count = 0;
        bool operator==(const Shown &) const = default;
    };
    Shown wanted() const;
    bool changed();
    void send();

    QDBusConnection m_connection;
    Clock m_clock;
    QTimer m_later;
    double m_convertDone = 0;
    int m_convertTotal = 0;
    double m_downloadProgress = 0;
    qint64 m_downloads = 0;
    Shown m_lastSent;
    qint64 m_lastSentAt = 0;
    bool m_sentOnce = false;
    int m_sent = 0;
};
