#pragma once

#include "FetchError.h"
#include "ZQMediaSniffingResult.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class ZQMediaDownloadTaskDispatcher;
class ZQMediaDownloadTaskObserver;

// One download of the engine's queue: one page (or one entry of a playlist), what was asked of it,
// what the analysis found and how far the download got. The dispatcher that made it changes it; every
// other caller reads it and sends commands, on the main thread.
//
// downloadStatus: 0 queued, 1 analysing the page, 2 analysis stopped, 3 analysis failed, 4 analysed and
// waiting for the download, 5 downloading, 6 paused, 7 download failed, 8 downloaded and being
// finished, 9 finished.
class ZQMediaDownloadTask : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int indexInPlaylist READ indexInPlaylist)
public:
    enum Status {
        Queued = 0,
        Analysing = 1,
        AnalysisStopped = 2,
        AnalysisFailed = 3,
        Analysed = 4,
        Downloading = 5,
        Paused = 6,
        DownloadFailed = 7,
        Completing = 8,
        Finished = 9,
    };
    // Content bits of a request ("Contents").
    enum Content { ContentVideo = 2, ContentAudio = 4, ContentSubtitle = 8, ContentPlaylist = 16 };

    static bool isRunning(int status) { return status == 0 || status == 1 || status == 4 || status == 5; }
    static bool isFailed(int status) { return status == 3 || status == 7; }

    explicit ZQMediaDownloadTask(QObject *parent = nullptr);
    ~ZQMediaDownloadTask() override;

    // --- What the caller reads ---
    qint32 downloadID() const { return m_downloadID; }
    int downloadStatus() const { return m_status; }
    QString pageUrl() const { return m_pageUrl; }
    QString mediaTitle() const { return m_mediaTitle; }
    QString playlistName() const { return m_playlistName; }
    QString playlistUUID() const { return m_playlistUUID; }
    int indexInPlaylist() const { return m_indexInPlaylist; }
    int downloadContent() const { return m_content; }
    // The name of this task's log for a problem report (also its work folder's name).
    QString logFileID() const { return m_guid; }
    qint64 downloadedSize() const { return m_downloadedSize; }
    qint64 mediaSize() const { return m_mediaSize; }
    qint64 downloadSpeed() const { return m_speed; }
    QString mediaThumbnail() const { return m_thumbnail; }
    QString mediaIcon() const { return m_icon; }
    int mediaQuality() const { return m_mediaQuality; }
    bool matchSubtitle() const { return m_matchSubtitle; }
    QString targetFileName() const { return m_targetFileName; }
    QString browser() const { return m_browser; }
    qint64 duration() const { return m_duration; }
    QDateTime addDate() const { return m_addDate; }
    // The analysis result, once there is one.
    const std::optional<ZQMediaSniffingResult> &sniffingResult() const { return m_sniffingResult; }
    // The request it was made with ("Contents", "Quality", "Format", "SubtitleCode", "Cookies").
    QVariantMap params() const { return m_params; }
    // The last failure, when the task is in a failed state.
    const std::optional<FetchError> &lastError() const { return m_lastError; }

    // Whether the page belongs to the site of that host name (the host or one of its sub-domains).
    bool isSiteof(const QString &host) const;
    void setBrowser(const QString &browser) { m_browser = browser; }

    // --- Observers (not owned; an observer removes itself before it goes) ---
    QList<ZQMediaDownloadTaskObserver *> observers() const { return m_observers; }
    void addObserver(ZQMediaDownloadTaskObserver *observer);
    void removeObserver(ZQMediaDownloadTaskObserver *observer);
    bool hasObserver(const ZQMediaDownloadTaskObserver *observer) const;
    // Calls fn for each observer still registered when its turn comes (one may remove another).
    template<class Fn> void notifyObservers(Fn fn)
    {
        const QList<ZQMediaDownloadTaskObserver *> copy = m_observers;
        for (ZQMediaDownloadTaskObserver *observer : copy)
            if (m_observers.contains(observer))
                fn(*observer);
    }

    // --- Commands, handed to the dispatcher that owns the task ---
    void pause();
    void resume();
    void retry();
    void cancel();

    // --- Written by the dispatcher ---
    void setDispatcher(ZQMediaDownloadTaskDispatcher *dispatcher);
    void setDownloadID(qint32 id) { m_downloadID = id; }
    void setDownloadStatus(int status) { m_status = status; }
    void setPageUrl(const QString &url) { m_pageUrl = url; }
    void setMediaTitle(const QString &title) { m_mediaTitle = title; }
    void setPlaylist(const QString &name, const QString &uuid, int index);
    void setDownloadContent(int content) { m_content = content; }
    void setGuid(const QString &guid) { m_guid = guid; }
    void setSizes(qint64 downloaded, qint64 total);
    void setDownloadSpeed(qint64 speed) { m_speed = speed; }
    void setMediaThumbnail(const QString &path) { m_thumbnail = path; }
    void setMediaIcon(const QString &path) { m_icon = path; }
    void setMediaQuality(int quality) { m_mediaQuality = quality; }
    void setMatchSubtitle(bool on) { m_matchSubtitle = on; }
    void setTargetFileName(const QString &path) { m_targetFileName = path; }
    void setDuration(qint64 seconds) { m_duration = seconds; }
    void setAddDate(const QDateTime &date) { m_addDate = date; }
    void setSniffingResult(std::optional<ZQMediaSniffingResult> result) { m_sniffingResult = std::move(result); }
    void setParams(const QVariantMap &params) { m_params = params; }
    void setLastError(std::optional<FetchError> error) { m_lastError = std::move(error); }

private:
    QPointer<ZQMediaDownloadTaskDispatcher> m_dispatcher;
    QList<ZQMediaDownloadTaskObserver *> m_observers;
    qint32 m_downloadID = 0;
    int m_status = Queued;
    QString m_pageUrl;
    QString m_mediaTitle;
    QString m_playlistName;
    QString m_playlistUUID;
    int m_indexInPlaylist = 0;
    int m_content = ContentVideo;
    QString m_guid;
    qint64 m_downloadedSize = 0;
    qint64 m_mediaSize = 0;
    qint64 m_speed = 0;
    QString m_thumbnail;
    QString m_icon;
    int m_mediaQuality = 0;
    bool m_matchSubtitle = false;
    QString m_targetFileName;
    QString m_browser;
    qint64 m_duration = 0;
    QDateTime m_addDate;
    std::optional<ZQMediaSniffingResult> m_sniffingResult;
    QVariantMap m_params;
    std::optional<FetchError> m_lastError;
};

using ZQMediaDownloadTaskPtr = std::shared_ptr<ZQMediaDownloadTask>;
