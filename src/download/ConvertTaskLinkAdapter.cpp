/*
 * Stands between one engine task and the observers that follow it. The adapter registers itself as
 * the task's delegate for its whole lifetime, passes each report on with itself as the argument,
 * and answers queries by reading the task at that moment. The observer list is guarded by a mutex,
 * which is not held while observers are called.
 */
#include "ConvertTaskLinkAdapter.h"

#include "ConvertTaskObserver.h"
#include "IM_MediaItemExtended.h"

#include <algorithm>

ConvertTaskLinkAdapter::ConvertTaskLinkAdapter(IM_ConvertTaskPtr task)
    : m_task(std::move(task))
{
    if (m_task)
        m_task->addDelegate(this);
}

ConvertTaskLinkAdapter::~ConvertTaskLinkAdapter()
{
    // The task was given a plain pointer to this object, so it has to be withdrawn before the
    // object goes.
    if (m_task)
        m_task->removeDelegate(this);
}

// The engine numbers its states as the records expect them: 0 new, 1 to 4 at work or paused,
// 5 stopped, 6 failed, 7 finished.
int ConvertTaskLinkAdapter::state() const
{
    return m_task ? m_task->state() : int(Created);
}

int ConvertTaskLinkAdapter::progressPercent() const
{
    return m_task ? m_task->progressPercent() : 0;
}

quint64 ConvertTaskLinkAdapter::tmRemain() const
{
    return m_task ? m_task->tmRemain() : 0;
}

QString ConvertTaskLinkAdapter::outputFile() const
{
    return m_task ? m_task->outputFile() : QString();
}

QSizeF ConvertTaskLinkAdapter::dstResolutionSize() const
{
    // Either the task or its media item may be missing; both cases give an invalid QSizeF.
    const IM_MediaItemPtr item = m_task ? m_task->mediaItem() : nullptr;
    return item ? Extended::dstResolutionSize(*item) : QSizeF();
}

void ConvertTaskLinkAdapter::addDelegate(ConvertTaskObserver *observer)
{
    std::lock_guard lock(m_mutex);
    // A second registration is ignored, so an observer gets each report once.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void ConvertTaskLinkAdapter::removeDelegate(ConvertTaskObserver *observer)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

template<class Fn> void ConvertTaskLinkAdapter::forward(Fn fn)
{
    // Observers are called from a copy with the lock released: the mutex is not recursive, so one
    // that calls addDelegate or removeDelegate from its callback would otherwise deadlock. An
    // observer added during the round first hears the next report.
    std::vector<ConvertTaskObserver *> observers;
    {
        std::lock_guard lock(m_mutex);
        observers = m_observers;
    }
    for (ConvertTaskObserver *observer : observers)
        fn(*observer);
}

void ConvertTaskLinkAdapter::mediaConvertStartTask(IM_ConvertTask &)
{
    forward([this](ConvertTaskObserver &o) { o.mediaConvertStartTask(*this); });
}

void ConvertTaskLinkAdapter::mediaConvertProgressTask(IM_ConvertTask &)
{
    forward([this](ConvertTaskObserver &o) { o.mediaConvertProgressTask(*this); });
}

void ConvertTaskLinkAdapter::mediaConvertWillPauseTask(IM_ConvertTask &)
{
    forward([this](ConvertTaskObserver &o) { o.mediaConvertWillPauseTask(*this); });
}

void ConvertTaskLinkAdapter::mediaConvertEndTask(IM_ConvertTask &)
{
    forward([this](ConvertTaskObserver &o) { o.mediaConvertEndTask(*this); });
    // Runs last, so observers have already dealt with the end when the handler acts on it.
    if (m_endHandler)
        m_endHandler();
}
