#include "DeviceWorkingFiles.h"

#include "PropertyList.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// A list of working files that cannot be read may name files a cut-off copy left on a device: it is set
// aside whole, never written over, and the list starts again empty with the copy at hand.
TEST(DeviceWorkingFilesList, ADamagedListIsSetAsideAndStartsAgainEmpty)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"cut off", QByteArrayLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SER</key><arr")},
        {"not a property list", QByteArrayLiteral("\x01\x02 not a list")},
        {"a list of the wrong kind",
         *PropertyList::toData(QStringList {QStringLiteral("/sdcard/Music/.a.part-1")}, PropertyList::Format::Xml)},
    };
    const QString store = DeviceWorkingFiles::storePath();
    const QString working = QStringLiteral("/sdcard/Music/.song.mp3.part-0f8fad5b");
    const auto setAside = [&store] {
        return QFileInfo(store).dir().entryList({QFileInfo(store).fileName() + QStringLiteral(".damaged-*")},
                                                QDir::Files | QDir::Hidden);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = setAside();
        writeFile(store, c.bytes);
        {
            DeviceWorkingFiles::Copy copy(QStringLiteral("SER"), working);
        }
        QStringList aside = setAside();
        for (const QString &earlier : before)
            aside.removeOne(earlier);
        ASSERT_EQ(aside.size(), 1);
        QFile kept(QFileInfo(store).dir().filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_EQ(DeviceWorkingFiles::recorded(QStringLiteral("SER")), QStringList {working});
    }
}
