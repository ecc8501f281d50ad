#pragma once

#include "SerialQueue.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// A pool of serial queues that hands them out in turn, so that independent jobs (one image each) run
// in parallel, one per queue, without more threads than the machine has processors.
//
// Quality classes: 0 user-interactive, 1 user-initiated, 2 utility, 3 background, 4 and above default;
// each class has one shared pool of as many queues as the machine has processors (1 to 32), created on
// first use and kept for the process.
class YYDispatchQueuePool
{
public:
    static constexpr int maxQueueCount = 32;

    // A pool of its own; null unless 1 <= count <= maxQueueCount.
    static std::unique_ptr<YYDispatchQueuePool> create(const QString &name, int count);
    // The shared pool of a quality class.
    static YYDispatchQueuePool &defaultPoolForQOS(int qos);
    // The context name of a quality class ("com.dorlane.yykit.default" for 4 and above).
    static QString nameForQOS(int qos);
    // How many queues a shared pool has on this machine.
    static int defaultQueueCount();

    QString name() const { return m_name; }
    int queueCount() const { return int(m_queues.size()); }

    // The next queue: the one at (counter + 1) modulo the count, so a fresh pool starts at index 1.
    SerialQueue &queue();
    // The index queue() would hand out next; for tests.
    int nextQueueIndex() const;

private:
    YYDispatchQueuePool(const QString &name, int count);

    QString m_name;
    std::vector<std::unique_ptr<SerialQueue>> m_queues;
    std::atomic<unsigned> m_counter {0};
};
