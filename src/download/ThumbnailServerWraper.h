#pragma once

#include "ThumbnailCapture.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class ThumbnailServerWraperDelegate;

// The process-wide queue of videos whose thumbnails are to be captured: one video in work, the others
// waiting (priority videos at the head, the rest at the end). A capture that has not answered within
// the timeout (15 s) is tried again, three tries per video in all; a video that fails its third try is
// given up, the capture is restarted and the queue moves on. Each picture goes to the receivers of the
// video's kind: type 0 (a file being downloaded) to the downloading receiver, type 1 (a downloaded
// file) to the downloaded, record, converter and transfer receivers in turn.
//
// Main thread only; the capture answers on the main thread.
class ThumbnailServerWraper : public QObject
{
    Q_OBJECT
public:
    enum Type { Downloading = 0, Downloaded = 1 };
    static constexpr int kMaxTries = 3;
    static constexpr int kTimeoutMs = 15000;

    struct Entry
    {
        qint64 videoID = 0;
        QString videoPath;
        int typeID = Downloading;
        int tries = 0; // tries so far: 0 while waiting
    };

    explicit ThumbnailServerWraper(std::unique_ptr<ThumbnailCapture> capture, QObject *parent = nullptr);
    ~ThumbnailServerWraper() override;

    // The shared queue, created on first use with captures by the probe engine's thumbnail center.
    static ThumbnailServerWraper &share();
    // Replaces the shared queue (tests); null returns to a fresh default one on next use.
    static void installForTesting(std::unique_ptr<ThumbnailServerWraper> wraper);

    void downloadingFileForThumbnail(const QString &path, qint64 videoID, bool priority);
    void downloadedFileForThumbnail(const QString &path, qint64 videoID, bool priority);
    // Queues a video of a kind; a path with no file behind it is ignored.
    void setMediaFilePathForThumbnail(const QString &path, qint64 videoID, bool priority, int typeID);

    // The id (or the type) of the first waiting video when its path is the given one, else -1.
    qint64 videoPathForID(const QString &path) const;
    int videoPathForTypeID(const QString &path) const;

    // Next: the first waiting video goes into work. Retry: the video in work is tried again.
    void selectVideoToThumbnail(bool next);
    void connectThumbnailProcessToStart(const QString &path);
    void startThumbnailTimer();
    void stopThumbnailTimer();
    void doThumbnailtimeOut();

    // A capture's answer; an empty or missing picture counts as a failed try. Answers for a video
    // other than the one in work (late answers after a timeout) are ignored.
    void thumbnailDidCapturedTo(const QString &thumbnailPath, const QString &videoPath);

    void terminateThumbnailProc();
    void stopProcess();
    void establishConnection();

    void setDownloadingDelegate(ThumbnailServerWraperDelegate *delegate) { m_downloadingDelegate = delegate; }
    void setDownloadedDelegate(ThumbnailServerWraperDelegate *delegate) { m_downloadedDelegate = delegate; }
    void setRecodeDelegate(ThumbnailServerWraperDelegate *delegate) { m_recordDelegate = delegate; }
    void setConverterDelegate(ThumbnailServerWraperDelegate *delegate) { m_converterDelegate = delegate; }
    void setTransferDelegate(ThumbnailServerWraperDelegate *delegate) { m_transferDelegate = delegate; }
    ThumbnailServerWraperDelegate *downloadingDelegate() const { return m_downloadingDelegate; }
    ThumbnailServerWraperDelegate *downloadedDelegate() const { return m_downloadedDelegate; }

    // The timeout of one capture (tests shorten it).
    void setTimeoutInterval(int ms) { m_timeoutMs = ms; }

    bool isThumbnailing() const { return m_thumbnailing; }
    bool isTimeout() const { return m_timeout; }
    bool hasEntryInWork() const { return m_hasEntryInWork; }
    const Entry &entryInWork() const { return m_inWork; }
    const QList<Entry> &waitingEntries() const { return m_waiting; }

private:
    void startEntry(Entry entry);

    std::unique_ptr<ThumbnailCapture> m_capture;
    QList<Entry> m_waiting;
    Entry m_inWork;
    bool m_hasEntryInWork = false;
    bool m_thumbnailing = false;
    bool m_timeout = false;
    QTimer m_timeoutTimer;
    int m_timeoutMs = kTimeoutMs;
    ThumbnailServerWraperDelegate *m_downloadingDelegate = nullptr;
    ThumbnailServerWraperDelegate *m_downloadedDelegate = nullptr;
    ThumbnailServerWraperDelegate *m_recordDelegate = nullptr;
    ThumbnailServerWraperDelegate *m_converterDelegate = nullptr;
    ThumbnailServerWraperDelegate *m_transferDelegate = nullptr;
};
