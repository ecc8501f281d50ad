#pragma once

#include "ConvertTaskLink.h"
#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"

#include <functional>
#include <mutex>
#include <vector>

// A conversion task of the engine as the finished-media records follow it: forwards the task's
// reports (main thread) to the records observing it. Keep the adapter alive while its task runs.
class ConvertTaskLinkAdapter : public ConvertTaskLink, public IM_ConvertTaskDelegate
{
public:
    explicit ConvertTaskLinkAdapter(IM_ConvertTaskPtr task);
    ~ConvertTaskLinkAdapter() override;

    const IM_ConvertTaskPtr &task() const { return m_task; }
    // Called once the observers heard of the task's end.
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

    int state() const override;
    int progressPercent() const override;
    quint64 tmRemain() const override;
    QString outputFile() const override;
    QSizeF dstResolutionSize() const override;
    void addDelegate(ConvertTaskObserver *observer) override;
    void removeDelegate(ConvertTaskObserver *observer) override;

    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertProgressTask(IM_ConvertTask &task) override;
    void mediaConvertWillPauseTask(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;

private:
    template<class Fn> void forward(Fn fn);

    IM_ConvertTaskPtr m_task;
    mutable std::mutex m_mutex;
    std::vector<ConvertTaskObserver *> m_observers;
    std::function<void()> m_endHandler;
};
