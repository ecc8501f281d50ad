/*
 * Passes the catalogue's events on to an analytics client, turning each one into the key/value map
 * that the client queues or posts. The order and number of events are kept, and the conversion is
 * the same for the queued and the immediate path.
 */
#include "GaCollectCatalogueSink.h"

#include "GaCollectManager.h"

GaCollectCatalogueSink::GaCollectCatalogueSink(GaCollectManager *manager)
    : m_manager(manager)
{
}

void GaCollectCatalogueSink::installShared()
{
    KPXGaCollectManager::installSink(std::make_shared<GaCollectCatalogueSink>());
}

QVariantMap GaCollectCatalogueSink::dictionaryFor(const KPXGaCollectManager::Event &event)
{
    return GaCollectManager::getDicWith(event.category, event.action, event.label, event.value);
}

QList<QVariantMap> GaCollectCatalogueSink::dictionariesFor(const QList<KPXGaCollectManager::Event> &events)
{
    QList<QVariantMap> dictionaries;
    dictionaries.reserve(events.size());
    for (const auto &event : events)
        dictionaries.append(dictionaryFor(event));
    return dictionaries;
}

GaCollectManager &GaCollectCatalogueSink::manager() const
{
    // Resolved on each call, not stored: with a null m_manager, a shared instance replaced later
    // is picked up by the next call, and no dangling pointer is kept.
    return m_manager ? *m_manager : GaCollectManager::shareGaCollectManager();
}

void GaCollectCatalogueSink::sendEvents(const QList<KPXGaCollectManager::Event> &events)
{
    manager().sendAnalyticsWithEvents(dictionariesFor(events));
}

void GaCollectCatalogueSink::postAtOnce(const QList<KPXGaCollectManager::Event> &events)
{
    manager().postAtOnce(dictionariesFor(events));
}

QList<KPXGaCollectManager::Event> GaCollectCatalogueSink::getSystemParam()
{
    return GaCollectManager::getSystemParam();
}

QString GaCollectCatalogueSink::clientId()
{
    return manager().userIdentifier();
}
