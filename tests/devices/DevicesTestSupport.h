#pragma once

#include "DownloadedItemDelegate.h"
#include "FakeConvertTask.h"
#include "FakeDeviceFramework.h"
#include "QelTranscodeKit.h"
#include "TransferDataItem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Local files for a transfer, made in a temporary folder.
class TransferFiles
{
public:
    QString make(const QString &name, qint64 size = 1000)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(int(size), 'a'));
        return path;
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Every conversion the engine is asked for ends at once with the given state; a successful one
// leaves a small output file, as the real engine would.
class InstantConversions
{
public:
    explicit InstantConversions(int endState = IM_ConvertTask::Succeeded)
    {
        QelTranscodeKit::setTaskFactoryForTesting([this, endState](const IM_MediaItemPtr &item, const QString &output) {
            auto task = FakeConvertTask::create(item, output);
            if (endState == IM_ConvertTask::Succeeded) {
                QFile file(output);
                file.open(QIODevice::WriteOnly);
                file.write(QByteArray(500, 'c'));
            }
            task->autoFinishState = endState;
            tasks << task;
            outputs << output;
            return IM_ConvertTaskPtr(task);
        });
    }
    ~InstantConversions() { QelTranscodeKit::setTaskFactoryForTesting({}); }
    InstantConversions(const InstantConversions &) = delete;
    InstantConversions &operator=(const InstantConversions &) = delete;

    QList<std::shared_ptr<FakeConvertTask>> tasks;
    QStringList outputs;
};

// A row for a local file.
inline std::shared_ptr<TransferDataItem> transferRow(const QString &path)
{
    FileInfoItem info;
    info.setFilePath(path);
    return TransferDataItem::initWithFileInfoItem(info);
}

inline bool rowsSettled(const QList<std::shared_ptr<TransferDataItem>> &rows)
{
    for (const auto &row : rows) {
        if (row->taskStatus() == DownloadedItem::TaskQueued || row->taskStatus() == DownloadedItem::TaskConverting)
            return false;
    }
    return true;
}

// Records what a row tells its observers.
class RowWatcher : public DownloadedItemDelegate
{
public:
    void taskDidChangeProgress(DownloadedItem &item, int percent) override
    {
        percents << percent;
        texts << item.taskStateStr();
    }
    void taskDidChangeState(DownloadedItem &item) override { states << item.taskStatus(); }
    QList<int> percents;
    QStringList texts;
    QList<quint64> states;
};
