#pragma once

#include "ZQImageLoaderDelegate.h"

#include <QStringList>

#include <memory>

// Reads image files into image items, one job per file on the default queue pool, and reports the
// start and the end of each load to its delegate on the main thread.
//
// One load at a time: a load asked for while one runs is refused (loadFiles answers false, nothing is
// reported for it). A load of no paths ends at once with an empty result. Cancelling skips the files
// not yet read; the end is still reported, listing them as cancelled. The delegate must outlive the
// loader or be cleared; destroying the loader cancels its load and reports nothing more.
// Main thread only.
class ZQImageLoader
{
public:
    enum State { Idle = 0, Loading = 1, Finished = 3 };

    ZQImageLoader();
    ~ZQImageLoader();
    ZQImageLoader(const ZQImageLoader &) = delete;
    ZQImageLoader &operator=(const ZQImageLoader &) = delete;

    // fastLoadType is not used. False when a load is running.
    bool loadFiles(const QStringList &paths, int fastLoadType, ZQImageLoaderDelegate *delegate);
    // Asks the running load to skip the files not yet read; its end report follows as usual.
    void cancelLoads();
    int mediaLoadState() const;

private:
    struct Run;
    static void finish(const std::shared_ptr<Run> &run);
    std::shared_ptr<Run> m_run; // the latest load
};
