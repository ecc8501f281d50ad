#include "FFmpegMediaLoader.h"

#include "IM_Logger.h"
#include "MediaProbe.h"
#include "SerialWorker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace K = ZQMediaLoaderKeys;

struct FFmpegMediaLoader::Request
{
    RequestId id = 0;
    QVariantList files;
    int fastLoadType = 0;
    bool isDVD = false;
    QString dvdPath;
    ZQMediaLoaderDelegate *delegate = nullptr;
    std::weak_ptr<const void> alive;
    bool started = false;
    bool analyseDVD = true;
    int next = 0; // index of the file being loaded
    bool probing = false; // a job for `next` is on the worker
    IM_MediaItemList loaded;
    QVariantList failed;
    QVariantMap failReasons; // path -> int(MediaProbe::ProbeError)
    int fileNotes = 0; // lines about single files, logged up to kLoggedFileNotes
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

struct FFmpegMediaLoader::Outcome
{
    int file = 0; // index of the file in the request
    IM_MediaItemList items;
    MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
    QString path;
};

namespace {

// How long past its limit a probe may run before the file ends without it. The probe checks its
// limit between reads and between packets; this only covers one step that runs long on its own.
constexpr std::chrono::milliseconds kOverdueGrace {500};

// A request of thousands of files logs what befell the first few of them and then a summary: a line
// for each would rotate the session's history out of the log.
constexpr int kLoggedFileNotes = 20;

void noteFile(int &notes, const QString &text)
{
    if (++notes <= kLoggedFileNotes)
        IM_Logger::info(text);
}

bool isDrmProtectedKind(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("m4p") || suffix == QLatin1String("aa") || suffix == QLatin1String("aax");
}

} // namespace

FFmpegMediaLoader::FFmpegMediaLoader(QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<SerialWorker>())
{
    if (!parent && QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

FFmpegMediaLoader::~FFmpegMediaLoader()
{
    // No callbacks from here on: flag every job, then wait for the worker so that nothing posts to
    // this object while it is destroyed.
    if (m_current)
        m_current->cancel->store(true);
    for (auto &r : m_queue)
        r->cancel->store(true);
    m_worker.reset();
}

int FFmpegMediaLoader::mediaLoadState() const
{
    return (m_current || !m_queue.empty()) ? 1 : 0;
}

void FFmpegMediaLoader::setPerFileTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit.count() > 0 ? limit : std::chrono::milliseconds(1);
}

ZQMediaLoader::RequestId FFmpegMediaLoader::loadFiles(const QVariantList &files, int fastLoadType,
                                                      ZQMediaLoaderDelegate *delegate)
{
    auto request = std::make_unique<Request>();
    request->files = files;
    request->fastLoadType = fastLoadType;
    request->delegate = delegate;
    return enqueue(std::move(request));
}

ZQMediaLoader::RequestId FFmpegMediaLoader::loadDVD(const QString &path, ZQMediaLoaderDelegate *delegate)
{
    auto request = std::make_unique<Request>();
    request->files = {path};
    request->isDVD = true;
    request->dvdPath = path;
    request->delegate = delegate;
    return enqueue(std::move(request));
}

ZQMediaLoader::RequestId FFmpegMediaLoader::enqueue(std::unique_ptr<Request> request)
{
    request->id = m_nextId++;
    if (request->delegate)
        request->alive = request->delegate->lifetimeToken();
    const RequestId id = request->id;
    IM_Logger::info(QStringLiteral("ZQMediaLoader: request %1, %2 file(s)%3")
                        .arg(id)
                        .arg(request->files.size())
                        .arg(request->isDVD ? QStringLiteral(", DVD ") + request->dvdPath : QString()));
    m_queue.push_back(std::move(request));
    scheduleNext();
    return id;
}

void FFmpegMediaLoader::scheduleNext()
{
    // Callbacks never come from inside loadFiles/loadDVD: the caller finishes first.
    if (m_current || m_queue.empty() || m_startScheduled)
        return;
    m_startScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_startScheduled = false;
            startNext();
        },
        Qt::QueuedConnection);
}

bool FFmpegMediaLoader::proceed(RequestId id)
{
    if (!m_current || m_current->id != id)
        return false; // the request ended inside the callback that just returned
    if (m_current->cancel->load() || (m_current->delegate && m_current->alive.expired())) {
        finish(true);
        return false;
    }
    return true;
}

ZQMediaLoaderDelegate *FFmpegMediaLoader::liveDelegate() const
{
    if (!m_current || !m_current->delegate || m_current->alive.expired())
        return nullptr;
    return m_current->delegate;
}

void FFmpegMediaLoader::startNext()
{
    if (m_current || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    const RequestId id = m_current->id;
    m_current->started = true;

    QVariantMap info {{K::AllLoadFiesCountKey, m_current->files.size()}, {K::IsDVDKey, m_current->isDVD}};
    if (m_current->isDVD)
        info.insert(K::DVDPathKey, m_current->dvdPath);
    if (auto *d = liveDelegate())
        d->mediaLoaderDidStartLoad(*this, info);
    if (!proceed(id))
        return;
    if (m_current->isDVD) {
        if (auto *d = liveDelegate())
            m_current->analyseDVD = d->mediaLoaderShouldAnalysisWhenLoadDVD(*this);
        if (!proceed(id))
            return;
        if (auto *d = liveDelegate())
            d->mediaLoaderDidStartAnalysisDVD(*this, info);
        if (!proceed(id))
            return;
    }
    startFile();
}

void FFmpegMediaLoader::startFile()
{
    if (!m_current)
        return;
    const RequestId id = m_current->id;
    if (!proceed(id))
        return;
    if (m_current->next >= m_current->files.size()) {
        finish(false);
        return;
    }
    const QVariant file = m_current->files.at(m_current->next);
    const QString ownPath = pathOfFile(file);
    const bool dvdFile = m_current->isDVD || MediaProbe::isDVDSource(ownPath);
    const QVariantMap info {{K::CurrentFileKey, file},
                            {K::LoadedFileCountKey, m_current->next + 1},
                            {K::AllLoadFiesCountKey, m_current->files.size()},
                            {K::IsDVDKey, dvdFile}};

    if (auto *d = liveDelegate())
        d->mediaLoaderDidStartLoadFile(*this, info);
    if (!proceed(id))
        return;
    std::optional<QString> path = ownPath;
    if (auto *d = liveDelegate())
        path = d->mediaLoaderLoadPathForFile(*this, file, info);
    if (!proceed(id))
        return;
    std::optional<QString> name;
    if (auto *d = liveDelegate())
        name = d->mediaLoaderMediaNameForFile(*this, file, info);
    if (!proceed(id))
        return;

    // A protected file is refused whatever the delegate answered; any other refusal skips the file.
    if (isDrmProtectedKind(ownPath) || (path && isDrmProtectedKind(*path))) {
        noteFile(m_current->fileNotes, QStringLiteral("ZQMediaLoader: refused DRM-protected %1").arg(ownPath));
        failFile(file, 2);
        advance();
        return;
    }
    if (!path || path->isEmpty()) {
        noteFile(m_current->fileNotes, QStringLiteral("ZQMediaLoader: skipped %1").arg(ownPath));
        advance();
        return;
    }
    QVariantMap probeInfo = info;
    if (name)
        probeInfo.insert(K::NameKey, *name);
    probeCurrentFile(*path, probeInfo);
}

void FFmpegMediaLoader::probeCurrentFile(const QString &path, const QVariantMap &loadingInfo)
{
    const RequestId id = m_current->id;
    const auto timeLimit = m_timeLimit;
    const std::shared_ptr<const std::atomic<bool>> cancel = m_current->cancel;
    const bool disc = m_current->isDVD || MediaProbe::isDVDSource(path);
    const bool analyse = !m_current->isDVD || m_current->analyseDVD;
    const bool mainTitleOnly = m_current->isDVD && !m_current->analyseDVD;
    const QString name = loadingInfo.value(K::NameKey).toString();
    const int file = m_current->next;
    m_current->probing = true;
    QPointer<FFmpegMediaLoader> self(this);
    m_worker->post(
        [self, id, file, path, timeLimit, cancel, disc, analyse, mainTitleOnly, name, probe = m_fileProbe, this] {
            // The limit runs from here: a file queued behind a slow one keeps all of its time. One step of
            // a probe (a read from a slow drive, a demuxer's pass over a damaged index) can run on well
            // past the limit, so the main thread ends the file at its limit whatever the probe is doing,
            // and drops the late answer.
            const auto limits = MediaProbe::Limits::within(timeLimit, cancel);
            QMetaObject::invokeMethod(
                this,
                [self, id, file, timeLimit] {
                    if (self)
                        QTimer::singleShot(timeLimit + kOverdueGrace, self.data(),
                                           [self, id, file] { self->onProbeOverdue(id, file); });
                },
                Qt::QueuedConnection);
            auto outcome = std::make_shared<Outcome>();
            outcome->file = file;
            outcome->path = path;
            ZQMediaFileInfoPtr info;
            if (disc)
                info = MediaProbe::probeDVD(path, limits, &outcome->error, analyse);
            else if (probe)
                info = probe(path, limits, &outcome->error);
            else
                info = MediaProbe::probeFile(path, limits, &outcome->error);
            outcome->items = MediaProbe::itemsForFile(info);
            if (mainTitleOnly && info) {
                const int main = static_cast<const ZQIFOFileInfo *>(info.get())->mainTitle;
                IM_MediaItemList kept;
                for (const auto &item : outcome->items) {
                    if (item->programInfo() && item->programInfo()->ID == main)
                        kept << item;
                }
                outcome->items = kept;
            }
            if (!name.isEmpty()) {
                for (const auto &item : outcome->items)
                    item->setDisplayName(name);
            }
            // The loader outlives its worker (its destructor joins it), so posting to it is safe here;
            // the queued call is dropped if the loader is destroyed before it runs.
            QMetaObject::invokeMethod(
                this,
                [self, id, outcome] {
                    if (self)
                        self->onProbed(id, outcome);
                },
                Qt::QueuedConnection);
        });
}

void FFmpegMediaLoader::onProbeOverdue(RequestId id, int file)
{
    if (!m_current || m_current->id != id || !m_current->probing || m_current->next != file)
        return; // answered in time
    auto outcome = std::make_shared<Outcome>();
    outcome->file = file;
    outcome->path = pathOfFile(m_current->files.at(file));
    outcome->error = MediaProbe::ProbeError::TimedOut;
    onProbed(id, outcome);
}

void FFmpegMediaLoader::onProbed(RequestId id, std::shared_ptr<Outcome> outcome)
{
    if (!m_current || m_current->id != id || !m_current->probing || m_current->next != outcome->file)
        return; // the request was cancelled or the file given up meanwhile
    m_current->probing = false;
    if (!proceed(id))
        return;
    const QVariant file = m_current->files.at(m_current->next);
    if (outcome->error != MediaProbe::ProbeError::None) {
        noteFile(m_current->fileNotes,
                 QStringLiteral("ZQMediaLoader: %1: %2").arg(outcome->path, MediaProbe::errorText(outcome->error)));
    }
    bool failed = outcome->items.isEmpty();
    if (auto *d = liveDelegate())
        failed = d->mediaLoaderIsLoadingFailedForFile(*this, file, outcome->items);
    if (!proceed(id))
        return;
    if (failed) {
        // A probe that read the file but found nothing in it is a file that is not media.
        failFile(file, 0,
                 outcome->error == MediaProbe::ProbeError::None ? MediaProbe::ProbeError::NotMedia : outcome->error);
        advance();
        return;
    }
    const QVariantMap info {{K::CurrentFileKey, file},
                            {K::LoadedFileCountKey, m_current->next + 1},
                            {K::AllLoadFiesCountKey, m_current->files.size()},
                            {K::IsDVDKey, m_current->isDVD || MediaProbe::isDVDSource(outcome->path)}};
    std::optional<IM_MediaItemList> kept = outcome->items;
    if (auto *d = liveDelegate())
        kept = d->mediaLoaderItemsShouldLoadFromItems(*this, outcome->items, info);
    if (!m_current || m_current->id != id)
        return;
    // A cancel asked inside the last question still keeps this file's items.
    if (kept)
        m_current->loaded += *kept;
    advance();
}

void FFmpegMediaLoader::failFile(const QVariant &file, int errorType, MediaProbe::ProbeError reason)
{
    if (!m_current)
        return;
    const QString path = pathOfFile(file);
    if (reason != MediaProbe::ProbeError::None)
        m_current->failReasons.insert(path, int(reason));
    if (errorType == 0 && file.typeId() != QMetaType::QVariantMap) {
        m_current->failed << path;
        return;
    }
    QVariantMap entry {{K::PathKey, path}};
    const QString name = file.toMap().value(K::NameKey).toString();
    entry.insert(K::NameKey, name.isEmpty() ? path : name);
    if (errorType != 0)
        entry.insert(K::ErrorTypeKey, errorType);
    m_current->failed << entry;
}

void FFmpegMediaLoader::advance()
{
    if (!m_current)
        return;
    ++m_current->next;
    // Through the event loop, so that a long list of refused files does not recurse.
    const RequestId id = m_current->id;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (m_current && m_current->id == id && !m_current->probing)
                startFile();
        },
        Qt::QueuedConnection);
}

void FFmpegMediaLoader::finish(bool cancelled)
{
    if (!m_current)
        return;
    std::unique_ptr<Request> done = std::move(m_current);
    done->cancel->store(true); // stops a job still on the worker
    QVariantList notLoaded;
    if (cancelled) {
        for (qsizetype i = done->next; i < done->files.size(); ++i)
            notLoaded << done->files.at(i);
    }
    QVariantMap info {{K::LoadedItemsKey, QVariant::fromValue(done->loaded)},
                      {K::FailLoadFilesKey, done->failed},
                      {K::FailReasonsKey, done->failReasons},
                      {K::CancelItemsKey, notLoaded},
                      {K::IsCancelKey, cancelled},
                      {K::IsDVDKey, done->isDVD}};
    if (done->isDVD)
        info.insert(K::DVDPathKey, done->dvdPath);
    const int unlogged = std::max(0, done->fileNotes - kLoggedFileNotes);
    IM_Logger::info(
        QStringLiteral("ZQMediaLoader: request %1 ended, %2 item(s), %3 failed%4%5")
            .arg(done->id)
            .arg(done->loaded.size())
            .arg(done->failed.size())
            .arg(cancelled ? QStringLiteral(", cancelled") : QString())
            .arg(unlogged > 0 ? QStringLiteral(", %1 more file note(s) not logged").arg(unlogged) : QString()));
    if (done->delegate && !done->alive.expired())
        done->delegate->mediaLoaderDidEndLoad(*this, info);
    scheduleNext();
}

void FFmpegMediaLoader::cancelLoads()
{
    for (auto &r : m_queue)
        r->cancel->store(true);
    if (m_current)
        cancelLoad(m_current->id);
    // Requests that never started still get their start and end, from startNext.
    scheduleNext();
}

void FFmpegMediaLoader::cancelLoad(RequestId request)
{
    for (auto &r : m_queue) {
        if (r->id == request)
            r->cancel->store(true);
    }
    if (m_current && m_current->id == request) {
        m_current->cancel->store(true);
        // Ends now unless a delegate callback is on the stack (it checks the flag when it returns).
        const RequestId id = request;
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (m_current && m_current->id == id)
                    finish(true);
            },
            Qt::QueuedConnection);
    }
}
