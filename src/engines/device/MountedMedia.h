#pragma once

#include "IMedia.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A media file on a device that is mounted as a disk; the device path is the local path under the
// mount point. Writing copies the file under a temporary name beside the target and renames it once
// the copy is complete.
class MountedMedia : public IMedia, public std::enable_shared_from_this<MountedMedia>
{
public:
    MountedMedia(qint64 id, QString path, bool video);

    qint64 Id() const override { return m_id; }
    QString title() const override;
    // The name the last write gave the file, when the device could not hold the name asked for.
    QString path() const override;
    qint64 filesize() const override;
    QDateTime modifiedTime() const override;
    int category() const override { return m_video ? 0x2 : 0x1; }
    bool isVideo() const override { return m_video; }
    // Read from the file itself (once): the card knows no lengths.
    double duration() const override;

    // Made with std::make_shared: the copy keeps the entry alive while it runs.
    IAsyncTaskPtr downloadThumbnail(const QString &picturePath, const QSize &size,
                                    IAsyncTaskDelegate *delegate) override;
    IAsyncTaskPtr write(const QString &sourcePath, IAsyncTaskDelegate *delegate) override;
    bool setCopySource(CopySource source) override;
    QString writeNote() const override;
    bool writeRanOutOfSpace() const override;
    bool writeFoundNameTaken() const override;
    bool writeFoundReadOnly() const override;
    QString writeRefusedName() const override;
    QString writeSavedAs() const override;

    // What a copy has to say beside whether it was made.
    struct CopyReport
    {
        bool noSpace = false; // the disk was full (or the file too large for it)
        bool nameTaken = false; // a file took the name while the copy ran
        bool readOnly = false; // the device is mounted read-only
        bool refusedName = false; // the device's file system cannot hold the name
        // refusedName rests on an answer that may also mean "not permitted": the name counts as the
        // reason only once the file goes under a name the device can hold.
        bool refusedNameSuspected = false;
        QString refusedPath; // in a write: the path whose name the device refused
        QString savedAs; // the path the file went under in place of a name the device refused
        QString note; // from the copy source: what it could not do
    };
    // Copies source to dest through a temporary file, reporting whole percents. True once the copy is
    // on the disk under its name: the file and then its folder are flushed (a card may be pulled the
    // moment the transfer says it is done). False on any error (the temporary file is removed, dest is
    // untouched).
    // stop (may be null): raised, the copy ends early, removes what it wrote and returns false.
    // copySource (may be empty): asked first for the bytes to write in place of the source's own.
    static bool copyFile(const QString &source, const QString &dest, const std::function<void(int)> &progress,
                         const std::atomic<bool> *stop = nullptr, const CopySource &copySource = {},
                         CopyReport *report = nullptr);

    // Removes below root the temporary files of copies that never ended (the device went away, the
    // app was killed), leaving those of copies under way now. Answers how many went.
    static int removeLeftoverCopies(const QString &root);
    // True for the name copyFile gives its temporary file.
    static bool isTemporaryName(const QString &fileName);

    // Tests: what flushes a file (folder false) or the folder that holds it: 0 or an errno value.
    // Empty restores the real one.
    using SyncFunction = std::function<int(const QString &path, bool folder)>;
    static void setSyncFunctionForTesting(SyncFunction sync);
    // Tests: asked before a copy creates its file on the device; an errno value refuses the creation as
    // the device's file system would (EROFS, EINVAL...), 0 lets it go on. Empty restores the real one.
    using CreateFunction = std::function<int(const QString &path)>;
    static void setCreateFunctionForTesting(CreateFunction create);
    // The path the file goes under on a device that cannot hold the name of path (a FAT card): the
    // characters such cards refuse become "_", and a number keeps the name free.
    static QString fittingPath(const QString &path);

private:
    CopyReport lastReport() const;

    const qint64 m_id;
    QString m_path; // guarded by m_mutex
    const bool m_video;
    mutable std::once_flag m_durationOnce;
    mutable double m_duration = 0;
    mutable std::mutex m_mutex; // guards the path, the copy source and the last report
    CopySource m_copySource;
    CopyReport m_lastReport;
};
