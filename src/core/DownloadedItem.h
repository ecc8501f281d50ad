#pragma once

#include "ConvertTaskObserver.h"
#include "FileInfoItem.h"

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

class ConvertTaskLink;
class DownloadedItemDelegate;

// A finished download in the downloader's library (and an entry of the converted list). Besides the
// file data it runs an optional follow-up conversion of the file and reports its progress to
// observers.
//
// Conversion reports may come on any thread: the record takes what it needs from the task there and
// applies it on the main thread, where it also calls its observers. The record must then be held by
// a std::shared_ptr; reports that arrive after it is gone are dropped.
//
// In an archive a record stores only the file data of FileInfoItem, under the class name
// "DownloadedItem" (registerArchiveClasses() makes both classes readable).
class DownloadedItem : public FileInfoItem, public ConvertTaskObserver
{
    Q_OBJECT
public:
    // The status of a finished download; the database keeps any other status as 0.
    static constexpr qint32 StatusFinished = 5;

    // Follow-up conversion states (taskStatus).
    enum TaskStatus : quint64 {
        TaskNone = 0, // none, or stopped
        TaskQueued = 1, // queued or started
        TaskConverting = 2,
        TaskConverted = 4,
        TaskFailed = 5,
    };

    // What a conversion report carries, read from the task on the reporting thread.
    struct TaskReport
    {
        const ConvertTaskLink *task = nullptr; // identity only, never used to reach the task
        int state = 0;
        int progressPercent = 0;
        quint64 tmRemain = 0;
        QString outputFile;
        QSizeF dstResolutionSize;

        static TaskReport of(const ConvertTaskLink &task);
    };

    DownloadedItem();
    explicit DownloadedItem(KeyedUnarchiver &coder);
    // A record with every field of item but its resolution text.
    explicit DownloadedItem(const FileInfoItem &item);
    ~DownloadedItem() override;

    QString archiveClassName() const override { return QStringLiteral("DownloadedItem"); }
    QStringList archiveClassChain() const override;
    // Lets KeyedUnarchiver read FileInfoItem and DownloadedItem records. Safe to call more than once.
    static void registerArchiveClasses();

    // --- File data -----------------------------------------------------------------------------
    qint32 downloadID() const { return fileID(); }
    void setDownloadID(qint32 id) { setFileID(id); }
    QString webIconPath() const { return iconFilePath(); }
    void setWebIconPath(const QString &path) { setIconFilePath(path); }
    // The extension of the file path.
    QString fileSuffix() const { return fileExt(); }
    // The extension is one of the application's audio extensions (compared as written).
    bool isAudioFile() const;

    QDateTime addDate() const { return m_addDate; }
    void setAddDate(const QDateTime &date) { m_addDate = date; }
    qint32 status() const { return m_status; }
    void setStatus(qint32 status) { m_status = status; }

    // The image at the thumbnail path when that file exists, else the default thumbnail; loaded once.
    QImage thumbnail();
    void setThumbnail(const QImage &image) { m_thumbnail = image; }

    QString playlistName() const { return m_playlistName; }
    void setPlaylistName(const QString &name) { m_playlistName = name; }
    QString playlistUId() const { return m_playlistUId; }
    void setPlaylistUId(const QString &uid) { m_playlistUId = uid; }
    qint64 playlistIndex() const { return m_playlistIndex; }
    void setPlaylistIndex(qint64 index) { m_playlistIndex = index; }
    QStringList videoPaths() const { return m_videoPaths; }
    void setVideoPaths(const QStringList &paths) { m_videoPaths = paths; }
    QStringList audioPaths() const { return m_audioPaths; }
    void setAudioPaths(const QStringList &paths) { m_audioPaths = paths; }

    // --- Follow-up conversion ------------------------------------------------------------------
    quint64 taskStatus() const { return m_taskStatus; }
    void setTaskStatus(quint64 status) { m_taskStatus = status; }
    qint32 percent() const { return m_percent; }
    void setPercent(qint32 percent) { m_percent = percent; }
    qint32 prePercent() const { return m_prePercent; }
    void setPrePercent(qint32 percent) { m_prePercent = percent; }
    // "42%".
    QString percentString() const;
    QString taskStateStr() const { return m_taskStateStr; }
    void setTaskStateStr(const QString &text) { m_taskStateStr = text; }
    QString task2StateStr() const { return m_task2StateStr; }
    void setTask2StateStr(const QString &text) { m_task2StateStr = text; }
    QString taskFinishStr() const { return m_taskFinishStr; }
    void setTaskFinishStr(const QString &text) { m_taskFinishStr = text; }
    QString covertedFilePath() const { return m_covertedFilePath; }
    void setCovertedFilePath(const QString &path) { m_covertedFilePath = path; }
    QVariantMap convertParam() const { return m_convertParam; }
    void setConvertParam(const QVariantMap &param) { m_convertParam = param; }
    bool isReplace() const { return m_isReplace; }
    void setIsReplace(bool on) { m_isReplace = on; }
    bool isOpenConvertedFile() const { return m_isOpenConvertedFile; }
    void setIsOpenConvertedFile(bool on) { m_isOpenConvertedFile = on; }
    bool isAddToItunes() const { return m_isAddToItunes; }
    void setIsAddToItunes(bool on) { m_isAddToItunes = on; }
    // The converted file replaces the download.
    bool isDownAndConvertOneMode() const { return m_isDownAndConvertOneMode; }
    void setIsDownAndConvertOneMode(bool on) { m_isDownAndConvertOneMode = on; }

    // The running conversion. The conversion queue owns it; the record only refers to it, and sees
    // null once the queue has let it go. Setting a task makes this record its observer and sets the
    // task status to queued; null forgets the task. Main thread.
    std::shared_ptr<ConvertTaskLink> converterItem() const;
    void setConverterItem(const std::shared_ptr<ConvertTaskLink> &task);

    // Observers are not owned; one added twice is kept once. Safe from any thread.
    void addDelegate(DownloadedItemDelegate *observer);
    void removeDelegate(DownloadedItemDelegate *observer);
    // Tells the observers that the file data changed.
    void notifyDataChange();
    // Tells the observers of a progress or state change made by another owner of the task fields
    // (the transfer of a file to a device). Main thread.
    void notifyTaskProgress(int percent);
    void notifyTaskState();

    // Conversion reports (any thread).
    void mediaConvertStartTask(ConvertTaskLink &task) override;
    void mediaConvertProgressTask(ConvertTaskLink &task) override;
    void mediaConvertWillPauseTask(ConvertTaskLink &task) override;
    void mediaConvertWillExportToiTunes(ConvertTaskLink &task) override;
    void mediaConvertEndTask(ConvertTaskLink &task) override;

    // After a successful conversion (main thread): in one-mode the converted file takes the place of
    // the download (moved next to its output under the download's name, the download trashed only once
    // the move succeeded, and the database row updated); otherwise the record notes the converted
    // file's size. Either way the resolution becomes the output's height and the status finished.
    // With a file worker set, the one-mode file work and the row's update are handed to it, and the
    // record stays busy (status 1) until applyOneModeResult lands.
    void finishConvertAfterDoSomething(const TaskReport &report);

    // What the file work of a one-mode finish did: the record's file now (empty: the move failed and
    // the download stays), its size (-1: unknown), why the move failed, and the download when the
    // Trash refused it (it stays where it was).
    struct OneModeResult
    {
        QString target;
        qint64 size = -1;
        QString error;
        QString keptDownload;
    };
    // The file work itself, on any thread: moves output next to itself under name (the download's name
    // with the output's extension, made free), then moves the download to the Trash; a download the
    // Trash refuses is kept, never removed for good (the record's finish text then says so).
    static OneModeResult replaceDownloadWithOutput(const QString &download, const QString &name, const QString &output);
    // Takes the outcome of the file work (main thread): the record's file and size, status finished.
    void applyOneModeResult(const OneModeResult &result);
    // Who does the one-mode file work off the main thread: it gets the record and the output, and
    // calls applyOneModeResult on the main thread when done (and stores the record).
    using OneModeFileWorker = std::function<void(DownloadedItem &item, const QString &output)>;
    void setOneModeFileWorker(OneModeFileWorker worker) { m_oneModeFileWorker = std::move(worker); }

    // "1 hour remaining", "1.5 minutes remaining"...: the text shown for the seconds left.
    static QString remainingTimeText(quint64 seconds);
    // path when nothing exists there; else "<base>(n).<ext>" in the same folder for the first free n
    // from 1, where a base already ending in "(digits)" drops that counter first.
    static QString getUnUsedLocalFileName(const QString &path);
    // What became of a file the person asked to delete (with the Trash road below).
    struct TrashOutcome
    {
        enum Kind {
            Nothing, // no path, or nothing there
            Trashed,
            Folder, // left where it is, as each of the next three
            Link,
            NotAFile, // a device, a FIFO, a socket
            Refused, // the Trash refused it (another file system, no Trash folder): kept
        };
        Kind kind = Nothing;
        QString path;
    };
    // Moves the file at path to the Trash (through mover when one is given, else the desktop's Trash).
    // A download is a file: only a regular file takes this road. A folder, a device or a link (and what it
    // leads to) that a stored row names is left where it is, and so is a file the Trash refuses; nothing
    // is ever removed for good here.
    using TrashMover = std::function<bool(const QString &path, QString *error)>;
    static TrashOutcome moveFileToTrash(const QString &path, const TrashMover &mover = {});
    // The words that tell the person which of those files were left where they are, one line each;
    // empty when none was.
    static QString keptFilesText(const QList<TrashOutcome> &outcomes);
    // Discards a file the app wrote (a stopped conversion's output) by the same road; where the Trash
    // refuses it, it is removed only when it lies in the app's own folders.
    static void deleteFileToTrash(const QString &path);

private:
    enum class Report { Start, Progress, End };
    void applyReport(Report kind, const TaskReport &report);
    void applyStart();
    void applyProgress(const TaskReport &report);
    void applyEnd(const TaskReport &report);
    void takeOneModeResult(const OneModeResult &result);
    template<class Fn> void notifyObservers(Fn fn);

    QDateTime m_addDate;
    qint32 m_status = 0;
    quint64 m_taskStatus = TaskNone;
    qint32 m_percent = 0;
    qint32 m_prePercent = 0;
    QString m_taskStateStr;
    QString m_task2StateStr;
    QString m_taskFinishStr;
    QString m_covertedFilePath;
    QVariantMap m_convertParam;
    std::weak_ptr<ConvertTaskLink> m_converterItem; // guarded by m_delegatesMutex
    bool m_isReplace = false;
    bool m_isOpenConvertedFile = false;
    bool m_isAddToItunes = false;
    bool m_isDownAndConvertOneMode = false;
    QString m_playlistName;
    QString m_playlistUId;
    qint64 m_playlistIndex = 0;
    QStringList m_videoPaths;
    QStringList m_audioPaths;
    QImage m_thumbnail;
    bool m_thumbnailLoaded = false;
    OneModeFileWorker m_oneModeFileWorker;

    mutable std::mutex m_delegatesMutex; // guards m_delegates and m_converterItem
    std::vector<DownloadedItemDelegate *> m_delegates;
};
