#pragma once

#include "DownloadedItem.h"

#include <QList>

#include <atomic>
#include <functional>
#include <memory>

class QTimer;
class SerialQueue;

// Writes the library's records to the "Downloaded" table of the library database on a queue of its
// own, so the main thread never waits for the disk. Each write takes a copy of the record made on the
// caller's thread; answers come back on the main thread.
//
// A record inserted a moment ago has no ID yet on the main thread: updates and deletes made before
// the ID arrives find its row through the live record they were made from (identity only; the live
// record is never read on the queue).
//
// A record the file does not take (another program holds it locked, the disk is full) is not
// dropped: it waits, in finishing order, and is kept in a journal beside the file ("Library.db
// .unrecorded") so that a crash loses it neither. It is tried again after each write that lands, on a
// timer that backs off while it keeps failing, once more at quit, and at the next start; changes
// made to it meanwhile go into it.
class DownloadedStore
{
public:
    using Items = QList<std::shared_ptr<DownloadedItem>>;

    DownloadedStore();
    ~DownloadedStore();
    DownloadedStore(const DownloadedStore &) = delete;
    DownloadedStore &operator=(const DownloadedStore &) = delete;

    // Every stored record, in table order (empty when the table cannot be read), followed by those an
    // earlier run could not record and that still wait (they have no ID: follow them with
    // whenRecorded). prepare, when given, runs on the queue first and may change records; those it
    // returns are written back.
    void readAll(std::function<void(Items)> done, std::function<Items(const Items &)> prepare = {});
    // Stores a copy; done gets the new ID. When the file does not take it now, done gets -1 first (kept
    // in the journal for the next start), or kNotKept when the journal cannot be written either (the
    // folder is read-only), and the new ID later, once it lands (never, when the record is removed
    // first).
    static constexpr qint32 kNotKept = -2;
    void insert(const DownloadedItem &item, std::function<void(qint32)> done);
    // For a record readAll handed over without an ID: done gets its ID once it lands.
    void whenRecorded(const DownloadedItem &item, std::function<void(qint32)> done);
    void update(const DownloadedItem &item);
    void remove(const DownloadedItem &item);
    // The converted file of a one-mode conversion takes the download's place and the row follows, both
    // on the queue; done gets the outcome on the main thread (for the live record).
    void replaceDownload(const DownloadedItem &item, const QString &output,
                         std::function<void(const DownloadedItem::OneModeResult &)> done);
    // Runs other work on the queue, after what was asked before (tests hold the queue with it).
    void perform(std::function<void()> work);
    // Returns once every write asked for so far is done.
    void flush();
    // At quit: one more try for the records still waiting (a file still locked is waited for once, a
    // few seconds at most); what still does not land stays in the journal for the next start.
    void finish();
    // Whether records wait for the file.
    bool hasWaitingRecords();

    // The first pause before a waiting record is tried again (it doubles while tries fail, up to 64
    // times). Tests shorten it before creating a store.
    static std::atomic<int> &retryMs();

    // A copy of the fields the table keeps.
    static std::shared_ptr<DownloadedItem> snapshot(const DownloadedItem &item);

private:
    struct State;
    // Runs work on the queue, then tries the waiting records when work wrote to the file (work says
    // so); arms the retry while some still wait.
    void submit(std::function<bool(State &)> work);

    std::shared_ptr<State> m_state; // touched on the queue only
    std::unique_ptr<SerialQueue> m_queue;
    std::unique_ptr<QTimer> m_retry;
    bool m_finished = false;
};
