#pragma once

#include "DownloadingRecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class SerialQueue;
struct sqlite3;

// The download queue's rows in the "Downloading" table of Library.db. Every database access runs on a
// worker thread of its own, in the order the calls were made, so the main thread never waits for the
// disk; each change is committed at once (write-ahead log), so a process that is killed loses no row
// it had handed over.
//
// Created and called on the main thread.
class DownloadingStore
{
public:
    DownloadingStore();
    ~DownloadingStore(); // writes what is pending first
    DownloadingStore(const DownloadingStore &) = delete;
    DownloadingStore &operator=(const DownloadingStore &) = delete;

    using LoadedFn = std::function<void(const QList<DownloadingRecord> &records, qint32 maxDownloadID)>;
    // Opens the file (creating the table when it lacks it), reads the rows in queue order and hands
    // them, with the highest ID of both tables, to loaded on the main thread. A file that cannot be
    // opened gives no rows; later saves then do nothing.
    void open(const QString &path, LoadedFn loaded);
    void save(const DownloadingRecord &record);
    void remove(qint32 downloadID);
    // Returns when every earlier call has reached the file.
    void flush();

private:
    struct Connection;
    std::shared_ptr<Connection> m_connection; // touched on the worker only
    std::unique_ptr<SerialQueue> m_queue;
};
