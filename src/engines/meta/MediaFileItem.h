#pragma once

#include "MediaMetaData.h"

#include <QString>

#include <memory>

class MediaFileItemDelegate;

// One file loaded for tag editing. Reading and saving run on the global queue and report to the
// delegate on the main thread; a report for an item that is gone, or whose delegate was cleared, is
// dropped. Use from the main thread.
class MediaFileItem : public std::enable_shared_from_this<MediaFileItem>
{
public:
    enum FailureCode { FailInterrupted = 0, FailNotFound = 1, FailUnsupported = 2, FailNoFile = 3, FailSave = 4 };

    explicit MediaFileItem(QString path, QString artworkFolder);

    QString path() const { return m_path; }
    void setDelegate(MediaFileItemDelegate *delegate) { m_delegate = delegate; }
    MediaFileItemDelegate *delegate() const { return m_delegate; }

    // The tags read by readMetaInfo (null before); the editor fills it before saveMetaInfo.
    MediaMetaDataPtr metaData() const { return m_metaData; }
    void setMetaData(MediaMetaDataPtr meta) { m_metaData = std::move(meta); }

    void readMetaInfo();
    void saveMetaInfo();
    bool isBusy() const { return m_busy; }
    // Why the last save failed (for the log).
    QString lastError() const { return m_lastError; }

private:
    QString m_path;
    QString m_artworkFolder;
    MediaFileItemDelegate *m_delegate = nullptr;
    MediaMetaDataPtr m_metaData;
    bool m_busy = false;
    QString m_lastError;
};
using MediaFileItemPtr = std::shared_ptr<MediaFileItem>;
