#pragma once

#include "DownloadedItem.h"

#include <QList>
#include <QString>

#include <memory>

// The download page, as the library of finished downloads reports to it. Every message is optional.
class DownloadedViewCtrlDelegate
{
public:
    virtual ~DownloadedViewCtrlDelegate() = default;

    // The number of items shown changed.
    virtual void downloadedItemCountDidChange() { }
    // Hands files to the device-transfer page; isConverted: the converted copies.
    virtual bool transferFileByItems(const QList<std::shared_ptr<DownloadedItem>> &items, bool isConverted)
    {
        (void)items;
        (void)isConverted;
        return false;
    }
    // The connected device's name ("mobile" when none is known).
    virtual QString deviceName() const { return QStringLiteral("mobile"); }
};
