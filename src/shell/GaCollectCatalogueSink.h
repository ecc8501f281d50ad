#pragma once

#include "KPXGaCollectManager.h"

#include <QVariantMap>

class GaCollectManager;

// Hands the event catalogue's events to an analytics client (the older property's by default).
class GaCollectCatalogueSink : public KPXGaCollectManager::Sink
{
public:
    // The client is not owned and must outlive the sink; null: the older shared instance.
    explicit GaCollectCatalogueSink(GaCollectManager *manager = nullptr);

    // Installs a sink over the older shared instance into the catalogue.
    static void installShared();

    static QVariantMap dictionaryFor(const KPXGaCollectManager::Event &event);

    void sendEvents(const QList<KPXGaCollectManager::Event> &events) override;
    void postAtOnce(const QList<KPXGaCollectManager::Event> &events) override;
    QList<KPXGaCollectManager::Event> getSystemParam() override;
    QString clientId() override;

private:
    GaCollectManager &manager() const;
    static QList<QVariantMap> dictionariesFor(const QList<KPXGaCollectManager::Event> &events);

    GaCollectManager *m_manager;
};
