#include "AppPaths.h"
#include "DamagedMp4.h"
#include "DevicesTestSupport.h"
#include "FileSizeLimit.h"
#include "IM_Logger.h"
#include "MountedMedia.h"
#include "MountedStorageDevice.h"
#include "ProcessWrites.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "TransferFileItem.h"
#include "TransferFun.h"
#include "TransferMediaTask.h"
#include "TransferTaskManager.h"
#include "UserDefaults.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include <sys/mount.h>

// Tagged media sent to a card (a folder standing in for a mounted storage device): the copy on the card
// carries the source's tags, with the kind of media chosen from them, and the source stays as it was.

namespace {

std::string generated(const std::string &name, const std::vector<std::string> &arguments)
{
    return TestMedia::cached(name, [&arguments](const std::string &tmp) {
        std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        argv.push_back(tmp);
        return TestMedia::run(argv) == 0;
    });
}

const std::vector<std::string> kVideo
    = {"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10", "-c:v", "libx264", "-pix_fmt", "yuv420p"};
const std::vector<std::string> kAudio = {"-f", "lavfi", "-i", "sine=duration=1"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QByteArray cover()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

TagLib::ByteVector byteVector(const QByteArray &data)
{
    return TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size()));
}

// Adds to a source what ffmpeg does not write: the atoms of a QuickTime file, podcast atoms, pictures.
void addMp4Items(const QString &path, const std::map<std::string, TagLib::MP4::Item> &items)
{
    TagLib::MP4::File file(QFile::encodeName(path).constData());
    ASSERT_TRUE(file.isValid());
    for (const auto &[key, item] : items)
        file.tag()->setItem(key, item);
    ASSERT_TRUE(file.save());
}

TagLib::MP4::Item text(const char *value)
{
    return TagLib::MP4::Item(TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
}

TagLib::MP4::Item coverItem()
{
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, byteVector(cover())));
    return TagLib::MP4::Item(covers);
}

void addMp3Cover(const QString &path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    auto picture = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    picture->setMimeType("image/png");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(byteVector(cover()));
    file.ID3v2Tag(true)->addFrame(picture.release());
    ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone));
}

// Gives a source several values of some tags (several artists, several genres), as taggers write them.
void setLists(const QString &path, const std::map<std::string, std::vector<std::string>> &lists)
{
    TagLib::FileRef file(QFile::encodeName(path).constData());
    ASSERT_FALSE(file.isNull());
    TagLib::PropertyMap properties = file.file()->properties();
    for (const auto &[key, values] : lists) {
        TagLib::StringList list;
        for (const std::string &value : values)
            list.append(TagLib::String(value, TagLib::String::UTF8));
        properties.replace(key, list);
    }
    file.file()->setProperties(properties);
    ASSERT_TRUE(file.save());
}

// The container's title as ffprobe reads it (empty for none).
std::string ffprobeTitle(const QString &path)
{
    const TestMedia::Captured out = TestMedia::runCapturing(
        {"ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of", "json", path.toStdString()});
    const QJsonObject format = QJsonDocument::fromJson(QByteArray::fromStdString(out.out))
                                   .object()
                                   .value(QLatin1String("format"))
                                   .toObject();
    return format.value(QLatin1String("tags")).toObject().value(QLatin1String("title")).toString().toStdString();
}

// What a file on the card says: its properties (a list of values joined by "; "), MP4 media kind
// (-1 none) and picture.
struct ReadBack
{
    std::map<std::string, std::string> properties;
    int mp4Kind = -1;
    QByteArray picture;
};

ReadBack readBack(const QString &path)
{
    ReadBack back;
    const QByteArray name = QFile::encodeName(path);
    {
        TagLib::FileRef file(name.constData());
        if (file.isNull())
            return back;
        for (const auto &[key, values] : file.file()->properties())
            back.properties[key.to8Bit(true)] = values.toString("; ").to8Bit(true);
    }
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        if (TagLib::ID3v2::Tag *tag = file.ID3v2Tag()) {
            for (TagLib::ID3v2::Frame *frame : tag->frameListMap()["APIC"]) {
                if (auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
                    back.picture = QByteArray(picture->picture().data(), qsizetype(picture->picture().size()));
            }
        }
    } else {
        TagLib::MP4::File file(name.constData());
        if (file.tag() && file.tag()->contains("stik"))
            back.mp4Kind = file.tag()->item("stik").toByte();
        if (file.tag() && file.tag()->contains("covr")) {
            const TagLib::MP4::CoverArtList covers = file.tag()->item("covr").toCoverArtList();
            if (!covers.isEmpty())
                back.picture = QByteArray(covers.front().data().data(), qsizetype(covers.front().data().size()));
        }
    }
    return back;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Conversions end at once with an untagged file of the asked kind, as the conversion for a device
// leaves it ("Keep Media Metadata" off).
class UntaggedConversions
{
public:
    UntaggedConversions()
    {
        QelTranscodeKit::setTaskFactoryForTesting([](const IM_MediaItemPtr &item, const QString &output) {
            const std::string bare = output.endsWith(QLatin1String(".mp4"))
                ? generated("transfer-bare.mp4", joined(kVideo, {"-f", "mp4"}))
                : TestMedia::path(TestMedia::Kind::Mp3);
            QFile::remove(output);
            QFile::copy(QString::fromStdString(bare), output);
            auto task = FakeConvertTask::create(item, output);
            task->autoFinishState = IM_ConvertTask::Succeeded;
            return IM_ConvertTaskPtr(task);
        });
    }
    ~UntaggedConversions() { QelTranscodeKit::setTaskFactoryForTesting({}); }
    UntaggedConversions(const UntaggedConversions &) = delete;
    UntaggedConversions &operator=(const UntaggedConversions &) = delete;
};

struct CardRun
{
    std::shared_ptr<TransferDataItem> row;
    QString copy;
};

// Transfers one file to the card through a job, as the Transfer page does, and waits for its row.
CardRun transferToCard(const std::shared_ptr<MountedStorageDevice> &card, const QString &source)
{
    TransferTaskManager queue;
    CardRun run;
    run.row = transferRow(source);
    run.row->setTaskStatus(DownloadedItem::TaskQueued);
    auto job = TransferMediaTask::create();
    job->setDestDevice(card);
    job->addWithTransferItemArray({run.row});
    queue.addItem(job);
    queue.startTask(job);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return job->state() == TransferMediaTask::Ended && rowsSettled({run.row}); }, 60000));
    run.copy = run.row->transferItem()->writeDestFilePath();
    return run;
}

struct TagCase
{
    const char *what;
    QString fileName; // of the source
    std::vector<std::string> ffmpeg; // makes the source, tags included
    std::map<std::string, TagLib::MP4::Item> mp4Items; // added to an MP4 source
    bool mp3Cover;
    QString copyName; // on the card
    int category; // of the device entry
    std::map<std::string, std::vector<std::string>> lists; // several values set on the source
    std::map<std::string, std::string> expected; // properties of the copy
    std::vector<std::string> absent; // properties the copy must not have
    std::string title; // as ffprobe reads the copy
    int mp4Kind; // of the copy, -1 for none
    bool picture;
    bool sameBytes; // the copy is the source as it is: its tags say all there is
};

} // namespace

TEST(TransferTags, EachKindOfMediaReachesTheCardWithItsTagsAndTheSourceIsUntouched)
{
    UntaggedConversions conversions;
    const std::vector<TagCase> cases = {
        {"music: kept as MP3; nothing is added to its tags (no album artist made up from the artist)",
         QStringLiteral("song.mp3"),
         joined(kAudio,
                {"-metadata", "title=Evening Song", "-metadata", "artist=The Quiet", "-metadata", "album=Night Works",
                 "-metadata", "genre=Ambient", "-metadata", "date=2019-04-02", "-metadata", "track=3/12", "-metadata",
                 "TBPM=120", "-f", "mp3"}),
         {},
         true,
         QStringLiteral("Music/song.mp3"),
         1,
         {},
         {{"TITLE", "Evening Song"},
          {"ARTIST", "The Quiet"},
          {"ALBUM", "Night Works"},
          {"GENRE", "Ambient"},
          {"DATE", "2019-04-02"},
          {"TRACKNUMBER", "3/12"},
          {"BPM", "120"}},
         {"ALBUMARTIST", "ARTISTSORT", "TITLESORT"},
         "Evening Song",
         -1,
         true,
         true},
        {"MP3 with several artists and genres: every one of them arrives",
         QStringLiteral("duet.mp3"),
         joined(kAudio, {"-metadata", "title=Duet", "-f", "mp3"}),
         {},
         false,
         QStringLiteral("Music/duet.mp3"),
         1,
         {{"ARTIST", {"Alice", "Bob"}}, {"GENRE", {"Rock", "Pop"}}},
         {{"TITLE", "Duet"}, {"ARTIST", "Alice; Bob"}, {"GENRE", "Rock; Pop"}},
         {"ALBUMARTIST"},
         "Duet",
         -1,
         false,
         true},
        {"M4A with several artists and genres: every one of them arrives",
         QStringLiteral("duet.m4a"),
         joined(kAudio, {"-c:a", "aac", "-metadata", "title=Duet", "-f", "ipod"}),
         {},
         false,
         QStringLiteral("Music/duet.m4a"),
         1,
         {{"ARTIST", {"Alice", "Bob"}}, {"GENRE", {"Rock", "Pop"}}},
         {{"TITLE", "Duet"}, {"ARTIST", "Alice; Bob"}, {"GENRE", "Rock; Pop"}},
         {"ALBUMARTIST"},
         "Duet",
         -1,
         false,
         true},
        {"TV episode: a QuickTime file converted to MP4 for the phone; its show, season and episode go over",
         QStringLiteral("episode.mov"),
         joined(kVideo, {"-f", "mov"}),
         {{"\251nam", text("Pilot")},
          {"tvsh", text("Harbour Lights")},
          {"tvsn", TagLib::MP4::Item(2u)},
          {"tves", TagLib::MP4::Item(5u)},
          {"tven", text("S02E05")},
          {"\251day", text("2020-09-14")},
          {"\251gen", text("Drama")},
          {"stik", TagLib::MP4::Item(static_cast<unsigned char>(10))},
          {"covr", coverItem()}},
         false,
         QStringLiteral("Video/episode.mp4"),
         1024,
         {},
         {{"TITLE", "Pilot"},
          {"TVSHOW", "Harbour Lights"},
          {"TVSEASON", "2"},
          {"TVEPISODE", "5"},
          {"TVEPISODEID", "S02E05"},
          {"DATE", "2020-09-14"},
          {"GENRE", "Drama"}},
         {},
         "Pilot",
         10,
         true,
         false},
        {"podcast: flagged but of no media kind; the copy is written as a podcast",
         QStringLiteral("talk.m4a"),
         joined(kAudio,
                {"-c:a", "aac", "-metadata", "title=Episode 42", "-metadata", "artist=Radio Quay", "-f", "ipod"}),
         {{"pcst", TagLib::MP4::Item(true)},
          {"purl", text("https://feeds.example/quay.xml")},
          {"egid", text("quay-0042")}},
         false,
         QStringLiteral("Music/talk.m4a"),
         128,
         {},
         {{"TITLE", "Episode 42"},
          {"PODCASTURL", "https://feeds.example/quay.xml"},
          {"PODCASTID", "quay-0042"},
          {"PODCAST", "1"}},
         {"ALBUMARTIST"},
         "Episode 42",
         21,
         false,
         false},
        {"movie: converted to MP4; title, year, genre, kind and picture go over",
         QStringLiteral("film.mov"),
         joined(kVideo, {"-f", "mov"}),
         {{"\251nam", text("Long Shore")},
          {"\251day", text("1999")},
          {"\251gen", text("Drama")},
          {"stik", TagLib::MP4::Item(static_cast<unsigned char>(9))},
          {"covr", coverItem()}},
         false,
         QStringLiteral("Video/film.mp4"),
         2,
         {},
         {{"TITLE", "Long Shore"}, {"DATE", "1999"}, {"GENRE", "Drama"}},
         {},
         "Long Shore",
         9,
         true,
         false},
        {"Matroska, whose tags the tag library cannot read: its title is read through FFmpeg and goes over",
         QStringLiteral("matroska.mkv"),
         joined(kVideo, {"-metadata", "title=Carried Over", "-f", "matroska"}),
         {},
         false,
         QStringLiteral("Video/matroska.mp4"),
         4096,
         {},
         {{"TITLE", "Carried Over"}},
         {},
         "Carried Over",
         -1,
         false,
         false},
        {"untagged Matroska: its conversion gets no title (the file name is the entry's, not the file's)",
         QStringLiteral("bars_subs.mkv"),
         joined(kVideo, {"-f", "matroska"}),
         {},
         false,
         QStringLiteral("Video/bars_subs.mp4"),
         4096,
         {},
         {},
         {"TITLE"},
         "",
         -1,
         false,
         false},
        {"untagged video: goes as it is, with no title and no kind made up",
         QStringLiteral("clip.mp4"),
         joined(kVideo, {"-f", "mp4"}),
         {},
         false,
         QStringLiteral("Video/clip.mp4"),
         4096,
         {},
         {},
         {"TITLE"},
         "",
         -1,
         false,
         true},
        {"untagged song: goes as it is, with no title",
         QStringLiteral("tone.mp3"),
         joined(kAudio, {"-id3v2_version", "0", "-f", "mp3"}),
         {},
         false,
         QStringLiteral("Music/tone.mp3"),
         1,
         {},
         {},
         {"TITLE"},
         "",
         -1,
         false,
         true},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir sources;
        QTemporaryDir mount;
        const QString source = sources.filePath(c.fileName);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(generated("transfer-src-" + c.fileName.toStdString(), c.ffmpeg)),
                                source));
        QFile::setPermissions(source, QFile::permissions(source) | QFile::WriteOwner);
        if (!c.mp4Items.empty())
            addMp4Items(source, c.mp4Items);
        if (c.mp3Cover)
            addMp3Cover(source);
        if (!c.lists.empty())
            setLists(source, c.lists);

        // The category the device entry gets is chosen from what the tags say.
        FakeMedia entry(std::make_shared<FakeDeviceStore>(), 0, QStringLiteral("/x"), 0, false);
        ASSERT_TRUE(TransferFun::loadMediaInfoWithFilePath(entry, source));
        EXPECT_EQ(entry.tags().category, c.category);

        const QByteArray before = contentOf(source);
        auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
        card->connect();
        const CardRun run = transferToCard(card, source);
        EXPECT_EQ(run.row->taskStatus(), DownloadedItem::TaskConverted)
            << run.row->transferItem()->failureReason().toStdString();
        EXPECT_EQ(run.copy, mount.filePath(c.copyName));
        // Nothing but the copy on the card: no temporary file left beside it.
        EXPECT_EQ(filesBelow(mount.path()), QStringList {c.copyName});

        const ReadBack back = readBack(run.copy);
        for (const auto &[key, value] : c.expected) {
            const auto found = back.properties.find(key);
            EXPECT_TRUE(found != back.properties.end() && found->second == value)
                << key << ": " << (found == back.properties.end() ? std::string("none") : found->second);
        }
        for (const std::string &key : c.absent)
            EXPECT_EQ(back.properties.count(key), 0u) << key << " was made up";
        EXPECT_EQ(ffprobeTitle(run.copy), c.title);
        EXPECT_EQ(back.mp4Kind, c.mp4Kind);
        if (c.picture) {
            EXPECT_EQ(back.picture, cover());
        }
        if (c.sameBytes) {
            EXPECT_EQ(contentOf(run.copy), contentOf(source)) << "the copy's tags were rewritten";
        }
        EXPECT_EQ(contentOf(source), before) << "the source was changed";
    }
}

namespace {

// A source whose copy must be tagged on its way (a podcast flag with no media kind), with its index at
// the front as the app's own MP4 outputs and most downloads have it.
QString podcastSource(const QTemporaryDir &folder, const QString &name, const std::vector<std::string> &ffmpeg)
{
    const QString source = folder.filePath(name);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(generated("transfer-src-" + name.toStdString(), ffmpeg)), source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    addMp4Items(source, {{"pcst", TagLib::MP4::Item(true)}});
    return source;
}

const std::vector<std::string> kLargeVideo = {
    "-f",         "lavfi", "-i", "testsrc2=duration=2:size=640x480:rate=25", "-c:v", "mpeg4", "-q:v", "1", "-movflags",
    "+faststart", "-f",    "mp4"};

} // namespace

// A file whose index sits at the front is written to the card once: its tags go into the bytes on
// their way, not into the copy on the card afterwards (which would move the whole file again).
TEST(TransferTags, ALargeFileWithItsIndexAtTheFrontIsWrittenOnce)
{
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = podcastSource(sources, QStringLiteral("lecture.mp4"), kLargeVideo);
    const qint64 size = QFileInfo(source).size();
    ASSERT_GT(size, 1 << 20);
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();

    const qint64 before = bytesWrittenSoFar();
    const CardRun run = transferToCard(card, source);
    const qint64 written = bytesWrittenSoFar() - before;
    ASSERT_EQ(run.row->taskStatus(), DownloadedItem::TaskConverted)
        << run.row->transferItem()->failureReason().toStdString();
    EXPECT_LT(written, size + size / 20) << "bytes written for a file of " << size;
    EXPECT_EQ(readBack(run.copy).mp4Kind, 21);
    const TestMedia::Captured decoded
        = TestMedia::runCapturing({"ffmpeg", "-v", "error", "-i", run.copy.toStdString(), "-f", "null", "-"});
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.err, "");
}

// Tags that cannot be updated do not cost the user the copy: the file goes as it is, with its own
// tags, and the row says its tags were not updated.
TEST(TransferTags, ACopyWhoseTagsCannotBeUpdatedIsKeptAndTheRowSaysSo)
{
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = podcastSource(sources, QStringLiteral("chat.m4a"),
                                         joined(kAudio, {"-c:a", "aac", "-metadata", "title=Talk", "-f", "ipod"}));
    // No scratch space for the tags: a file stands where the temporary folder should be.
    const QString scratch = AppPaths::temporaryFolder();
    QDir(scratch).removeRecursively();
    QDir().mkpath(QFileInfo(scratch).path());
    {
        QFile blocker(scratch);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();
    const CardRun run = transferToCard(card, source);
    QFile::remove(scratch);

    EXPECT_EQ(run.row->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_EQ(run.row->taskStateStr(), QStringLiteral("Transferred, but its tags could not be updated"));
    EXPECT_EQ(filesBelow(mount.path()), QStringList {QStringLiteral("Music/chat.m4a")});
    EXPECT_EQ(contentOf(run.copy), contentOf(source));
    EXPECT_EQ(readBack(run.copy).properties["TITLE"], "Talk");
}

// A card that fills up while the tagged file is written to it is said to be full, in the words of the
// space check before the copy, and keeps no part of the file.
TEST(TransferTags, ACardThatFillsUpDuringTheCopyIsSaidToBeFull)
{
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = podcastSource(sources, QStringLiteral("lecture.mp4"), kLargeVideo);
    const qint64 size = QFileInfo(source).size();
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();
    CardRun run;
    {
        // Room for half of it: the card is full before the end.
        FileSizeLimit full(rlim_t(size / 2));
        run = transferToCard(card, source);
    }
    EXPECT_EQ(run.row->taskStatus(), DownloadedItem::TaskFailed);
    const QString reason = run.row->transferItem()->failureReason();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Not enough space on CARD: needs "))) << reason.toStdString();
    EXPECT_EQ(run.row->taskStateStr(), reason);
    // Not a device that went away: nothing to take up again when it comes back.
    EXPECT_FALSE(run.row->transferItem()->failedAtTheDevice());
    EXPECT_EQ(filesBelow(mount.path()), QStringList());
}

namespace {

// The app's log as written so far.
QString logText()
{
    IM_Logger::flush();
    QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// While this lives, files the card creates are refused as its file system would refuse them.
class CardRefuses
{
public:
    explicit CardRefuses(MountedMedia::CreateFunction refuse) { MountedMedia::setCreateFunctionForTesting(refuse); }
    ~CardRefuses() { MountedMedia::setCreateFunctionForTesting({}); }
    CardRefuses(const CardRefuses &) = delete;
    CardRefuses &operator=(const CardRefuses &) = delete;
};

// The card mounted read-only: a read-only file system of its own where the test may mount one (root),
// else the card's file system refuses every file it is asked to create as read-only.
class ReadOnlyCard
{
public:
    explicit ReadOnlyCard(const QString &path)
        : m_path(path)
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        if (!m_mounted)
            MountedMedia::setCreateFunctionForTesting([](const QString &) { return EROFS; });
    }
    ~ReadOnlyCard()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        else
            MountedMedia::setCreateFunctionForTesting({});
    }
    ReadOnlyCard(const ReadOnlyCard &) = delete;
    ReadOnlyCard &operator=(const ReadOnlyCard &) = delete;

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

// A card that refuses the file says why on the row and in the log: a card mounted read-only; a name its
// FAT file system cannot hold (":" in it), and what the file was saved as instead, or that it was not.
// The kernel's FAT driver refuses such a name with EINVAL, a FAT driver running as a user program with
// EPERM; EPERM for every file is a card closed to the app, whatever the name.
TEST(TransferTags, ACardThatRefusesAFileSaysWhy)
{
    // What a FAT file system refuses in a name, answered with error.
    const auto fatRefuses = [](int error) {
        return [error](const QString &path) {
            const QString name = QFileInfo(path).fileName();
            return std::any_of(name.cbegin(), name.cend(),
                               [](QChar c) { return QStringLiteral("\"*:<>?\\|").contains(c); })
                ? error
                : 0;
        };
    };
    struct Case
    {
        const char *what;
        QString fileName;
        bool readOnly;
        MountedMedia::CreateFunction refuse;
        quint64 status;
        QString text;
        QStringList onCard;
        QString logged = {}; // what the log says, when not the row's text
    };
    const QList<Case> cases {
        {"read-only",
         QStringLiteral("lesson.m4a"),
         true,
         {},
         DownloadedItem::TaskFailed,
         QStringLiteral("CARD is read-only: nothing can be written to it"),
         {}},
        {"a colon on a FAT card",
         QStringLiteral("lesson: part 1.m4a"),
         false,
         fatRefuses(EINVAL),
         DownloadedItem::TaskConverted,
         QStringLiteral(
             "The device cannot hold the name \"lesson: part 1.m4a\": it was saved as \"lesson_ part 1.m4a\""),
         {QStringLiteral("Music/lesson_ part 1.m4a")}},
        {"no name the card takes",
         QStringLiteral("lesson: part 2.m4a"),
         false,
         [](const QString &) { return EINVAL; },
         DownloadedItem::TaskFailed,
         QStringLiteral("The device cannot hold the name \"lesson: part 2.m4a\": the file was not saved"),
         {}},
        {"a colon on a FAT card mounted through a user-space driver",
         QStringLiteral("lesson: part 3.m4a"),
         false,
         fatRefuses(EPERM),
         DownloadedItem::TaskConverted,
         QStringLiteral(
             "The device cannot hold the name \"lesson: part 3.m4a\": it was saved as \"lesson_ part 3.m4a\""),
         {QStringLiteral("Music/lesson_ part 3.m4a")}},
        {"a card that permits no file, a colon in the name",
         QStringLiteral("lesson: part 4.m4a"),
         false,
         [](const QString &) { return EPERM; },
         DownloadedItem::TaskFailed,
         QStringLiteral("The device did not take the file"),
         {},
         QStringLiteral("Operation not permitted")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir sources;
        QTemporaryDir mount;
        const QString source = podcastSource(sources, c.fileName,
                                             joined(kAudio, {"-c:a", "aac", "-metadata", "title=Talk", "-f", "ipod"}));
        auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
        card->connect();
        CardRun run;
        {
            const std::optional<ReadOnlyCard> readOnly
                = c.readOnly ? std::make_optional<ReadOnlyCard>(mount.path()) : std::nullopt;
            const CardRefuses refusing(c.refuse);
            run = transferToCard(card, source);
            EXPECT_EQ(filesBelow(mount.path()), c.onCard);
        }
        EXPECT_EQ(run.row->taskStatus(), c.status);
        EXPECT_EQ(run.row->taskStateStr().toStdString(), c.text.toStdString());
        EXPECT_TRUE(logText().contains(c.logged.isEmpty() ? c.text : c.logged)) << logText().right(6000).toStdString();
    }
}

// A damaged MP4 (its chunk offset table claims more entries than its box holds) sent to a card: the
// tag step finds the damage before it writes and the file goes as it is, said so on the row; the
// transfer writes about the file's size, not the gigabytes the table would lead the tag library to.
TEST(TransferTags, ADamagedMp4GoesUntaggedWithoutWritingOnAndOn)
{
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = podcastSource(sources, QStringLiteral("damaged.mp4"), kLargeVideo);
    // Four million entries more: 16 MB of offsets the tag library would write.
    ASSERT_TRUE(overstateChunkOffsets(source, 4'000'000));
    const qint64 size = QFileInfo(source).size();
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();

    const qint64 before = bytesWrittenSoFar();
    const CardRun run = transferToCard(card, source);
    const qint64 written = bytesWrittenSoFar() - before;
    EXPECT_EQ(run.row->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_EQ(run.row->taskStateStr(), QStringLiteral("Transferred, but its tags could not be updated"));
    EXPECT_LT(written, 2 * size) << "bytes written for a file of " << size;
    EXPECT_EQ(filesBelow(mount.path()), QStringList {QStringLiteral("Video/damaged.mp4")});
    EXPECT_EQ(contentOf(run.copy), contentOf(source));
}

// The part of a copy its tags are rewritten in waits in a held temporary folder of the transfer's own,
// never loose in the temporary folder: a run killed in the middle of the copy leaves it where the next
// start's sweep removes it.
TEST(TransferTags, TheScratchOfACopysTagsLiesInAHeldTemporaryFolder)
{
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = podcastSource(sources, QStringLiteral("talk.mp4"), joined(kVideo, {"-f", "mp4"}));
    const QString temporary = AppPaths::temporaryFolder();
    // Looked at while the copy is flushed to the card: its bytes have all been read by then.
    std::mutex mutex;
    QStringList scratches;
    MountedMedia::setSyncFunctionForTesting([&](const QString &, bool folder) {
        if (!folder) {
            std::lock_guard lock(mutex);
            for (const QString &file : filesBelow(temporary)) {
                if (QFileInfo(file).fileName().startsWith(QLatin1String("tags-")))
                    scratches << file;
            }
        }
        return 0;
    });
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();
    const CardRun run = transferToCard(card, source);
    MountedMedia::setSyncFunctionForTesting({});
    ASSERT_EQ(run.row->taskStatus(), DownloadedItem::TaskConverted) << run.row->taskStateStr().toStdString();
    EXPECT_EQ(readBack(run.copy).mp4Kind, 21);

    std::lock_guard lock(mutex);
    ASSERT_EQ(scratches.size(), 1);
    // "<UUID>/tags-XXXXXX.mp4", the folder held by its lock beside it while the copy ran.
    const QString folder = scratches[0].section(QLatin1Char('/'), 0, 0);
    EXPECT_EQ(scratches[0].count(QLatin1Char('/')), 1) << scratches[0].toStdString();
    EXPECT_FALSE(QUuid::fromString(folder).isNull()) << folder.toStdString();
    // The job's folder went with the job, and so did its lock: nothing of it waits for the run's end.
    EXPECT_FALSE(QFileInfo::exists(QDir(temporary).filePath(folder)));
    EXPECT_FALSE(QFileInfo::exists(QDir(temporary).filePath(folder + QStringLiteral(".lock"))));
}

namespace {

// Real conversions through the engine, with "Keep Media Metadata" off as the application starts with it:
// the conversion carries none of the source's tags itself.
class RealConversions
{
public:
    RealConversions()
    {
        QelTranscodeKit::setTaskFactoryForTesting({});
        QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey(kKey);
        UserDefaults::standard().setObject(kKey, false);
    }
    ~RealConversions()
    {
        UserDefaults::standard().removeObjectForKey(kKey);
        QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey(QString());
    }
    RealConversions(const RealConversions &) = delete;
    RealConversions &operator=(const RealConversions &) = delete;

private:
    const QString kKey = QStringLiteral("ConvertKeepMediaMetadata");
};

} // namespace

// A Matroska film with a title and an artist, converted to MP4 for a card: the copy carries the
// source's own tags, read from the Matroska file.
TEST(TransferTags, AConvertedCopyCarriesTheTagsOfASourceTheTagLibraryCannotRead)
{
    RealConversions conversions;
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = sources.filePath(QStringLiteral("night ride.mkv"));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(generated("transfer-tagged.mkv",
                                         joined(kVideo,
                                                {"-metadata", "title=Night Ride", "-metadata", "artist=Ada Lane",
                                                 "-metadata", "genre=Synth", "-f", "matroska"}))),
        source));
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();
    const CardRun run = transferToCard(card, source);
    ASSERT_EQ(run.row->taskStatus(), DownloadedItem::TaskConverted) << run.row->taskStateStr().toStdString();
    EXPECT_EQ(run.copy, mount.filePath(QStringLiteral("Video/night ride.mp4")));
    ReadBack back = readBack(run.copy);
    EXPECT_EQ(back.properties["TITLE"], "Night Ride");
    EXPECT_EQ(back.properties["ARTIST"], "Ada Lane");
    EXPECT_EQ(back.properties["GENRE"], "Synth");
    EXPECT_EQ(ffprobeTitle(run.copy), "Night Ride");
    EXPECT_EQ(filesBelow(mount.path()), QStringList {QStringLiteral("Video/night ride.mp4")});
}

// A conversion for a device that fails because this computer's own disk is full says so, not only that
// the file could not be converted.
TEST(TransferTags, AConversionThatFillsTheComputersDiskSaysTheDiskIsFull)
{
    RealConversions conversions;
    QTemporaryDir sources;
    QTemporaryDir mount;
    const QString source = sources.filePath(QStringLiteral("long.mkv"));
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(generated("transfer-long.mkv",
                                                     {"-f", "lavfi", "-i", "testsrc2=duration=2:size=640x480:rate=25",
                                                      "-c:v", "mpeg4", "-q:v", "1", "-f", "matroska"})),
                    source));
    auto card = std::make_shared<MountedStorageDevice>(mount.path(), QStringLiteral("CARD"));
    card->connect();
    CardRun run;
    {
        // Room for a few kilobytes of the converted file.
        FileSizeLimit full(8192);
        run = transferToCard(card, source);
    }
    EXPECT_EQ(run.row->taskStatus(), DownloadedItem::TaskFailed);
    EXPECT_EQ(run.row->taskStateStr(),
              QStringLiteral("The file could not be converted for the device: this computer's disk is full"));
    EXPECT_EQ(filesBelow(mount.path()), QStringList());
}
