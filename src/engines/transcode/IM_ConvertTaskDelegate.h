#pragma once

#include <QList>
#include <QPointer>

class IM_ConvertTask;

// Receives the reports of conversion tasks. Every message is optional (a default body that does
// nothing); each carries the task. Reports arrive on the main thread, in this order for one task:
// start, progress..., (finish one file, for each source of a merge), end; a cancelled task sends
// end and then cancelled.
//
// A delegate is not owned by the tasks it follows. Destroying it removes it from every task it still
// follows, so a task never reports to a destroyed delegate. Use on the main thread.
class IM_ConvertTaskDelegate
{
public:
    IM_ConvertTaskDelegate() = default;
    IM_ConvertTaskDelegate(const IM_ConvertTaskDelegate &) { }
    IM_ConvertTaskDelegate &operator=(const IM_ConvertTaskDelegate &) { return *this; }
    virtual ~IM_ConvertTaskDelegate();

    virtual void mediaConvertStartTask(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertProgressTask(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertWillPauseTask(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertFinishOneFile(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertWillExportChapters(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertWillExportToiTunes(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertEndTask(IM_ConvertTask &task) { (void)task; }
    virtual void mediaConvertCanceledTask(IM_ConvertTask &task) { (void)task; }

private:
    friend class IM_ConvertTask;
    QList<QPointer<IM_ConvertTask>> m_followed;
};
