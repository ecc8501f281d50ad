#pragma once

#include "IM_ConvertTask.h"
#include "QelTranscodeKit.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// A conversion task that converts nothing: a test drives it through the states by hand (or lets it
// finish at once), so the logic above the engine (queue, rows, lists) runs without ffmpeg.
//
//   auto task = FakeConvertTask::create(item, "/out/x.mp4");
//   manager.addTask(task); manager.start();     // the queue calls start(): the task is preparing
//   task->fakeStart();                          // converting, start reported
//   task->fakeProgress(0.5, 10);                // 50 %, 10 s left
//   task->fakeEnd(IM_ConvertTask::Succeeded);   // or Failed with a reason
//
// With autoFinish set, the task ends as soon as it is started (start, 100 %, the given end state).
class FakeConvertTask : public IM_ConvertTask
{
public:
    static std::shared_ptr<FakeConvertTask> create(IM_MediaItemPtr item = nullptr, const QString &output = {})
    {
        return makeShared(new FakeConvertTask(std::move(item), output));
    }

    // Ends every started task at once with this state (0: drive by hand).
    int autoFinishState = 0;
    QString autoFinishReason;
    int beginCount = 0;
    int pauseCount = 0;
    int resumeCount = 0;
    int cancelCount = 0;
    // How a cancel ends the task: cancelled, or, as one that came after the output had taken its name,
    // succeeded with the note the engine then gives.
    State cancelEndState = Cancelled;
    QString cancelEndReason;

    void fakeStart() { workStarted(); }
    void fakeProgress(double fraction, double remain) { workProgress(fraction, remain); }
    void fakeFinishOneSource() { workFinishedOneSource(); }
    void fakeEnd(State state, const QString &reason = {}) { workEnded(state, reason); }
    void fakeAccelerate(bool support, bool used)
    {
        setSupportAccelerate(support);
        setAccelerate(used);
    }

protected:
    FakeConvertTask(IM_MediaItemPtr item, const QString &output)
        : IM_ConvertTask(std::move(item), output)
    {
    }

    void beginWork() override
    {
        ++beginCount;
        if (autoFinishState >= Cancelled) {
            workStarted();
            workProgress(1.0, 0);
            workEnded(State(autoFinishState), autoFinishReason);
        }
    }
    void pauseWork() override { ++pauseCount; }
    void resumeWork() override { ++resumeCount; }
    void cancelWork() override
    {
        ++cancelCount;
        workEnded(cancelEndState, cancelEndReason);
    }
};

// Installs itself as the engine's task factory for its lifetime: every task QelTranscodeKit makes
// is a FakeConvertTask, kept in `tasks` in creation order.
class FakeConvertTaskFactory
{
public:
    FakeConvertTaskFactory()
    {
        QelTranscodeKit::setTaskFactoryForTesting([this](const IM_MediaItemPtr &item, const QString &output) {
            auto task = FakeConvertTask::create(item, output);
            task->autoFinishState = autoFinishState;
            tasks.append(task);
            return IM_ConvertTaskPtr(task);
        });
    }
    ~FakeConvertTaskFactory() { QelTranscodeKit::setTaskFactoryForTesting({}); }
    FakeConvertTaskFactory(const FakeConvertTaskFactory &) = delete;
    FakeConvertTaskFactory &operator=(const FakeConvertTaskFactory &) = delete;

    int autoFinishState = 0; // given to every new task
    QList<std::shared_ptr<FakeConvertTask>> tasks;
};
