#pragma once

#include "DownloadingStore.h"
#include "YtDlpCommand.h"
#include "ZQMediaDownloadTaskDispatcher.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ProcessReaper;
class QFileSystemWatcher;
class QNetworkAccessManager;
class QProcess;
class QTimer;

// The download engine over the yt-dlp program (ffmpeg does its merging and audio extraction). Each
// run of a task is one yt-dlp process started with an argument list: it prints the page's
// information, then downloads into the task's own work folder, where the partial file stays when the
// run is stopped, so that the next run continues from it. A finished file is moved into the download
// folder under a name no other file has.
//
// The program file is watched: when it is replaced by another version while we run (the user or the
// package manager updated it), the delegate hears of it once the new version answered.
//
// Lives on the main thread; every report to the delegate and to the observers is made there.
class YtDlpTaskDispatcher : public ZQMediaDownloadTaskDispatcher
{
    Q_OBJECT
public:
    YtDlpTaskDispatcher(const QString &ytDlpPath, const QString &ffmpegPath, QObject *parent = nullptr);
    ~YtDlpTaskDispatcher() override;

    void setDelegate(ZQMediaDownloadTaskDispatcherDelegate *delegate) override { m_delegate = delegate; }
    void setObjectForPreferenceKey(const QVariant &value, const QString &key) override;
    void loadMediaDownloadTasksCompatibleDatabase(const QString &path) override;
    int userSelectedContentOfURL(const QString &url) override;
    ZQMediaDownloadTaskPtr addMediaDownloadTask(const QString &url, const QVariantMap &params) override;
    TaskList addMediaDownloadTasks(const QList<QVariantMap> &items, const QString &from,
                                   const QVariantMap &params) override;
    ZQMediaDownloadTaskPtr addMediaSnifferTask(const QString &url, const QString &browser,
                                               const QList<ZQMediaDownloadTaskObserver *> &observers) override;
    void snifferTaskStartDownload(const ZQMediaDownloadTaskPtr &task, const QVariantMap &params) override;
    void pauseTasks(const std::optional<TaskList> &tasks) override;
    void restartTasks(const std::optional<TaskList> &tasks) override;
    void removeTasks(const std::optional<TaskList> &tasks) override;
    void rearrange(const TaskList &tasks) override;
    void cancelAllTasks() override;
    void synchronize() override;
    TaskList tasks() const override;

    void pauseTask(ZQMediaDownloadTask &task) override;
    void resumeTask(ZQMediaDownloadTask &task) override;
    void retryTask(ZQMediaDownloadTask &task) override;
    void cancelTask(ZQMediaDownloadTask &task) override;

    // How many programs run for queued tasks now.
    int runningCount() const;
    // The version the yt-dlp program reports (empty until it answered).
    QString ytDlpVersion() const { return m_version; }
    // True once the saved queue was loaded and the first IDs for new downloads were reserved (the
    // queue starts then; downloads added before wait for it).
    bool isLoaded() const { return m_loaded; }
    // How many stopped programs are still being waited for, off the main thread.
    int endingCount() const;

private:
    struct Run;
    struct Entry;
    enum class RunKind { Full, Analysis, PlaylistProbe };
    enum class StopReason { None, Pause, Cancel, Remove, Quit };

    Entry *entryFor(const ZQMediaDownloadTask *task) const;
    Entry *entryForID(qint32 id) const;
    std::unique_ptr<Entry> makeEntry(const QString &url, const QVariantMap &params);
    qint32 takeDownloadID();
    std::optional<qint32> nextReservedID();
    static bool hasStoredID(const Entry &entry);
    qint32 provisionalCount() const;
    void assignReservedIDs();
    void assignReservedIDsNow();
    void reserveIDsAhead();
    void requestRange(qint32 count);
    void takeReservation(qint32 first, qint32 count);
    void keepSpareRange(qint32 first, qint32 count);
    void useSpareRangeWhenSpent();
    void schedule();
    void startRun(Entry &entry, RunKind kind);
    void stopRun(Entry &entry, StopReason reason, std::function<void()> afterEnd = {});
    void readOutput(qint32 id);
    void handleInfoLine(Entry &entry, const QByteArray &line);
    void handleProgress(Entry &entry, const YtDlpCommand::Progress &progress);
    void runFinished(qint32 id, int exitCode, bool crashed);
    void finishDownload(Entry &entry);
    void finishAnalysis(Entry &entry, const QByteArray &json);
    void expandPlaylist(Entry &entry, const QByteArray &json);
    void fail(Entry &entry, const FetchError &error);
    void setStatus(Entry &entry, int status);
    void save(const Entry &entry);
    void dropEntry(Entry &entry, bool deletePartialFiles);
    void writeCoreLog(const ZQMediaDownloadTask &task, const FetchError &error) const;
    void fetchPictures(Entry &entry, const QString &thumbnailUrl);
    void watchProgram();
    void programMayHaveChanged();
    void probeVersion();
    QString uniqueDestination(const QString &folder, const QString &fileName) const;

    QString m_ytDlpPath;
    QString m_ffmpegPath;
    QString m_version;
    QPointer<QProcess> m_versionProbe;
    QFileSystemWatcher *m_programWatcher = nullptr;
    QTimer *m_programSettle = nullptr;
    QDateTime m_programModified; // of the file whose version m_version is
    qint64 m_programSize = -1;
    bool m_probing = false;
    ZQMediaDownloadTaskDispatcherDelegate *m_delegate = nullptr;
    std::vector<std::unique_ptr<Entry>> m_queue; // in priority order
    std::vector<std::unique_ptr<Entry>> m_sniffers; // analysed for a window, not queued yet
    std::unique_ptr<DownloadingStore> m_store;
    std::unique_ptr<ProcessReaper> m_reaper;
    QNetworkAccessManager *m_network = nullptr;
    // New downloads take IDs that this instance reserved (DownloadIDs): from m_nextID up to, not
    // including, m_reservedEnd; the next range is reserved on the store's thread before these run out.
    // A download that finds none left holds a provisional ID (below zero) until the next range is in.
    qint32 m_nextID = 1;
    qint64 m_reservedEnd = 1;
    qint32 m_spareID = 0; // the first of the range reserved ahead, 0 for none
    qint32 m_spareCount = 0;
    qint32 m_nextProvisionalID = -1;
    bool m_reserving = false;
    bool m_reservationFailed = false; // no ID was left; asked again for the next download or retry
    QString m_databasePath; // the library whose IDs the queue takes; empty before it is loaded
    qint64 m_nextOrder = 1;
    int m_maxTasks = 4;
    QString m_directory;
    bool m_autoResume = true;
    bool m_speedup = false;
    bool m_loaded = false;
    bool m_holdsUnavailableSaid = false; // no hold could be made on a stored download: logged once
    bool m_quitting = false;
};
