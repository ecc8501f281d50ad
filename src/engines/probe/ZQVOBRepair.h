#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// Rescues the playable part of a damaged VOB file: it remuxes the MPEG program stream into a new
// VOB without re-encoding, reading leniently (corrupt packets and packets that go back in time are
// dropped, reading goes on past damaged stretches). Sound frames a reader stamps off and then on
// time again keep their place in the sound (see SoundStampMender): none is lost to a repeated stamp.
// The copy is written under a temporary name next to the destination and renamed to it only when the
// whole file was read; a stopped or failed repair leaves no destination and no temporary file.
//
// The repair runs on its own thread. The callback is called on that thread with
// (MessageProgress, percent) whenever the percentage read changes and once with (MessageFinished,
// percent) at the very end, also after stopRepair or a failure. Its result is ignored.
class ZQVOBRepair
{
public:
    enum Message { MessageProgress = 0, MessageFinished = 1 };
    using CallBack = std::function<int(int message, int percentage)>;

    // initVobRepairWithSrcFileName:toDstFileName:
    ZQVOBRepair(const QString &srcFileName, const QString &dstFileName);
    // Stops a running repair and waits for its thread.
    ~ZQVOBRepair();
    ZQVOBRepair(const ZQVOBRepair &) = delete;
    ZQVOBRepair &operator=(const ZQVOBRepair &) = delete;

    // Set before startRepair.
    void setCallBack(CallBack callBack);
    // Starts the repair and returns at once; false when it was already started.
    bool startRepair();
    // Asks the repair to stop; the finished message follows.
    void stopRepair();

    bool isFinished() const { return m_finished.load(); }
    // True once the destination was written (after the finished message).
    bool succeeded() const { return m_succeeded.load(); }

private:
    void run();
    void report(int message, int percentage);

    QString m_src;
    QString m_dst;
    CallBack m_callBack;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> m_started {false};
    std::atomic<bool> m_finished {false};
    std::atomic<bool> m_succeeded {false};
    std::thread m_thread;
};
