#include "DownloadedStore.h"

#include "AtomicFile.h"
#include "DataBaseManager.h"
#include "IM_Logger.h"
#include "JsonJournal.h"
#include "MainThread.h"
#include "SerialQueue.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr qint64 kMaxJournalBytes = 16 * 1024 * 1024;
constexpr int kMaxBackoffSteps = 6;

quintptr identityOf(const DownloadedItem &item)
{
    return reinterpret_cast<quintptr>(&item);
}

// The fields the table keeps, so that a record read back from the journal is stored as it would have
// been.
QJsonObject toJson(const DownloadedItem &item)
{
    return {{QStringLiteral("pageURL"), item.pageURL()},
            {QStringLiteral("filePath"), item.filePath()},
            {QStringLiteral("thumbnailPath"), item.thumbnailPath()},
            {QStringLiteral("time"), item.time()},
            {QStringLiteral("size"), QString::number(item.videoSize())},
            {QStringLiteral("status"), item.status()},
            {QStringLiteral("resolution"), item.resolution()},
            {QStringLiteral("addDate"), DataBaseManager::dateText(item.addDate())},
            {QStringLiteral("convertedPath"), item.covertedFilePath()},
            {QStringLiteral("webIconPath"), item.webIconPath()},
            {QStringLiteral("subtitlePath"), item.storedSubtitlePath()},
            {QStringLiteral("playlistName"), item.playlistName()},
            {QStringLiteral("playlistUID"), item.playlistUId()},
            {QStringLiteral("playlistIndex"), QString::number(item.playlistIndex())}};
}

std::shared_ptr<DownloadedItem> fromJson(const QJsonObject &o)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setPageURL(o.value(QStringLiteral("pageURL")).toString());
    item->setFilePath(o.value(QStringLiteral("filePath")).toString());
    item->setThumbnailPath(o.value(QStringLiteral("thumbnailPath")).toString());
    item->setTime(o.value(QStringLiteral("time")).toDouble());
    item->setVideoSize(o.value(QStringLiteral("size")).toString().toLongLong());
    item->setStatus(o.value(QStringLiteral("status")).toInt());
    item->setResolution(o.value(QStringLiteral("resolution")).toInt());
    item->setAddDate(DataBaseManager::dateFromText(o.value(QStringLiteral("addDate")).toString()));
    item->setCovertedFilePath(o.value(QStringLiteral("convertedPath")).toString());
    item->setWebIconPath(o.value(QStringLiteral("webIconPath")).toString());
    item->setSubtitlePath(o.value(QStringLiteral("subtitlePath")).toString());
    item->setPlaylistName(o.value(QStringLiteral("playlistName")).toString());
    item->setPlaylistUId(o.value(QStringLiteral("playlistUID")).toString());
    item->setPlaylistIndex(o.value(QStringLiteral("playlistIndex")).toString().toLongLong());
    return item;
}

} // namespace

struct DownloadedStore::State
{
    QHash<quintptr, qint32> byRecord; // live record -> the ID its insert got

    // --- Records that have not landed yet ----------------------------------------------------------
    struct Waiting
    {
        quintptr key = 0; // the live record; 0 for one read back from the journal, not handed over yet
        std::shared_ptr<DownloadedItem> copy;
        std::function<void(qint32)> done;
        bool told = false; // done has had its -1
        bool fromJournal = false;
    };
    std::vector<Waiting> waiting; // in finishing order
    QString journalPath;
    bool journalRead = false;
    bool journalOnDisk = false;
    bool journalHoldsWaiting = true; // the last write of the journal held every waiting record
    int failedRounds = 0;
    std::chrono::steady_clock::time_point lastFailure; // of the latest try, when it left records waiting

    Waiting *waitingFor(quintptr key)
    {
        const auto it
            = std::find_if(waiting.begin(), waiting.end(), [key](const Waiting &w) { return key && w.key == key; });
        return it == waiting.end() ? nullptr : &*it;
    }

    // The journal of an earlier run is read before this run writes its own.
    void readJournal()
    {
        if (journalRead)
            return;
        DataBaseManager &library = DataBaseManager::defaultManager();
        if (library.dataBasePath().isEmpty())
            library.loadDataBase();
        const QString database = library.dataBasePath();
        if (database.isEmpty())
            return;
        journalRead = true;
        journalPath = database + QStringLiteral(".unrecorded");
        // Only a regular file of ours is read, and within a bound. Anything else there is set aside
        // by the read, and this run's journal takes the name; so is a damaged journal, whose whole
        // records are recorded all the same. One that cannot be read is left as it is, and nothing of
        // this run is written over it.
        const JsonJournal::Read read
            = JsonJournal::read(journalPath, kMaxJournalBytes, QStringLiteral("Downloaded table"));
        if (!read.found)
            return;
        journalOnDisk = read.writable;
        if (!read.writable)
            journalPath.clear();
        for (const QJsonValue &entry : read.records) {
            auto copy = fromJson(entry.toObject());
            if (copy->filePath().isEmpty())
                continue;
            waiting.push_back({0, std::move(copy), {}, true, true});
        }
        // What was read of a damaged journal is kept at its name again at once: until it lands, it is
        // nowhere else.
        if (read.damaged && !waiting.empty())
            writeJournal();
        IM_Logger::info(QStringLiteral("Downloaded table: %1 finished downloads an earlier run could not record")
                            .arg(waiting.size()));
    }

    // Whether the journal now holds what waits.
    bool writeJournal()
    {
        if (journalPath.isEmpty())
            return journalHoldsWaiting = false;
        if (waiting.empty()) {
            if (journalOnDisk)
                journalOnDisk = !QFile::remove(journalPath);
            return true;
        }
        QJsonArray entries;
        for (const Waiting &w : waiting)
            entries.append(toJson(*w.copy));
        QString error;
        journalHoldsWaiting
            = writeFileAtomically(journalPath, QJsonDocument(entries).toJson(QJsonDocument::Compact), &error);
        if (!journalHoldsWaiting) {
            IM_Logger::error(QStringLiteral("Downloaded table: cannot keep the unrecorded downloads: %1").arg(error));
            return false;
        }
        journalOnDisk = true;
        QFile::setPermissions(journalPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

    // Inserts what waits, oldest first, stopping at the first the file refuses (the rest would wait
    // the same). A record that comes in within a retry's pause of a refused try waits for the retry
    // instead (each try may wait for the lock, and the queue's other work and the quit behind it),
    // unless force. Answers whether nothing waits any more.
    bool recordWaiting(bool changed = false, bool force = true)
    {
        readJournal();
        DataBaseManager &library = DataBaseManager::defaultManager();
        bool landed = false;
        const bool tryNow = force || failedRounds == 0
            || std::chrono::steady_clock::now() - lastFailure >= std::chrono::milliseconds(retryMs().load());
        while (tryNow && !waiting.empty()) {
            Waiting &first = waiting.front();
            // An earlier run may have recorded it and ended before its journal said so.
            if (first.fromJournal && library.isTheFileInDataBase(first.copy->filePath())) {
                waiting.erase(waiting.begin());
                changed = true;
                continue;
            }
            const qint32 id = library.insertDownloadedItem(*first.copy);
            if (id <= 0)
                break;
            landed = true;
            if (first.key)
                byRecord.insert(first.key, id);
            if (first.done)
                dispatchOnMainThread([done = first.done, id] { done(id); });
            waiting.erase(waiting.begin());
            changed = true;
        }
        const bool kept = !changed || writeJournal();
        for (Waiting &w : waiting) {
            if (!w.told && w.done)
                dispatchOnMainThread([done = w.done, kept] { done(kept ? -1 : kNotKept); });
            w.told = true;
        }
        if (tryNow) {
            failedRounds = waiting.empty() || landed ? 0 : std::min(failedRounds + 1, kMaxBackoffSteps);
            lastFailure = std::chrono::steady_clock::now();
        }
        return waiting.empty();
    }
};

DownloadedStore::DownloadedStore()
    : m_state(std::make_shared<State>())
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("Library.db Downloaded")))
    , m_retry(std::make_unique<QTimer>())
{
    m_retry->setSingleShot(true);
    QObject::connect(m_retry.get(), &QTimer::timeout, [this] { submit([](State &) { return true; }); });
}

DownloadedStore::~DownloadedStore()
{
    m_retry->stop();
    flush();
    if (!m_finished)
        finish();
    m_queue->shutdown();
}

std::atomic<int> &DownloadedStore::retryMs()
{
    static std::atomic<int> value {2000};
    return value;
}

std::shared_ptr<DownloadedItem> DownloadedStore::snapshot(const DownloadedItem &item)
{
    auto copy = std::make_shared<DownloadedItem>(static_cast<const FileInfoItem &>(item));
    copy->setStrResolution(item.strResolution());
    copy->setAddDate(item.addDate());
    copy->setStatus(item.status());
    copy->setCovertedFilePath(item.covertedFilePath());
    copy->setPlaylistName(item.playlistName());
    copy->setPlaylistUId(item.playlistUId());
    copy->setPlaylistIndex(item.playlistIndex());
    copy->setVideoPaths(item.videoPaths());
    copy->setAudioPaths(item.audioPaths());
    return copy;
}

void DownloadedStore::submit(std::function<bool(State &)> work)
{
    QPointer<QTimer> retry(m_retry.get());
    m_queue->async([state = m_state, work = std::move(work), retry] {
        // A write that landed says the file is free again: what waits goes in right behind it.
        if (work(*state) && !state->waiting.empty())
            state->recordWaiting();
        if (state->waiting.empty())
            return;
        const int pause = retryMs().load() << state->failedRounds;
        dispatchOnMainThread([retry, pause] {
            if (retry && !retry->isActive())
                retry->start(pause);
        });
    });
}

void DownloadedStore::readAll(std::function<void(Items)> done, std::function<Items(const Items &)> prepare)
{
    submit([done = std::move(done), prepare = std::move(prepare)](State &state) {
        // What an earlier run could not record goes in first: it finished before anything of this run.
        state.recordWaiting();
        Items items = DataBaseManager::defaultManager().getAllDownloadedItems().value_or(Items());
        // Those that still wait are listed all the same; each becomes the live record of its entry.
        for (State::Waiting &w : state.waiting) {
            if (w.key)
                continue;
            auto live = snapshot(*w.copy);
            w.key = identityOf(*live);
            items.append(std::move(live));
        }
        if (prepare) {
            for (const auto &changed : prepare(items)) {
                if (State::Waiting *w = state.waitingFor(identityOf(*changed))) {
                    w->copy = snapshot(*changed);
                    state.writeJournal();
                } else
                    DataBaseManager::defaultManager().updateDownloadedItem(*changed);
            }
        }
        dispatchOnMainThread([done, items = std::move(items)] { done(items); });
        return false;
    });
}

void DownloadedStore::insert(const DownloadedItem &item, std::function<void(qint32)> done)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    submit([copy, key, done = std::move(done)](State &state) {
        state.readJournal();
        // Behind the records that already wait, if any: the library keeps the order they finished in.
        state.waiting.push_back({key, copy, done, false, false});
        state.recordWaiting(true, false);
        return false;
    });
}

void DownloadedStore::whenRecorded(const DownloadedItem &item, std::function<void(qint32)> done)
{
    const quintptr key = identityOf(item);
    m_queue->async([state = m_state, key, done = std::move(done)] {
        if (State::Waiting *w = state->waitingFor(key))
            w->done = done;
        else if (const qint32 id = state->byRecord.value(key); id > 0 && done)
            dispatchOnMainThread([done, id] { done(id); });
    });
}

void DownloadedStore::update(const DownloadedItem &item)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    submit([copy, key](State &state) {
        if (State::Waiting *w = state.waitingFor(key)) {
            w->copy = copy;
            state.writeJournal();
            return false;
        }
        if (copy->downloadID() <= 0)
            copy->setDownloadID(state.byRecord.value(key));
        return copy->downloadID() > 0 && DataBaseManager::defaultManager().updateDownloadedItem(*copy);
    });
}

void DownloadedStore::remove(const DownloadedItem &item)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    submit([copy, key](State &state) {
        if (State::Waiting *w = state.waitingFor(key)) {
            state.waiting.erase(state.waiting.begin() + (w - state.waiting.data()));
            state.writeJournal();
            return false;
        }
        if (copy->downloadID() <= 0)
            copy->setDownloadID(state.byRecord.value(key));
        // The record may be freed and its address reused by a new one.
        state.byRecord.remove(key);
        return copy->downloadID() > 0 && DataBaseManager::defaultManager().deleteDownloadedItem(*copy);
    });
}

void DownloadedStore::replaceDownload(const DownloadedItem &item, const QString &output,
                                      std::function<void(const DownloadedItem::OneModeResult &)> done)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    submit([copy, key, output, done = std::move(done)](State &state) {
        const DownloadedItem::OneModeResult result
            = DownloadedItem::replaceDownloadWithOutput(copy->filePath(), copy->fileName(), output);
        copy->applyOneModeResult(result);
        bool wrote = false;
        if (State::Waiting *w = state.waitingFor(key)) {
            w->copy = copy;
            state.writeJournal();
        } else {
            if (copy->downloadID() <= 0)
                copy->setDownloadID(state.byRecord.value(key));
            wrote = copy->downloadID() > 0 && DataBaseManager::defaultManager().updateDownloadedItem(*copy);
        }
        if (done)
            dispatchOnMainThread([done, result] { done(result); });
        return wrote;
    });
}

void DownloadedStore::perform(std::function<void()> work)
{
    m_queue->async(std::move(work));
}

void DownloadedStore::flush()
{
    m_queue->sync([] {});
}

void DownloadedStore::finish()
{
    m_finished = true;
    m_retry->stop();
    m_queue->sync([state = m_state] {
        if (state->waiting.empty() || state->recordWaiting())
            return;
        QStringList files;
        for (const State::Waiting &w : state->waiting)
            files << w.copy->filePath();
        if (state->journalHoldsWaiting) {
            IM_Logger::error(QStringLiteral("Downloaded table: %1 finished downloads could not be recorded; they are "
                                            "kept in %2 for the next start, which lists and records them: %3")
                                 .arg(state->waiting.size())
                                 .arg(state->journalPath, files.join(QStringLiteral(", "))));
        } else {
            IM_Logger::error(QStringLiteral("Downloaded table: %1 finished downloads could not be recorded, nor kept "
                                            "for the next start (the journal %2 cannot be written); their files "
                                            "stay: %3")
                                 .arg(state->waiting.size())
                                 .arg(state->journalPath, files.join(QStringLiteral(", "))));
        }
    });
}

bool DownloadedStore::hasWaitingRecords()
{
    bool waiting = false;
    m_queue->sync([&] { waiting = !m_state->waiting.empty(); });
    return waiting;
}
