#pragma once

#include "MediaProbe.h"
#include "ZQMediaLoader.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class SerialWorker;

// The real loader: FFmpeg and libdvdread on one worker thread, with the delegate conversation driven
// from the main thread. Each file is one job on the worker; the main thread asks the delegate its
// per-file questions between jobs, so no thread ever waits for another and nothing blocks the main
// thread. A cancel sets the running job's flag (FFmpeg polls it) and ends the request at once.
class FFmpegMediaLoader : public QObject, public ZQMediaLoader
{
    Q_OBJECT

public:
    explicit FFmpegMediaLoader(QObject *parent = nullptr);
    ~FFmpegMediaLoader() override;

    int mediaLoadState() const override;
    using ZQMediaLoader::loadFiles;
    RequestId loadFiles(const QVariantList &files, int fastLoadType, ZQMediaLoaderDelegate *delegate) override;
    RequestId loadDVD(const QString &path, ZQMediaLoaderDelegate *delegate) override;
    void cancelLoads() override;
    void cancelLoad(RequestId request) override;
    void setPerFileTimeLimit(std::chrono::milliseconds limit) override;
    std::chrono::milliseconds perFileTimeLimit() const override { return m_timeLimit; }

    // Stands in for the probe of a (non-DVD) file, for tests of a probe that overruns its limit.
    using FileProbe = std::function<ZQMediaFileInfoPtr(const QString &path, const MediaProbe::Limits &limits,
                                                       MediaProbe::ProbeError *error)>;
    void setFileProbeForTesting(FileProbe probe) { m_fileProbe = std::move(probe); }

private:
    struct Request;
    struct Outcome;

    RequestId enqueue(std::unique_ptr<Request> request);
    void scheduleNext();
    void startNext();
    void startFile();
    void probeCurrentFile(const QString &path, const QVariantMap &loadingInfo);
    void onProbed(RequestId id, std::shared_ptr<Outcome> outcome);
    void onProbeOverdue(RequestId id, int file);
    void advance();
    void finish(bool cancelled);
    void failFile(const QVariant &file, int errorType = 0,
                  MediaProbe::ProbeError reason = MediaProbe::ProbeError::None);
    // False when the request is no longer the running one or must end now (it is then ended).
    bool proceed(RequestId id);
    ZQMediaLoaderDelegate *liveDelegate() const;

    std::deque<std::unique_ptr<Request>> m_queue;
    std::unique_ptr<Request> m_current;
    std::chrono::milliseconds m_timeLimit {30000};
    RequestId m_nextId = 1;
    bool m_startScheduled = false;
    FileProbe m_fileProbe;
    std::unique_ptr<SerialWorker> m_worker;
};
