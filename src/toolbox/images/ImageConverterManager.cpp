/*
 * Converts a list of images on a dispatch pool, one batch at a time, and reports to a delegate on
 * the main thread. startConvert() queues one job per image; each job sets its image's status and
 * then posts its report. The jobs share a batch record, which outlives the manager if need be.
 */
#include "ImageConverterManager.h"

#include "MainThread.h"
#include "YYDispatchQueuePool.h"

// What one batch shares with its jobs; the jobs keep it alive.
struct ImageConverterManager::Batch
{
    ImageConverterManager *manager = nullptr; // cleared when the manager goes away (main thread)
    QList<IM_ImageItemCtrlPtr> tasks;
    // Raised by the workers, so it can run ahead of reported.
    std::atomic<quint64> finished {0};
    quint64 total = 0;
    std::atomic<bool> canceled {false};
    bool working = true; // main thread
    quint64 reported = 0; // main thread
};

ImageConverterManager::ImageConverterManager() = default;

ImageConverterManager::~ImageConverterManager()
{
    // Jobs still queued will mark their images as cancelled, and late reports find no manager to
    // call.
    if (m_batch) {
        m_batch->manager = nullptr;
        m_batch->canceled = true;
    }
}

ImageConverterManager &ImageConverterManager::sharedManager()
{
    static ImageConverterManager manager;
    return manager;
}

void ImageConverterManager::setDelegate(ImageConverterManagerDelegate *delegate)
{
    m_delegate = delegate;
}

ImageConverterManagerDelegate *ImageConverterManager::delegate() const
{
    return m_delegate;
}

bool ImageConverterManager::isWorking() const
{
    return m_batch && m_batch->working;
}

bool ImageConverterManager::isCanceled() const
{
    return m_batch && m_batch->canceled.load();
}

quint64 ImageConverterManager::finishedTasks() const
{
    return m_batch ? m_batch->finished.load() : 0;
}

quint64 ImageConverterManager::totalTasks() const
{
    return m_batch ? m_batch->total : 0;
}

bool ImageConverterManager::startConvert(const QList<IM_ImageItemCtrlPtr> &items)
{
    if (isWorking() || items.isEmpty())
        return false;
    auto batch = std::make_shared<Batch>();
    batch->manager = this;
    batch->tasks = items;
    batch->total = quint64(items.size());
    for (const IM_ImageItemCtrlPtr &item : items)
        item->setStatus(IM_ImageItemCtrl::Waiting);
    // Set before the delegate hears of the start, so isWorking() and totalTasks() already describe
    // this batch.
    m_batch = batch;
    if (m_delegate)
        m_delegate->imageConverterManagerWillStart();

    YYDispatchQueuePool &pool = m_pool ? *m_pool : YYDispatchQueuePool::defaultPoolForQOS(4);
    for (const IM_ImageItemCtrlPtr &item : items) {
        pool.queue().async([batch, item] {
            if (batch->canceled.load())
                item->setStatus(IM_ImageItemCtrl::Cancelled);
            else
                item->setStatus(item->convert() ? IM_ImageItemCtrl::Converted : IM_ImageItemCtrl::Failed);
            // Failed and cancelled images count as well.
            batch->finished.fetch_add(1);
            dispatchOnMainThread([batch, item] {
                // Counted again here, so that the end is reported after every image's report.
                const bool last = ++batch->reported == batch->total;
                ImageConverterManager *manager = batch->manager;
                // Cleared before the delegate is called, so isWorking() is already false during
                // the last image's report.
                if (last)
                    batch->working = false;
                // A report from a batch that has since been replaced is dropped.
                if (!manager || manager->m_batch != batch || !manager->m_delegate)
                    return;
                manager->m_delegate->imageConverterManagerDidFinishOneTask(item);
                // Tested again because the call above may have removed the delegate.
                if (last && manager->m_delegate)
                    manager->m_delegate->imageConverterManagerDidFinishAllTasks();
            });
        });
    }
    return true;
}

void ImageConverterManager::cancelConvert()
{
    // A conversion already running is completed; jobs that start later only mark their image, and
    // the reports still arrive.
    if (isWorking())
        m_batch->canceled = true;
}
