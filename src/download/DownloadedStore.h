#pragma once

#include "DownloadedItem.h"

#include <QList>

#include <functional>
#include <memory>

class SerialQueue;

// Writes the library's records to the "Downloaded" table of the library database on a queue of its
// own, so the main thread never waits for the disk. Each write takes a copy of the record made on the
// caller's thread; answers come back on the main thread.
//
// A record inserted a moment ago has no ID yet on the main thread: updates and deletes made before
// the ID arrives find its row through the live record they were made from (identity only; the live
// record is never read on the queue).
class DownloadedStore
{
public:
    using Items = QList<std::shared_ptr<DownloadedItem>>;

    DownloadedStore();
    ~DownloadedStore();
    DownloadedStore(const DownloadedStore &) = delete;
    DownloadedStore &operator=(const DownloadedStore &) = delete;

    // Every stored record, in table order (empty when the table cannot be read). prepare, when given,
    // runs on the queue first and may change records; those it returns are written back.
    void readAll(std::function<void(Items)> done, std::function<Items(const Items &)> prepare = {});
    // Stores a copy; done gets the new ID (-1 on failure).
    void insert(const DownloadedItem &item, std::function<void(qint32)> done);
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

    // A copy of the fields the table keeps.
    static std::shared_ptr<DownloadedItem> snapshot(const DownloadedItem &item);

private:
    struct Ids;
    std::shared_ptr<Ids> m_ids; // touched on the queue only
    std::unique_ptr<SerialQueue> m_queue;
};
