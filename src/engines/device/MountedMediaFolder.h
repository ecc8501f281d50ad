#pragma once

#include "IMediaFolder.h"

#include <mutex>

// A folder on a device mounted as a disk: the media files found in it, and new entries for files to
// copy there.
class MountedMediaFolder : public IMediaFolder
{
public:
    MountedMediaFolder(QString path, int category);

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
    mutable std::mutex m_mutex;
    QList<IMediaPtr> m_items;
};
