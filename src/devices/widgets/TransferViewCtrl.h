#pragma once

#include "MediaAdderInfo.h"

#include <QVariantList>
#include <QWidget>

class QListWidget;

// The Transfer page as the main window uses it: finished files handed to it wait for a device, and
// media-browser files go to its transfer list. Devices are not in this build: the page says so and
// lists what waits.
class TransferViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit TransferViewCtrl(QWidget *parent = nullptr);

    void startShowView();
    // Appends each finished-media record that is not already waiting (the same record, or a record of
    // the same file).
    void addDownloadedItem(const QVariantList &records);
    // Without a device's transfer list on show, the files are dropped.
    void loadMediaFromMediaBrowers(const MediaAdderInfoList &medias);

    const QVariantList &waitingItems() const { return m_waiting; }

private:
    bool isWaiting(const QVariant &record) const;

    QVariantList m_waiting;
    QListWidget *m_list = nullptr;
};
