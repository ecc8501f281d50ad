// A finished row's own delete of its file: the Trash road of the library's Delete, and its words.

#include "ConvertDialogs.h"
#include "DownloadNode.h"
#include "DownloadedItem.h"
#include "DownloadedItemViewCtrl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Messages : ConvertDialogs
{
    QStringList shown;
    void showMessage(const QString &text) override { shown << text; }
};

} // namespace

// A folder or a link a record names is never offered to the Trash and stays as it is, and a file the
// Trash refuses is kept; the person reads which, in the words of the library's Delete.
TEST(FinishedRowTrash, TheRowsOwnDeleteTakesRegularFilesOnlyAndSaysWhatItLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"Music"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
    };
    ASSERT_TRUE(write(folder + u"/song.mp3"_s));
    ASSERT_TRUE(QFile::link(folder + u"/song.mp3"_s, dir.filePath(u"link.mp4"_s)));
    ASSERT_TRUE(write(dir.filePath(u"refused.mp4"_s)));
    struct Case
    {
        const char *name;
        QString path;
        QString told;
    };
    const QList<Case> cases {
        {"a folder", folder, u"\"Music\" is a folder, not a downloaded file, so it was left where it is."_s},
        {"a link", dir.filePath(u"link.mp4"_s),
         u"\"link.mp4\" is a link, not a downloaded file, so it was left where it is."_s},
        {"a file the Trash refuses", dir.filePath(u"refused.mp4"_s),
         u"\"refused.mp4\" could not be moved to the Trash, so it was kept where it is."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(c.path);
        DownloadedItemViewCtrl row(DownloadNode::create(record));
        Messages messages;
        row.setDialogs(&messages);
        QStringList offered;
        row.setTrashMover([&offered](const QString &path, QString *error) {
            offered << path;
            *error = u"this disk has no trash"_s;
            return false;
        });
        EXPECT_FALSE(row.deleteFileToTrash(c.path));
        EXPECT_EQ(messages.shown, QStringList {c.told});
        EXPECT_EQ(offered,
                  QFileInfo(c.path).isFile() && !QFileInfo(c.path).isSymLink() ? QStringList {c.path} : QStringList());
        EXPECT_TRUE(QFileInfo(c.path).exists() || QFileInfo(c.path).isSymLink());
    }
    EXPECT_TRUE(QFileInfo(folder + u"/song.mp3"_s).isFile());
}
