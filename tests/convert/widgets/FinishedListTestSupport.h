#pragma once

// Shared set-up of the finished-list widget tests: the dark theme with the built skin, and converted
// lists written straight into "ConverterFinishItem.plist" from records made here.

#include "AppPaths.h"
#include "ConverteredViewCtrl.h"
#include "DownloadedItem.h"
#include "ThemeManager.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "gallery/FinishedListFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace FinishedListTestSupport {

struct Entry
{
    QString name; // file name with extension
    QColor thumbnail = Qt::transparent; // no thumbnail file when transparent
    double seconds = 2;
    qint32 resolution = 720;
};

class FinishedListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(AppPaths::configFile()));
        ThemeManager::resetForTesting();
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        ASSERT_TRUE(files.isValid());
    }
    void TearDown() override
    {
        // Thumbnails still being read must not outlive the test's files.
        QThreadPool::globalInstance()->waitForDone();
        UserDefaults::installStandardForTesting(nullptr);
    }

    // A small file on disk and its record: 2 s, 720p, with a generated thumbnail picture when asked.
    std::shared_ptr<DownloadedItem> record(const Entry &entry)
    {
        const QString path = files.filePath(entry.name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
        file.close();
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        item->setTime(entry.seconds);
        item->setVideoSize(1500);
        item->setResolution(entry.resolution);
        if (entry.thumbnail.alpha() > 0) {
            QImage picture(240, 135, QImage::Format_RGB32);
            picture.fill(entry.thumbnail);
            const QString thumb = files.filePath(QFileInfo(entry.name).completeBaseName() + QStringLiteral(".png"));
            EXPECT_TRUE(picture.save(thumb));
            item->setThumbnailPath(thumb);
        }
        return item;
    }

    // Writes the list file with these entries (newest first) and loads it into a new list.
    std::unique_ptr<ConverteredViewCtrl> listOf(const QList<Entry> &entries)
    {
        QList<std::shared_ptr<DownloadedItem>> records;
        qint32 id = 0;
        for (const Entry &entry : entries) {
            records << record(entry);
            records.last()->setFileID(++id);
        }
        EXPECT_TRUE(FinishedListFiles::writeList(records));
        auto list = std::make_unique<ConverteredViewCtrl>();
        list->loadFinishItem();
        return list;
    }

    QTemporaryDir files;
};

} // namespace FinishedListTestSupport
