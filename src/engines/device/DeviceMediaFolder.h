#pragma once

#include "IMediaFolder.h"

#include <functional>
#include <mutex>

// A folder of a device's media as the backends list it: the entries found in one directory, and new
// entries for files to write there, made by the backend's entry maker.
class DeviceMediaFolder : public IMediaFolder
{
public:
    // Makes the entry for a file at a device path (not yet written when new).
    using EntryMaker = std::function<IMediaPtr(const QString &devicePath)>;

    DeviceMediaFolder(QString path, int category, EntryMaker maker);

    QString title() const override;
    QString path() const override { return m_path; }
    int category() const override { return m_category; }
    QList<IMediaPtr> items() const override;
    IMediaPtr addByPath(const QString &devicePath) override;
    IMediaPtr addByName(const QString &fileName, int category) override;

    void append(const IMediaPtr &media);

private:
    const QString m_path;
    const int m_category;
    const EntryMaker m_maker;
    mutable std::mutex m_mutex;
    QList<IMediaPtr> m_items;
};
