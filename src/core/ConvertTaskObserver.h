#pragma once

class ConvertTaskLink;

// Receives the reports of a conversion task. The engine may send them on any thread; each receiver
// decides how to bring them to the main thread. Every message is optional.
class ConvertTaskObserver
{
public:
    virtual ~ConvertTaskObserver() = default;

    virtual void mediaConvertStartTask(ConvertTaskLink &task) { (void)task; }
    virtual void mediaConvertProgressTask(ConvertTaskLink &task) { (void)task; }
    virtual void mediaConvertWillPauseTask(ConvertTaskLink &task) { (void)task; }
    virtual void mediaConvertWillExportToiTunes(ConvertTaskLink &task) { (void)task; }
    virtual void mediaConvertEndTask(ConvertTaskLink &task) { (void)task; }
};
