/*
 * Checks the helpers for files and folders against real files: valid and unique names, existence,
 * creation and deletion, sizes, listing by type, remembered folders, scratch folders and the
 * search for discs. The fixture gives each test its own temporary directory, and path(), write()
 * and link() build the needed tree inside it. Symbolic links appear in many tests, because
 * following one could delete, count or list things outside the tree or never end. The process-wide
 * settings object is renewed before and after each test, so a remembered folder does not pass to
 * the next test in memory.
 */
#include "AppPathConfiger.h"
#include "AppPaths.h"
#include "CommonFunUI.h"
#include "FileFunctions.h"
#include "FileSize.h"
#include "GolobFun.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FileUtilities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh settings object in this test's temporary home.
        UserDefaults::installStandardForTesting(nullptr);
        // The directory is made when the fixture is constructed; if that failed, no path below
        // would be usable.
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { UserDefaults::installStandardForTesting(nullptr); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Creates missing parent folders and fills the file with size bytes, replacing an existing
    // one. The file is closed on return, so its size on disk is final for the caller.
    QString write(const QString &relative, qint64 size = 1)
    {
        const QString p = path(relative);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return p;
    }

    // Makes a symbolic link at relative that points to target. The target need not exist, which
    // the test on unique names uses for a dangling link; the parent folder of the link must exist
    // already.
    QString link(const QString &target, const QString &relative)
    {
        const QString p = path(relative);
        EXPECT_TRUE(QFile::link(target, p)) << p.toStdString();
        return p;
    }

    // Deleted with everything in it when the fixture is destroyed, after each test.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(FileUtilities, ValidFileNamesFitLinuxLimits)
{
    struct Case
    {
        QString name;
        qsizetype length; // in characters
    };
    const QString e = QString::fromUtf8("\xC3\xA9"); // 2 bytes
    const QString clapper = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // 4 bytes, 2 UTF-16 units
    // Lengths are limited in bytes, not characters. Up to 254 bytes a name stays whole; a longer
    // one is cut to 249 bytes or to the last whole character before that. So 255 letters become
    // 249, while the two-byte character stops at 248 bytes, since byte 249 would be half of the
    // next one.
    const Case cases[] = {
        {QString(300, QLatin1Char('a')), 249},
        {QString(255, QLatin1Char('a')), 249},
        {QString(254, QLatin1Char('a')), 254},
        {e.repeated(100), 100}, // 200 bytes: whole
        {e.repeated(130), 124}, // 260 bytes: 248 bytes kept
        {clapper.repeated(70), 124}, // 280 bytes: 62 characters (124 UTF-16 units) kept
    };
    for (const Case &c : cases) {
        const QString valid = GolobFun::validFileName(c.name);
        EXPECT_EQ(valid.size(), c.length) << c.name.size();
        // Linux file systems commonly allow 255 bytes for a name, so 254 always fits.
        EXPECT_LE(valid.toUtf8().size(), 254);
        // Half a character would turn into a replacement character on the way back from UTF-8, and
        // the strings would differ.
        EXPECT_EQ(QString::fromUtf8(valid.toUtf8()), valid) << "cut inside a character";
        // The result is a name the file system takes.
        QFile f(path(valid));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.errorString().toStdString();
    }
    // Each of the nine special characters becomes one underscore, so the length does not change.
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral("a/b:c*d|e\"f<g>h?i\\j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    // A zero character would end the name early in system calls that take C strings.
    EXPECT_EQ(GolobFun::validFileName(QStringLiteral("nul") + QChar(0) + QStringLiteral("x")), QStringLiteral("nul_x"));
}

TEST_F(FileUtilities, ExistenceTests)
{
    const QString file = write(QStringLiteral("file.txt"));
    QDir().mkpath(path(QStringLiteral("folder")));
    const QString folderLink = link(path(QStringLiteral("folder")), QStringLiteral("folder-link"));

    struct Case
    {
        QString path;
        bool folder;
        bool file;
    };
    // A link to a folder counts as a folder, and a folder never counts as a file. A missing or
    // empty path is neither.
    const Case cases[] = {
        {file, false, true},       {path(QStringLiteral("folder")), true, false},
        {folderLink, true, false}, {path(QStringLiteral("missing")), false, false},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FolderExist(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(FileExist(c.path), c.file) << c.path.toStdString();
    }
    EXPECT_TRUE(ItemReadable(file));
    EXPECT_TRUE(ItemWritable(file));
    EXPECT_FALSE(ItemReadable(path(QStringLiteral("missing"))));
    EXPECT_FALSE(isFolderAvailableAsOutputFolder(path(QStringLiteral("folder"))));
}

TEST_F(FileUtilities, FolderCreationAndDeletion)
{
    EXPECT_FALSE(MakeSureFolderExist(QString()));
    EXPECT_TRUE(MakeSureFolderExist(path(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(FolderExist(path(QStringLiteral("a/b/c"))));
    // Asking for a folder that is already there succeeds, so callers need not check first.
    EXPECT_TRUE(MakeSureFolderExist(path(QStringLiteral("a/b/c"))));
    const QString file = write(QStringLiteral("plain"));
    // A plain file at the path is a failure: it is neither replaced nor taken for a folder.
    EXPECT_FALSE(MakeSureFolderExist(file));
    EXPECT_FALSE(CommonFunUI::createDir(file));
    EXPECT_TRUE(CommonFunUI::createDir(path(QStringLiteral("d/e"))));

    // A missing file counts as deleted, because the state the caller wants is already reached.
    EXPECT_TRUE(CommonFunUI::deleteFile(path(QStringLiteral("missing"))));
    EXPECT_TRUE(CommonFunUI::deleteFile(file));
    EXPECT_FALSE(QFileInfo::exists(file));

    // A link to a folder goes, the folder and its files stay; a folder goes with its contents.
    const QString kept = write(QStringLiteral("target/keep.mp4"));
    const QString folderLink = link(path(QStringLiteral("target")), QStringLiteral("target-link"));
    EXPECT_TRUE(CommonFunUI::deleteFile(folderLink));
    // isSymLink() looks at the link itself, while exists() would look at the folder behind it.
    EXPECT_FALSE(QFileInfo(folderLink).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(CommonFunUI::deleteFile(path(QStringLiteral("a"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a"))));
}

TEST_F(FileUtilities, SizesOfFilesAndFolderTrees)
{
    const QString big = write(QStringLiteral("tree/big.bin"), 1000001);
    write(QStringLiteral("tree/sub/small.bin"), 999);
    write(QStringLiteral("tree/sub/deeper/.hidden"), 1);
    write(QStringLiteral("outside/huge.bin"), 5000);
    // Three links a folder sum must skip: the first and third would each add the 5000 bytes from
    // outside, and the second leads back to the top of the tree and would never end.
    link(path(QStringLiteral("outside")), QStringLiteral("tree/link-to-outside"));
    link(path(QStringLiteral("tree")), QStringLiteral("tree/sub/loop"));
    link(path(QStringLiteral("outside/huge.bin")), QStringLiteral("tree/link-to-file"));

    EXPECT_EQ(getFileSize(big), 1000001u);
    // Asked for directly, a link gives the size of its target, unlike in the sum over a folder.
    EXPECT_EQ(getFileSize(path(QStringLiteral("tree/link-to-file"))), 5000u);
    EXPECT_EQ(getFileSize(path(QStringLiteral("missing"))), 0u);
    // The sum is 1001001 bytes: the large file, the one in the subfolder and the hidden one two
    // levels down.
    EXPECT_EQ(FileSize::sizeOfItemAtPath(path(QStringLiteral("tree"))), 1000001u + 999u + 1u);
    // This function adds up what is inside a folder, so a plain file gives 0 just like a missing
    // path.
    EXPECT_EQ(FileSize::sizeOfItemAtPath(big), 0u);
    EXPECT_EQ(FileSize::sizeOfItemAtPath(path(QStringLiteral("missing"))), 0u);
}

TEST_F(FileUtilities, UniqueNames)
{
    const QString movie = write(QStringLiteral("movie.mov"));
    // A path that is still free comes back unchanged.
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(path(QStringLiteral("free.mov"))), path(QStringLiteral("free.mov")));
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(movie), path(QStringLiteral("movie 1.mov")));
    write(QStringLiteral("movie 1.mov"));
    // The number is counted up from the name passed in: "movie.mov" and "movie 1.mov" are taken,
    // so 2 is the first free one.
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(movie), path(QStringLiteral("movie 2.mov")));
    // A dangling link is taken too: writing there would create its target.
    link(path(QStringLiteral("nowhere")), QStringLiteral("movie 2.mov"));
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(movie), path(QStringLiteral("movie 3.mov")));
    // No extension, no trailing dot.
    const QString notes = write(QStringLiteral("notes"));
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(notes), path(QStringLiteral("notes 1")));
    const QString archive = write(QStringLiteral("clip.tar.gz"));
    // The number goes before the last dot, so just "gz" counts as the extension.
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(archive), path(QStringLiteral("clip.tar 1.gz")));
    const QString hidden = write(QStringLiteral(".hidden"));
    // The dot at the start belongs to the name; treating "hidden" as an extension would put the
    // number in front of it.
    EXPECT_EQ(CommonFunUI::filePathWithExistFile(hidden), path(QStringLiteral(".hidden 1")));

    write(QStringLiteral("clip.mp4"));
    const QString folder = m_dir.path();
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("clip"), folder, QStringLiteral("mp4")),
              path(QStringLiteral("clip 1.mp4")));
    // The same name with another extension is no clash: "clip.mp4" does not block "clip.mkv".
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("clip"), folder, QStringLiteral("mkv")),
              path(QStringLiteral("clip.mkv")));
    // With an empty extension the bare name is tested, so a file without extension has to exist
    // for a clash.
    write(QStringLiteral("clip"));
    EXPECT_EQ(CommonFunUI::getNoExistsFileName(QStringLiteral("clip"), folder, QString()),
              path(QStringLiteral("clip 1")));
    // Without a name or a folder there is no path to build, and the result is null.
    EXPECT_TRUE(CommonFunUI::getNoExistsFileName(QString(), folder, QStringLiteral("mp4")).isNull());
    EXPECT_TRUE(CommonFunUI::getNoExistsFileName(QStringLiteral("clip"), QString(), QStringLiteral("mp4")).isNull());
}

TEST_F(FileUtilities, ListingByTypeVisitsEntriesInReverseNameOrderWithoutFollowingFolderLinks)
{
    write(QStringLiteral("media/a.mp4"));
    write(QStringLiteral("media/b.MKV"));
    write(QStringLiteral("media/c.txt"));
    write(QStringLiteral("media/.hidden.mp4"));
    write(QStringLiteral("media/sub/d.mp4"));
    write(QStringLiteral("media/sub/e.mp4"));
    write(QStringLiteral("elsewhere/x.mp4"));
    link(path(QStringLiteral("elsewhere")), QStringLiteral("media/link"));
    link(path(QStringLiteral("media")), QStringLiteral("media/sub/loop"));

    const QStringList types {QStringLiteral("MP4"), QStringLiteral("mkv")};
    // Going backwards by name, the folder "sub" comes first and gives e before d. Then "link" is
    // not entered, c.txt has the wrong type, and b.MKV, a.mp4 and the hidden file follow. Types
    // match regardless of case.
    const QStringList expected {
        path(QStringLiteral("media/sub/e.mp4")),   path(QStringLiteral("media/sub/d.mp4")),
        path(QStringLiteral("media/b.MKV")),       path(QStringLiteral("media/a.mp4")),
        path(QStringLiteral("media/.hidden.mp4")),
    };
    EXPECT_EQ(CommonFunUI::getFilesFromDirectory(path(QStringLiteral("media")), types), expected);
    // No types means no files, not all files.
    EXPECT_TRUE(CommonFunUI::getFilesFromDirectory(path(QStringLiteral("media")), {}).isEmpty());
    EXPECT_TRUE(CommonFunUI::getFilesFromDirectory(path(QStringLiteral("media/a.mp4")), types).isEmpty());
    EXPECT_TRUE(CommonFunUI::getFilesFromDirectory(path(QStringLiteral("missing")), types).isEmpty());

    bool hasDir = false;
    // Items may be URLs or plain paths. The first has the wrong type and the last does not exist,
    // so one is left.
    const QVariantList items {QUrl::fromLocalFile(path(QStringLiteral("media/c.txt"))),
                              QUrl::fromLocalFile(path(QStringLiteral("elsewhere/x.mp4"))),
                              path(QStringLiteral("missing.mp4"))};
    EXPECT_EQ(CommonFunUI::getFilesFromArrayURL(items, types, &hasDir),
              QStringList {path(QStringLiteral("elsewhere/x.mp4"))});
    EXPECT_FALSE(hasDir);
    const QVariantList withFolder {path(QStringLiteral("media/sub")), path(QStringLiteral("media/a.mp4"))};
    // A folder is replaced by its matching files at its own place in the list, so they come before
    // a.mp4.
    EXPECT_EQ(CommonFunUI::getFilesFromArrayURL(withFolder, types, &hasDir),
              (QStringList {path(QStringLiteral("media/sub/e.mp4")), path(QStringLiteral("media/sub/d.mp4")),
                            path(QStringLiteral("media/a.mp4"))}));
    EXPECT_TRUE(hasDir);
    // No folder is among these items, yet the flag keeps the true from the call before. A caller
    // that reuses the variable has to clear it.
    EXPECT_EQ(CommonFunUI::getFilesFromArrayURL(items, types, &hasDir).size(), 1);
    EXPECT_TRUE(hasDir) << "the flag is never reset";
}

TEST_F(FileUtilities, FixedAndRememberedFolders)
{
    const QString home = QDir::homePath();
    EXPECT_TRUE(AppPathConfiger::defaultKPXSupportPath().startsWith(home));
    EXPECT_TRUE(AppPathConfiger::defaultKPXSupportPath().endsWith(QStringLiteral("/Vantiqa")));
    EXPECT_EQ(AppPathConfiger::defaultPhotoSavePath(), AppPaths::picturesFolder() + QStringLiteral("/Vantiqa"));
    EXPECT_TRUE(AppPathConfiger::defaultArtworkDirectory().startsWith(AppPaths::temporaryFolder()));

    // An empty stored export folder falls back to the default, which is created.
    UserDefaults::standard().setValue(QStringLiteral("KGifPhotoExportDirectoryURL"), QString());
    const QString gifs = AppPathConfiger::gifPhotoExportPath();
    EXPECT_EQ(gifs, AppPaths::picturesFolder() + QStringLiteral("/Vantiqa Photos/GIFS"));
    EXPECT_TRUE(FolderExist(gifs));
    // The path is returned below just as it was set, although this test never creates the folder.
    AppPathConfiger::setGifPhotoExportPath(QStringLiteral("/somewhere/else"));
    EXPECT_EQ(AppPathConfiger::gifPhotoExportPath(), QStringLiteral("/somewhere/else"));
    EXPECT_EQ(AppPathConfiger::gifPhotoImportPath(), AppPaths::picturesFolder());
    AppPathConfiger::setGifPhotoImportPath(m_dir.path());
    EXPECT_EQ(AppPathConfiger::gifPhotoImportPath(), m_dir.path());

    EXPECT_FALSE(CommonFunUI::setDir(QString(), QStringLiteral("convertedPath")));
    // The empty path was refused above and nothing was stored, so the key has no folder.
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath")).isNull());
    EXPECT_TRUE(CommonFunUI::setDir(m_dir.path(), QStringLiteral("convertedPath")));
    EXPECT_EQ(CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath")), m_dir.path());
    // Stored at once: a new settings object over the same file sees it.
    UserDefaults::installStandardForTesting(nullptr);
    EXPECT_EQ(CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath")), m_dir.path());
    // A value that is not a path is no folder.
    UserDefaults::standard().setValue(QStringLiteral("editedPath"), QByteArray("bookmark"));
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(QStringLiteral("editedPath")).isNull());
}

TEST_F(FileUtilities, ScratchFoldersArePrivateAndUnique)
{
    const QString first = CommonFunUI::temporaryPath();
    const QString second = CommonFunUI::temporaryPath();
    EXPECT_NE(first, second);
    // The slash at the end lets a caller append a file name directly.
    EXPECT_TRUE(first.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(first.startsWith(AppPaths::temporaryFolder()));
    // The struct keyword is needed because a function has the same name; the empty braces set all
    // fields to zero.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
    // The mask removes the file type bits. What remains must be access for the owner alone, as the
    // temporary folder may be shared with other users.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // 32 hexadecimal digits and 4 hyphens make 36, so there are no braces around it.
    EXPECT_EQ(CommonFunUI::uuid().size(), 36);
    const QString id = CommonFunUI::uuid();
    EXPECT_EQ(id, id.toUpper());

    EXPECT_FALSE(CommonFunUI::sandboxEnabled());
    // The variable is looked up on each call, as the answer changes at once. It belongs to the
    // whole process and is unset again so that later tests do not see it.
    qputenv("APP_SANDBOX_CONTAINER_ID", "box");
    EXPECT_TRUE(CommonFunUI::sandboxEnabled());
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
}

TEST_F(FileUtilities, DiscPathsAreFoundThroughTheMountTable)
{
    // The mount point is the fifth field; type and device follow the lone hyphen, since the
    // optional fields before it, such as shared:9, may be absent. The kernel writes a space as
    // \040, which must be decoded. sr0 and scd1 are optical drives; the iso9660 image on loop0 is
    // not on one, and the malformed line is skipped.
    const QByteArray mountInfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "40 22 11:0 / /media/user/MY\\040DISC ro,nosuid shared:9 - udf /dev/sr0 ro,uid=1000\n"
                                 "41 22 11:1 / /mnt/cd ro - iso9660 /dev/scd1 ro\n"
                                 "42 22 7:0 / /mnt/image ro - iso9660 /dev/loop0 ro\n"
                                 "garbage line\n";
    EXPECT_EQ(opticalMountPointsFromMountInfo(mountInfo),
              (QStringList {QStringLiteral("/media/user/MY DISC"), QStringLiteral("/mnt/cd")}));

    // An ordinary folder plays the mounted disc: the mount points are passed in, so no drive is
    // needed.
    const QString disc = path(QStringLiteral("disc"));
    write(QStringLiteral("disc/VIDEO_TS/VTS_01_1.VOB"));
    link(disc, QStringLiteral("disc-link"));
    QString deep = QStringLiteral("disc");
    // Builds a path 21 levels below the disc, one more than the search upwards covers.
    for (int i = 0; i < 21; ++i)
        deep += QStringLiteral("/d");
    QDir().mkpath(path(deep));

    const QStringList mounts {disc};
    EXPECT_TRUE(IsDVDDiscPath(disc, mounts));
    EXPECT_TRUE(IsDVDDiscPath(path(QStringLiteral("disc/VIDEO_TS/VTS_01_1.VOB")), mounts));
    // The path goes through a link outside the disc, so it has to be resolved before it is
    // compared with the mount points.
    EXPECT_TRUE(IsDVDDiscPath(path(QStringLiteral("disc-link/VIDEO_TS")), mounts));
    EXPECT_FALSE(IsDVDDiscPath(path(deep), mounts)) << "more than 20 levels below";
    // The folder that contains the mount point is not on the disc itself.
    EXPECT_FALSE(IsDVDDiscPath(m_dir.path(), mounts));
    // "disc2" begins with the same letters as the mount point, so comparing plain text prefixes
    // would wrongly accept it.
    EXPECT_FALSE(IsDVDDiscPath(path(QStringLiteral("disc2")), mounts));
    EXPECT_FALSE(IsDVDDiscPath(disc, {}));
}
