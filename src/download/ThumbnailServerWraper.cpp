/*
 * Runs thumbnail captures one at a time and hands each picture to the delegates that fit its type.
 * A request starts at once when no capture is awaited, otherwise it waits in m_waiting. Every
 * started capture ends in an answer, a timeout or a stop; the first two lead to
 * selectVideoToThumbnail, which retries the entry in work or takes the next one. m_thumbnailing
 * says that an answer is awaited, m_hasEntryInWork that m_inWork holds an entry not yet settled.
 */
#include "ThumbnailServerWraper.h"

#include "IM_Logger.h"
#include "ThumbnailCenterCapture.h"
#include "ThumbnailServerWraperDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Built on first use; share() and installForTesting work on this one pointer.
std::unique_ptr<ThumbnailServerWraper> &sharedThumbnailServer()
{
    static std::unique_ptr<ThumbnailServerWraper> server;
    return server;
}

// Checked when a video is queued, when its turn comes and before each retry, as the file can
// vanish in between. A folder does not count.
bool thumbnailVideoExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

ThumbnailServerWraper::ThumbnailServerWraper(std::unique_ptr<ThumbnailCapture> capture, QObject *parent)
    : QObject(parent)
    , m_capture(capture ? std::move(capture) : std::make_unique<ThumbnailCenterCapture>())
{
    m_capture->setReportHandler([this](const QString &thumbnailPath, const QString &videoPath) {
        thumbnailDidCapturedTo(thumbnailPath, videoPath);
    });
    // The timer repeats until it is stopped by hand, which each ending of a capture does.
    m_timeoutTimer.setSingleShot(false);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &ThumbnailServerWraper::doThumbnailtimeOut);
}

ThumbnailServerWraper::~ThumbnailServerWraper()
{
    terminateThumbnailProc();
    stopThumbnailTimer();
    m_waiting.clear();
}

ThumbnailServerWraper &ThumbnailServerWraper::share()
{
    auto &server = sharedThumbnailServer();
    if (!server) {
        // The null capture makes the constructor fall back to a ThumbnailCenterCapture.
        server = std::make_unique<ThumbnailServerWraper>(nullptr);
        // The shared queue outlives the application object: its timer and captures end with the run.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, server.get(),
                             &ThumbnailServerWraper::terminateThumbnailProc);
    }
    return *server;
}

void ThumbnailServerWraper::installForTesting(std::unique_ptr<ThumbnailServerWraper> wraper)
{
    // The previous queue is destroyed here; after a null pointer the next share() builds a new
    // one.
    sharedThumbnailServer() = std::move(wraper);
}

void ThumbnailServerWraper::downloadingFileForThumbnail(const QString &path, qint64 videoID, bool priority)
{
    setMediaFilePathForThumbnail(path, videoID, priority, Downloading);
}

void ThumbnailServerWraper::downloadedFileForThumbnail(const QString &path, qint64 videoID, bool priority)
{
    setMediaFilePathForThumbnail(path, videoID, priority, Downloaded);
}

void ThumbnailServerWraper::setMediaFilePathForThumbnail(const QString &path, qint64 videoID, bool priority, int typeID)
{
    if (!thumbnailVideoExists(path))
        return;
    Entry entry {videoID, path, typeID, 0};
    // Priority matters only while a capture runs: it puts the entry before all waiting ones, so of
    // two priority requests the later goes first.
    if (m_thumbnailing) {
        if (priority)
            m_waiting.prepend(entry);
        else
            m_waiting.append(entry);
        return;
    }
    startEntry(entry);
}

qint64 ThumbnailServerWraper::videoPathForID(const QString &path) const
{
    // Only the head of the waiting list is compared. A path further back, or one taken into work
    // and not queued again, gives -1.
    return !m_waiting.isEmpty() && m_waiting.first().videoPath == path ? m_waiting.first().videoID : -1;
}

int ThumbnailServerWraper::videoPathForTypeID(const QString &path) const
{
    return !m_waiting.isEmpty() && m_waiting.first().videoPath == path ? m_waiting.first().typeID : -1;
}

void ThumbnailServerWraper::startEntry(Entry entry)
{
    // The entry is recorded before the capture starts, because an answer is matched against
    // m_inWork. The first try counts as 1, so an entry gets kMaxTries captures in all.
    entry.tries = 1;
    m_inWork = entry;
    m_hasEntryInWork = true;
    connectThumbnailProcessToStart(entry.videoPath);
}

// With next set, moves on to the first waiting video that still exists; otherwise tries the entry
// in work again, or gives it up once its tries are spent.
void ThumbnailServerWraper::selectVideoToThumbnail(bool next)
{
    if (next) {
        // Videos whose files went away while they waited are skipped.
        while (!m_waiting.isEmpty()) {
            Entry entry = m_waiting.takeFirst();
            if (thumbnailVideoExists(entry.videoPath)) {
                startEntry(entry);
                return;
            }
        }
        m_hasEntryInWork = false;
        return;
    }
    if (!m_hasEntryInWork)
        return;
    if (m_inWork.tries >= kMaxTries) {
        // Given up: restart the capture and go on with the others rather than stall the queue.
        IM_Logger::info(
            QStringLiteral("thumbnail given up after %1 tries: %2").arg(m_inWork.tries).arg(m_inWork.videoPath));
        stopProcess();
        establishConnection();
        m_hasEntryInWork = false;
        selectVideoToThumbnail(true);
        return;
    }
    ++m_inWork.tries;
    IM_Logger::info(QStringLiteral("==>> starting Thumbnail try time = %1").arg(m_inWork.tries));
    // A file that is gone ends the retries early and the queue moves on.
    if (thumbnailVideoExists(m_inWork.videoPath))
        connectThumbnailProcessToStart(m_inWork.videoPath);
    else
        selectVideoToThumbnail(true);
}

void ThumbnailServerWraper::connectThumbnailProcessToStart(const QString &path)
{
    // The flag and the timer are set first, so that even an answer given during the call below is
    // accepted.
    m_thumbnailing = true;
    startThumbnailTimer();
    m_capture->captureThumbnail(path);
}

void ThumbnailServerWraper::startThumbnailTimer()
{
    // A running deadline is never extended; the timer has to be stopped before a new try can get
    // its full time.
    if (m_timeoutTimer.isActive())
        return;
    m_timeout = false;
    m_timeoutTimer.start(m_timeoutMs);
}

void ThumbnailServerWraper::stopThumbnailTimer()
{
    m_timeoutTimer.stop();
}

void ThumbnailServerWraper::doThumbnailtimeOut()
{
    m_thumbnailing = false;
    stopThumbnailTimer();
    m_timeout = true;
    // The late answer of the timed-out try must not count for the next one.
    m_capture->stop();
    selectVideoToThumbnail(false);
    IM_Logger::info(QStringLiteral("doThumbnailtimeOut"));
}

void ThumbnailServerWraper::thumbnailDidCapturedTo(const QString &thumbnailPath, const QString &videoPath)
{
    // Drops answers that come after a stop or belong to another video. The path cannot tell two
    // tries for the same video apart.
    if (!m_thumbnailing || !m_hasEntryInWork || videoPath != m_inWork.videoPath)
        return;
    stopThumbnailTimer();
    m_thumbnailing = false;
    // No picture counts as a failed try, just like a timeout.
    if (thumbnailPath.isEmpty() || !QFileInfo(thumbnailPath).isFile()) {
        selectVideoToThumbnail(false);
        return;
    }
    // A copy, because a receiver that queues a new video overwrites m_inWork while the loop still
    // runs.
    const Entry done = m_inWork;
    QList<ThumbnailServerWraperDelegate *> receivers;
    if (done.typeID == Downloading)
        receivers = {m_downloadingDelegate};
    else if (done.typeID == Downloaded)
        receivers = {m_downloadedDelegate, m_recordDelegate, m_converterDelegate, m_transferDelegate};
    for (ThumbnailServerWraperDelegate *receiver : receivers) {
        if (receiver)
            receiver->getThumbnailPath(thumbnailPath, done.videoPath, done.videoID, done.typeID);
    }
    // A receiver may have queued a video that went straight into work.
    if (!m_thumbnailing)
        selectVideoToThumbnail(true);
}

void ThumbnailServerWraper::terminateThumbnailProc()
{
    m_downloadedDelegate = nullptr;
    m_downloadingDelegate = nullptr;
    stopProcess();
}

void ThumbnailServerWraper::stopProcess()
{
    // With the flag down, an answer that still arrives is ignored. The waiting entries stay in the
    // list.
    m_thumbnailing = false;
    stopThumbnailTimer();
    m_capture->stop();
}

void ThumbnailServerWraper::establishConnection()
{
    m_capture->establishConnection();
}
