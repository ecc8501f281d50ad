#pragma once

#include <QSizeF>
#include <QString>

class ConvertTaskObserver;

// A conversion task as the finished-media records follow it. The conversion engine's task (or an
// adapter around it) implements this, so the records do not depend on the engine library.
//
// Tasks are held by std::shared_ptr; the records refer to them weakly. The getters are read on the
// thread that sends a report, while the report is being sent. removeDelegate() must not return while
// a report to that observer is running on another thread, as the observer may be destroyed next.
class ConvertTaskLink
{
public:
    // Engine task states: 0 created, 1 to 4 running or paused (3 running), 5 stopped, 6 failed,
    // 7 finished.
    enum State { Created = 0, Running = 3, Stopped = 5, Failed = 6, Finished = 7 };

    virtual ~ConvertTaskLink() = default;

    virtual int state() const = 0;
    // Whole percent.
    virtual int progressPercent() const = 0;
    // Seconds left.
    virtual quint64 tmRemain() const = 0;
    virtual QString outputFile() const = 0;
    // The output frame size of the task's media item.
    virtual QSizeF dstResolutionSize() const = 0;

    // Observers are not owned; one added twice is kept once.
    virtual void addDelegate(ConvertTaskObserver *observer) = 0;
    virtual void removeDelegate(ConvertTaskObserver *observer) = 0;
};
