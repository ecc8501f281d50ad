#include "DownloadedStore.h"

#include "DataBaseManager.h"
#include "MainThread.h"
#include "SerialQueue.h"

#include <QHash>

struct DownloadedStore::Ids
{
    QHash<quintptr, qint32> byRecord; // live record -> the ID its insert got
};

namespace {

quintptr identityOf(const DownloadedItem &item)
{
    return reinterpret_cast<quintptr>(&item);
}

} // namespace

DownloadedStore::DownloadedStore()
    : m_ids(std::make_shared<Ids>())
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("Library.db Downloaded")))
{
}

DownloadedStore::~DownloadedStore()
{
    flush();
    m_queue->shutdown();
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

void DownloadedStore::readAll(std::function<void(Items)> done, std::function<Items(const Items &)> prepare)
{
    m_queue->async([done = std::move(done), prepare = std::move(prepare)] {
        Items items = DataBaseManager::defaultManager().getAllDownloadedItems().value_or(Items());
        if (prepare) {
            for (const auto &changed : prepare(items))
                DataBaseManager::defaultManager().updateDownloadedItem(*changed);
        }
        dispatchOnMainThread([done, items = std::move(items)] { done(items); });
    });
}

void DownloadedStore::insert(const DownloadedItem &item, std::function<void(qint32)> done)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    m_queue->async([ids = m_ids, copy, key, done = std::move(done)] {
        const qint32 id = DataBaseManager::defaultManager().insertDownloadedItem(*copy);
        if (id > 0)
            ids->byRecord.insert(key, id);
        if (done)
            dispatchOnMainThread([done, id] { done(id); });
    });
}

void DownloadedStore::update(const DownloadedItem &item)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    m_queue->async([ids = m_ids, copy, key] {
        if (copy->downloadID() <= 0)
            copy->setDownloadID(ids->byRecord.value(key));
        if (copy->downloadID() > 0)
            DataBaseManager::defaultManager().updateDownloadedItem(*copy);
    });
}

void DownloadedStore::remove(const DownloadedItem &item)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    m_queue->async([ids = m_ids, copy, key] {
        if (copy->downloadID() <= 0)
            copy->setDownloadID(ids->byRecord.value(key));
        // The record may be freed and its address reused by a new one.
        ids->byRecord.remove(key);
        if (copy->downloadID() > 0)
            DataBaseManager::defaultManager().deleteDownloadedItem(*copy);
    });
}

void DownloadedStore::replaceDownload(const DownloadedItem &item, const QString &output,
                                      std::function<void(const DownloadedItem::OneModeResult &)> done)
{
    const auto copy = snapshot(item);
    const quintptr key = identityOf(item);
    m_queue->async([ids = m_ids, copy, key, output, done = std::move(done)] {
        const DownloadedItem::OneModeResult result
            = DownloadedItem::replaceDownloadWithOutput(copy->filePath(), copy->fileName(), output);
        copy->applyOneModeResult(result);
        if (copy->downloadID() <= 0)
            copy->setDownloadID(ids->byRecord.value(key));
        if (copy->downloadID() > 0)
            DataBaseManager::defaultManager().updateDownloadedItem(*copy);
        if (done)
            dispatchOnMainThread([done, result] { done(result); });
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
