#pragma once

#include "AdbMedia.h"
#include "IMediaFolder.h"

#include <mutex>

// A folder of an Android phone's media store: the media listed in one directory, and new entries
// (files to push) added to it.
class AdbMediaFolder : public IMediaFolder
{
public:
    AdbMediaFolder(QString serial, QString path, int category);

    QString title() const override;
    QString path() const override { return m_path; }
    int category() const override { return m_category; }
    QList<IMediaPtr> items() const override;
    IMediaPtr addByPath(const QString &devicePath) override;
    IMediaPtr addByName(const QString &fileName, int category) override;

    void append(const IMediaPtr &media);

private:
    const QString m_serial;
    const QString m_path;
    const int m_category;
    mutable std::mutex m_mutex;
    QList<IMediaPtr> m_items;
};
