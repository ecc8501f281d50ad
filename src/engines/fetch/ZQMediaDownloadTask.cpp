/*
 * Holds the state of one download and passes its commands on; it does no analysing or downloading
 * itself. pause, resume, retry and cancel hand the task to the dispatcher given to setDispatcher,
 * and do nothing while there is none or once it has been destroyed.
 */
#include "ZQMediaDownloadTask.h"

#include "ZQMediaDownloadTaskDispatcher.h"

#include <QUrl>

ZQMediaDownloadTask::ZQMediaDownloadTask(QObject *parent)
    : QObject(parent)
{
}

ZQMediaDownloadTask::~ZQMediaDownloadTask() = default;

bool ZQMediaDownloadTask::isSiteof(const QString &host) const
{
    if (host.isEmpty())
        return false;
    const QString own = QUrl(m_pageUrl).host().toLower();
    const QString wanted = host.toLower();
    return own == wanted || own.endsWith(QLatin1Char('.') + wanted);
}

void ZQMediaDownloadTask::addObserver(ZQMediaDownloadTaskObserver *observer)
{
    // One entry per observer, so notifyObservers calls it once per event.
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void ZQMediaDownloadTask::removeObserver(ZQMediaDownloadTaskObserver *observer)
{
    m_observers.removeAll(observer);
}

bool ZQMediaDownloadTask::hasObserver(const ZQMediaDownloadTaskObserver *observer) const
{
    // The cast only lets the pointer be compared with the list's non-const entries.
    return m_observers.contains(const_cast<ZQMediaDownloadTaskObserver *>(observer));
}

void ZQMediaDownloadTask::pause()
{
    if (m_dispatcher)
        m_dispatcher->pauseTask(*this);
}

void ZQMediaDownloadTask::resume()
{
    if (m_dispatcher)
        m_dispatcher->resumeTask(*this);
}

void ZQMediaDownloadTask::retry()
{
    if (m_dispatcher)
        m_dispatcher->retryTask(*this);
}

void ZQMediaDownloadTask::cancel()
{
    if (m_dispatcher)
        m_dispatcher->cancelTask(*this);
}

void ZQMediaDownloadTask::setDispatcher(ZQMediaDownloadTaskDispatcher *dispatcher)
{
    m_dispatcher = dispatcher;
}

void ZQMediaDownloadTask::setPlaylist(const QString &name, const QString &uuid, int index)
{
    m_playlistName = name;
    m_playlistUUID = uuid;
    m_indexInPlaylist = index;
}

void ZQMediaDownloadTask::setSizes(qint64 downloaded, qint64 total)
{
    m_downloadedSize = downloaded;
    m_mediaSize = total;
}
