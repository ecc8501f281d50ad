#pragma once

#include "IM_MediaItem.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class MediaImportFrontEnd;

// What an import front end reports to the list that started it.
class MediaImportFrontEndDelegate
{
public:
    virtual ~MediaImportFrontEndDelegate() = default;
    // The sources of the import are known (paths).
    virtual void mediaLoaderDidStartLoad(MediaImportFrontEnd &loader, const QStringList &files)
    {
        (void)loader;
        (void)files;
    }
    // The import ended: the loaded items (empty when it was refused or cancelled) and the paths
    // that were not loaded because of a cancel. loader is null for items loaded elsewhere.
    virtual void importFileDidEnd(MediaImportFrontEnd *loader, const IM_MediaItemList &items,
                                  const QStringList &cancelledFiles)
    {
        (void)loader;
        (void)items;
        (void)cancelledFiles;
    }
};

// One import into a list: it shows its open panel or progress where it needs to, probes the sources
// and reports the loaded items to its delegate. A list makes a fresh one for every request.
//
// Import types: see MediaLoaderCtr.
class MediaImportFrontEnd
{
public:
    virtual ~MediaImportFrontEnd() = default;

    void setDelegate(MediaImportFrontEndDelegate *delegate) { m_delegate = delegate; }
    MediaImportFrontEndDelegate *delegate() const { return m_delegate; }
    // The kind of source ("Mac" or "DVD"), for the usage statistics.
    void setStrLoadType(const QString &type) { m_loadType = type; }
    QString strLoadType() const { return m_loadType; }
    // Where usage events go, as (category, action, label, value); none are sent without it.
    using AnalyticsSender
        = std::function<void(const QString &category, const QString &action, const QString &label, int value)>;
    void setAnalyticsSender(AnalyticsSender sender) { m_analytics = std::move(sender); }
    const AnalyticsSender &analyticsSender() const { return m_analytics; }

    // Starts the import; files are paths (or entries the front end understands) for type 0.
    virtual void runSheet(int importType, const QVariantList &files) = 0;

private:
    MediaImportFrontEndDelegate *m_delegate = nullptr;
    QString m_loadType;
    AnalyticsSender m_analytics;
};
