/*
 * Moves one conversion through its states and tells the delegates about each step. The public
 * calls change the state and invoke the subclass's work hooks; the worker answers through
 * workStarted, workProgress, workFinishedOneSource and workEnded, which store the readable values
 * before they report. Cancelling a working task sets no state itself: the state turns final only
 * in workEnded, which takes the first final state and ignores later ones. Tasks and delegates hold
 * links to each other, and whichever is destroyed first cuts both sides.
 */
#include "IM_ConvertTask.h"

#include "IM_Logger.h"
#include "MainThread.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

IM_ConvertTaskDelegate::~IM_ConvertTaskDelegate()
{
    // removeDelegate edits m_followed, so the loop walks a copy. Entries of tasks already
    // destroyed read as null.
    const auto followed = m_followed;
    for (const auto &task : followed) {
        if (task)
            task->removeDelegate(this);
    }
}

IM_ConvertTask::IM_ConvertTask(IM_MediaItemPtr item, const QString &outputFile)
    : m_item(std::move(item))
    , m_outputFile(outputFile)
{
}

IM_ConvertTask::~IM_ConvertTask()
{
    // Without this, the delegates would keep dead entries for this task in their lists.
    for (auto *delegate : std::as_const(m_delegates))
        delegate->m_followed.removeAll(QPointer<IM_ConvertTask>(this));
}

void IM_ConvertTask::destroyOnMainThread(IM_ConvertTask *task)
{
    // The worker's process object belongs to the main thread; so does the task's end.
    if (isMainThread())
        std::default_delete<IM_ConvertTask>()(task);
    else
        task->deleteLater();
}

QString IM_ConvertTask::failureReason() const
{
    std::lock_guard lock(m_mutex);
    return m_failureReason;
}

QString IM_ConvertTask::resultNote() const
{
    std::lock_guard lock(m_mutex);
    return m_resultNote;
}

IM_MediaItemPtr IM_ConvertTask::mediaItem() const
{
    std::lock_guard lock(m_mutex);
    return m_item;
}

void IM_ConvertTask::setMediaItem(IM_MediaItemPtr item)
{
    std::lock_guard lock(m_mutex);
    m_item = std::move(item);
}

void IM_ConvertTask::addDelegate(IM_ConvertTaskDelegate *delegate)
{
    if (!delegate || m_delegates.contains(delegate))
        return;
    // Both lists change together here and in removeDelegate; each destructor relies on its own
    // list to find the other side.
    m_delegates.append(delegate);
    delegate->m_followed.append(QPointer<IM_ConvertTask>(this));
}

void IM_ConvertTask::removeDelegate(IM_ConvertTaskDelegate *delegate)
{
    if (!delegate)
        return;
    m_delegates.removeAll(delegate);
    delegate->m_followed.removeAll(QPointer<IM_ConvertTask>(this));
}

template<typename Fn> void IM_ConvertTask::report(Fn fn)
{
    // A delegate may remove itself (or others) or release the task while being told; walk a copy,
    // skip the ones removed meanwhile, and keep the task alive until the walk is done.
    const IM_ConvertTaskPtr keepAlive = weak_from_this().lock();
    const auto delegates = m_delegates;
    for (auto *delegate : delegates) {
        // The copied pointer is only compared until it is found in the live list, so a delegate
        // destroyed during the walk is never called. One added during the walk hears the next
        // report.
        if (m_delegates.contains(delegate))
            fn(*delegate);
    }
}

void IM_ConvertTask::start()
{
    if (!isMainThread()) {
        // The posted call holds a weak reference: it does not prolong the task's life and does
        // nothing if the task is gone by then. pause, resume and cancel do the same.
        dispatchOnMainThread([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->start();
        });
        return;
    }
    if (state() != Created)
        return;
    // Set before beginWork, because the worker may end at once and its final state must not be
    // overwritten.
    m_state = Preparing;
    beginWork();
}

void IM_ConvertTask::pause()
{
    if (!isMainThread()) {
        dispatchOnMainThread([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->pause();
        });
        return;
    }
    const int current = state();
    // No worker exists yet, so only the state changes and no delegate is told.
    if (current == Created) {
        m_state = PausedBeforeStart;
        return;
    }
    if (current != Preparing && current != Converting)
        return;
    report([this](IM_ConvertTaskDelegate &d) { d.mediaConvertWillPauseTask(*this); });
    if (state() != current)
        return; // a delegate cancelled the task meanwhile
    m_state = Paused;
    pauseWork();
}

void IM_ConvertTask::resume()
{
    if (!isMainThread()) {
        dispatchOnMainThread([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->resume();
        });
        return;
    }
    // Goes back to new without starting; start must be called again.
    if (state() == PausedBeforeStart) {
        m_state = Created;
        return;
    }
    if (state() != Paused)
        return;
    // Also used for a task paused while preparing. A later workStarted then leaves the state alone
    // but still reports the start.
    m_state = Converting;
    resumeWork();
}

void IM_ConvertTask::cancel()
{
    if (!isMainThread()) {
        dispatchOnMainThread([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->cancel();
        });
        return;
    }
    const int current = state();
    // Relies on the final states being the highest numbers. The flag makes a second cancel do
    // nothing while the worker is still stopping.
    if (current >= Cancelled || m_cancelRequested)
        return;
    m_cancelRequested = true;
    // There is no worker to answer, so the end is reported from here.
    if (current == Created || current == PausedBeforeStart) {
        workEnded(Cancelled);
        return;
    }
    cancelWork();
}

void IM_ConvertTask::syncCancel()
{
    if (!isMainThread()) {
        dispatchOnMainThreadBlocking([this] { syncCancel(); });
        return;
    }
    cancel();
    // A task that had not started has already ended inside cancel. The wait also covers a cancel
    // asked for earlier whose worker is still stopping.
    if (!isStop())
        waitForWork();
}

void IM_ConvertTask::workStarted()
{
    // A task paused while preparing stays paused when its worker reports the start.
    if (state() == Preparing)
        m_state = Converting;
    report([this](IM_ConvertTaskDelegate &d) { d.mediaConvertStartTask(*this); });
}

void IM_ConvertTask::workProgress(double fraction, double remainingSeconds)
{
    // Progress that arrives after the end is dropped, so it cannot change the final values.
    if (isStop())
        return;
    // Converting NaN or infinity to int is undefined, so such a fraction counts as 0.
    if (!std::isfinite(fraction))
        fraction = 0;
    // Rounded down, so 0.999 shows 99 and 100 needs a fraction of at least 1.
    m_percent = std::clamp(int(std::floor(fraction * 100.0)), 0, 100);
    // Rounds to the nearest second (12.6 gives 13) and caps at 4.0e9, which still fits a 32-bit
    // unsigned. A negative or non-finite estimate keeps the previous value.
    if (std::isfinite(remainingSeconds) && remainingSeconds >= 0)
        m_remain = unsigned(std::min(remainingSeconds + 0.5, 4.0e9));
    report([this](IM_ConvertTaskDelegate &d) { d.mediaConvertProgressTask(*this); });
}

void IM_ConvertTask::workFinishedOneSource()
{
    ++m_finishedSources;
    report([this](IM_ConvertTaskDelegate &d) { d.mediaConvertFinishOneFile(*this); });
}

void IM_ConvertTask::workEnded(State finalState, const QString &reason)
{
    // Lets the end be reported only once, whichever of several ends comes first.
    if (isStop())
        return;
    if (finalState == Succeeded) {
        m_percent = 100;
        m_remain = 0;
    }
    if (finalState == Failed) {
        {
            // The lock covers only the assignment: the mutex is not recursive, and a delegate that
            // calls failureReason during the report would otherwise deadlock.
            std::lock_guard lock(m_mutex);
            m_failureReason = reason;
        }
        IM_Logger::error(QStringLiteral("Conversion to %1 failed: %2").arg(m_outputFile, reason));
    } else if (finalState == Cancelled) {
        IM_Logger::info(QStringLiteral("Conversion to %1 cancelled").arg(m_outputFile));
    } else if (reason.isEmpty()) {
        IM_Logger::info(QStringLiteral("Conversion to %1 succeeded").arg(m_outputFile));
    } else {
        {
            std::lock_guard lock(m_mutex);
            m_resultNote = reason;
        }
        IM_Logger::info(QStringLiteral("Conversion to %1 succeeded: %2").arg(m_outputFile, reason));
    }
    // Stored after the percent and the texts, so a thread that sees a final state also finds the
    // values belonging to it.
    m_state = finalState;
    report([this](IM_ConvertTaskDelegate &d) { d.mediaConvertEndTask(*this); });
    if (finalState == Cancelled)
        report([this](IM_ConvertTaskDelegate &d) { d.mediaConvertCanceledTask(*this); });
}
