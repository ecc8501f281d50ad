#pragma once

#include "DownloadingRecord.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class SerialQueue;
struct sqlite3;

// The download queue's rows in the "Downloading" table of Library.db. Every database access runs on a
// worker thread of its own, in the order the calls were made, so the main thread never waits for the
// disk; each change is committed at once (write-ahead log), so a process that is killed loses no row
// it had handed over.
//
// A change the file does not take (another program holds it locked, the disk is full) is not
// dropped: the latest change of each row waits, is kept in a journal beside the file ("Library.db
// .unsaved"), and is tried again every little while until it lands, also at the next start. Changes
// that keep failing are reported once to the owner.
//
// Created and called on the main thread.
class DownloadingStore
{
public:
    DownloadingStore();
    ~DownloadingStore(); // writes what is pending first; what still cannot land stays in the journal
    DownloadingStore(const DownloadingStore &) = delete;
    DownloadingStore &operator=(const DownloadingStore &) = delete;

    using LoadedFn = std::function<void(const QList<DownloadingRecord> &records, qint32 maxDownloadID)>;
    // Opens the file (creating the table when it lacks it), reads the rows in queue order (with the
    // changes an earlier run could not write) and hands them, with the highest ID of both tables, to
    // loaded on the main thread. A file that is not the library's, or is damaged, is left as it is
    // and gives no rows; later changes then wait in the journal.
    void open(const QString &path, LoadedFn loaded);
    // Reserves count download IDs in a row for the queue, above every ID the file holds and at least
    // floor (see DownloadIDs), and hands the first to reserved on the main thread (-1: none left).
    void reserveIDs(qint32 floor, qint32 count, std::function<void(qint32 first)> reserved);
    // The same, waiting for the answer (after every earlier call); for a quit, which waits anyway.
    qint32 reserveIDsNow(qint32 floor, qint32 count);
    void save(const DownloadingRecord &record);
    void remove(qint32 downloadID);
    // Returns when every earlier call has been tried on the file.
    void flush();
    // Whether changes are waiting for the file.
    bool hasUnsavedChanges();
    // A file that cannot be written (its folder or file is read-only, a folder stands in place of a
    // journal file) is opened for reading: its rows are loaded, and every change waits (logged with the
    // cause). Known once loaded has been called.
    bool isReadOnly() const;

    // Called on the main thread, once a change has failed for a while: why.
    using WriteProblemFn = std::function<void(const QString &why)>;
    void setWriteProblemHandler(WriteProblemFn handler);

    // How long a write waits for a lock, how long between tries, and how long failures last before
    // they are reported. Tests shorten them before creating a store.
    struct Timing
    {
        std::atomic<int> busyMs {5000};
        std::atomic<int> retryMs {2000};
        std::atomic<int> reportAfterMs {30000};
    };
    static Timing &timing();

private:
    struct Connection;
    // Runs the change (if any) on the worker, then tries what is pending; a failure arms the retry.
    void submit(std::function<void(Connection &)> change);

    std::shared_ptr<Connection> m_connection; // touched on the worker only
    std::unique_ptr<SerialQueue> m_queue;
    std::unique_ptr<QTimer> m_retry;
    std::shared_ptr<WriteProblemFn> m_problem; // read on the main thread only
    std::shared_ptr<std::atomic<bool>> m_readOnly; // set on the worker before loaded is called
};
