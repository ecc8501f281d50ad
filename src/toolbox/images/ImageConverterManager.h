#pragma once

#include "ImageConverterManagerDelegate.h"

#include <QList>

#include <atomic>
#include <memory>

class YYDispatchQueuePool;

// Converts a batch of images in parallel, one job per image on the default queue pool, and reports
// the start, each finished image and the end to its delegate on the main thread. One batch at a time.
//
// Cancel marks the images not yet started as cancelled; images being written finish. The end is
// reported once, also after a cancel. Main thread only.
class ImageConverterManager
{
public:
    ImageConverterManager();
    ~ImageConverterManager();
    ImageConverterManager(const ImageConverterManager &) = delete;
    ImageConverterManager &operator=(const ImageConverterManager &) = delete;

    static ImageConverterManager &sharedManager();

    void setDelegate(ImageConverterManagerDelegate *delegate);
    ImageConverterManagerDelegate *delegate() const;
    // The pool the jobs run on (default: the shared default pool).
    void setQueuePool(YYDispatchQueuePool *pool) { m_pool = pool; }

    // False when a batch is running or the list is empty.
    bool startConvert(const QList<IM_ImageItemCtrlPtr> &items);
    void cancelConvert();

    bool isWorking() const;
    bool isCanceled() const;
    quint64 finishedTasks() const;
    quint64 totalTasks() const;

private:
    struct Batch;
    std::shared_ptr<Batch> m_batch;
    ImageConverterManagerDelegate *m_delegate = nullptr;
    YYDispatchQueuePool *m_pool = nullptr;
};
