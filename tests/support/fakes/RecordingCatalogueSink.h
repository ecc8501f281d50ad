#pragma once

#include "KPXGaCollectManager.h"

#include <QList>

#include <memory>
#include <mutex>

// Stands in for the analytics client behind the event catalogue: keeps every batch and whether it
// was to be posted at once. Install with RecordingCatalogueSink::install(); uninstalled when the
// returned handle goes.
class RecordingCatalogueSink : public KPXGaCollectManager::Sink
{
public:
    using Event = KPXGaCollectManager::Event;
    struct Batch
    {
        QList<Event> events;
        bool atOnce = false;
    };

    QList<Event> systemParam;
    QString id = QStringLiteral("3f1c6f0e-7d5b-4a52-9c55-2a8f0b1d6e11");

    static std::shared_ptr<RecordingCatalogueSink> install()
    {
        auto sink = std::make_shared<RecordingCatalogueSink>();
        KPXGaCollectManager::installSink(sink);
        return sink;
    }
    ~RecordingCatalogueSink() override = default;

    void sendEvents(const QList<Event> &events) override { record(events, false); }
    void postAtOnce(const QList<Event> &events) override { record(events, true); }
    QList<Event> getSystemParam() override { return systemParam; }
    QString clientId() override { return id; }

    QList<Batch> batches() const
    {
        std::lock_guard lock(m_mutex);
        return m_batches;
    }
    // Every event, in order.
    QList<Event> events() const
    {
        QList<Event> all;
        for (const Batch &batch : batches())
            all += batch.events;
        return all;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_batches.clear();
    }

private:
    void record(const QList<Event> &events, bool atOnce)
    {
        std::lock_guard lock(m_mutex);
        m_batches.append({events, atOnce});
    }

    mutable std::mutex m_mutex;
    QList<Batch> m_batches;
};

// Uninstalls the catalogue's sink at the end of a scope.
struct CatalogueSinkScope
{
    std::shared_ptr<RecordingCatalogueSink> sink = RecordingCatalogueSink::install();
    ~CatalogueSinkScope() { KPXGaCollectManager::installSink(nullptr); }
};
