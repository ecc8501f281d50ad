#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class MTImageDownloaderDelegate;
class QNetworkAccessManager;

// Downloads artwork for the metadata editor, one process-wide center. Requests start in the order they
// were queued, at most one per processor at a time; the rest wait. A downloaded picture is kept in a
// private folder of the process and remembered by its address, so that showing the same address again
// needs no new download.
//
// The addresses come from online data, so a download is refused when it is larger than kMaxImageBytes
// or is not a picture; it is typed by its content (never by the address), stored under a name the
// center makes, in a folder only the user can read, and never over an existing file.
//
// Use from the main thread only; the network work is asynchronous.
class MTImageDownloaderCenter : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
    static constexpr int kTimeoutMs = 60000;

    explicit MTImageDownloaderCenter(int maxConcurrent = 0, QObject *parent = nullptr);
    ~MTImageDownloaderCenter() override;

    static MTImageDownloaderCenter &shareInstance();
    static void installForTesting(std::unique_ptr<MTImageDownloaderCenter> center);

    static bool isLocalFile(const QString &path);

    // Queues a download of the address for the delegate; guard is the delegate's QObject: a delegate
    // that is gone hears nothing. A blank address is ignored; one that is not an http(s) address fails.
    void addToImageDownloadQueue(const QString &address, MTImageDownloaderDelegate *delegate, QObject *guard);
    // Drops the address's downloads that have not started yet.
    void cancelImageDownloadPath(const QString &address);
    QString getImageSavePathByDownloadPath(const QString &address) const;
    // Writes data into the private folder under a fresh name ending with name; the path, or empty.
    QString saveThumbnailToFile(const QByteArray &data, const QString &name);
    // A fresh path in the private folder for a picture the editor writes ("<n>.png").
    QString generateImageSavePath();
    // The private folder (made when missing); empty when it cannot be made.
    QString getTempImagePath();
    // True for a path inside the private folder.
    bool isTemporaryImage(const QString &path) const;

    int runningCount() const { return m_running; }
    int pendingCount() const { return int(m_pending.size()); }
    int maxConcurrent() const { return m_maxConcurrent; }

private:
    struct Request
    {
        QString address;
        MTImageDownloaderDelegate *delegate = nullptr;
        QPointer<QObject> guard;
    };
    void startNext();
    void start(const Request &request);
    void finish(const Request &request, const QByteArray &data, bool ok);
    QString folderPath() const;

    bool m_closing = false;
    int m_maxConcurrent = 1;
    int m_running = 0;
    int m_sendCount = 0;
    int m_recvCount = 0;
    QList<Request> m_pending;
    QHash<QString, QString> m_imageLocalDictionnary;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
