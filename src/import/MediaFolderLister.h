#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Lists the media files of a folder and its sub-folders on the global queue, never on the main
// thread, and reports on the main thread. Only the newest request reports: a listing that a later
// one overtook is dropped, and so is one still running when the lister is destroyed.
//
// Hidden files and folders are skipped, links to folders are not followed (no loops), and a listing
// stops after kMaxDepth levels or kMaxFiles files.
class MediaFolderLister : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxDepth = 6;
    static constexpr int kMaxFiles = 5000;
    // At most this many folders are reported for watching (each costs the system a watch).
    static constexpr int kMaxFolders = 512;

    struct Entry
    {
        QString path;
        QString name; // file name with its extension
        qint64 size = 0;
        QDateTime modified;
    };

    explicit MediaFolderLister(QObject *parent = nullptr);
    ~MediaFolderLister() override;

    // Starts listing folder for files with one of the extensions (lower case, no dot; the file's
    // extension is compared without case). Answers through listed().
    void list(const QString &folder, const QStringList &extensions);
    bool isListing() const { return m_listing; }

    // The blocking listing itself (any thread): entries sorted by name, without case. folders, when
    // given, receives the folder and the sub-folders walked (up to kMaxFolders).
    static QList<Entry> listNow(const QString &folder, const QStringList &extensions, QStringList *folders = nullptr);

Q_SIGNALS:
    // The folder asked for and what it holds; exists is false for a missing folder. folders: the folder
    // and the sub-folders walked, where new files would show.
    void listed(const QString &folder, const QList<MediaFolderLister::Entry> &entries, bool exists,
                const QStringList &folders);

private:
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    bool m_listing = false;
};
