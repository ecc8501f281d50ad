/*
 * Writes small records and plain values with KeyedArchiver, reads them back with KeyedUnarchiver,
 * and checks the property list in between. The test records encode their fields by key and rebuild
 * themselves in a constructor that takes the unarchiver, which finds them by the class names the
 * fixture registers before each test. Some tests go the full way round, in memory or through a
 * file; others build the object table by hand to give the reader shared, damaged or unfamiliar
 * archives. A hand-built table depends on positions, since objects refer to each other by index.
 */
#include "KeyedArchiver.h"
#include "AtomicFile.h"
#include "KeyedUnarchiver.h"
#include "PropertyList.h"
#include "TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using PropertyList::Format;

namespace {

// A chapter of a clip: the small record nested inside lists.
class TestChapter : public KeyedCoding
{
public:
    // Used when a test builds a chapter itself; the other constructor is for reading.
    TestChapter(QString title, double start)
        : title(std::move(title))
        , start(start)
    {
    }
    // Reading happens in the initialisers, each field by its key. The keys must match those in
    // encodeWithCoder.
    explicit TestChapter(KeyedUnarchiver &coder)
        : title(coder.decodeString(QStringLiteral("title")))
        , start(coder.decodeDouble(QStringLiteral("start")))
    {
    }
    // The name written into the archive. It has to equal the name registered in SetUp, or the
    // reader cannot find the class again.
    QString archiveClassName() const override { return QStringLiteral("TestChapter"); }
    // Writes just the fields; the link from the record to its class is not the record's business.
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeString(QStringLiteral("title"), title);
        coder.encodeDouble(QStringLiteral("start"), start);
    }
    QString title;
    double start = 0;
};

// A record with every kind of field, including a nested record and records inside a list.
class TestClip : public KeyedCoding
{
public:
    // Gives an empty clip, with null strings, zero numbers and no source.
    TestClip() = default;
    // Besides the fields it asks whether two keys are present: "size" is written by every clip,
    // "other" by none. Decoding "source" can run this same constructor again for the nested clip.
    explicit TestClip(KeyedUnarchiver &coder)
        : name(coder.decodeString(QStringLiteral("name")))
        , missing(coder.decodeString(QStringLiteral("missing")))
        , size(coder.decodeInt64(QStringLiteral("size")))
        , duration(coder.decodeDouble(QStringLiteral("duration")))
        , checked(coder.decodeBool(QStringLiteral("checked")))
        , added(coder.decodeDate(QStringLiteral("added")))
        , thumbnail(coder.decodeData(QStringLiteral("thumbnail")))
        , tags(coder.decodeArray(QStringLiteral("tags")))
        , info(coder.decodeDictionary(QStringLiteral("info")))
        , dollar(coder.decodeInt64(QStringLiteral("$dollar")))
        , source(coder.decodeObjectOfClass<TestClip>(QStringLiteral("source")))
        , hasSize(coder.containsValueForKey(QStringLiteral("size")))
        , hasOther(coder.containsValueForKey(QStringLiteral("other")))
    {
    }
    QString archiveClassName() const override { return QStringLiteral("TestClip"); }
    // The chain runs from the class itself up to the root and is stored beside the name. TestMedia
    // is never registered, so reading has to succeed through the first entry.
    QStringList archiveClassChain() const override
    {
        return {QStringLiteral("TestClip"), QStringLiteral("TestMedia"), QStringLiteral("NSObject")};
    }
    // Nested records need no special care here: lists and maps go through encodeVariant, and a
    // single record through encodeObject.
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeString(QStringLiteral("name"), name);
        // Left null in the samples, to show that a null string comes back null and not merely
        // empty.
        coder.encodeString(QStringLiteral("missing"), missing);
        coder.encodeInt64(QStringLiteral("size"), size);
        coder.encodeDouble(QStringLiteral("duration"), duration);
        coder.encodeBool(QStringLiteral("checked"), checked);
        coder.encodeDate(QStringLiteral("added"), added);
        coder.encodeData(QStringLiteral("thumbnail"), thumbnail);
        coder.encodeVariant(QStringLiteral("tags"), tags);
        coder.encodeVariant(QStringLiteral("info"), info);
        // A key that starts with a dollar sign could clash with the archive's own keys such as
        // $class. The archive stores it as $$dollar, and reading asks for the plain name again.
        coder.encodeInt64(QStringLiteral("$dollar"), dollar);
        // May be null, as it is for the inner clip of the sample, and is then read back as null.
        coder.encodeObject(QStringLiteral("source"), source);
    }

    QString name;
    QString missing;
    qint64 size = 0;
    double duration = 0;
    bool checked = false;
    QDateTime added;
    QByteArray thumbnail;
    QVariantList tags;
    QVariantMap info;
    qint64 dollar = 0;
    std::shared_ptr<TestClip> source;
    // Set only while reading and never written, so it is false on a clip that a test built itself.
    bool hasSize = false;
    bool hasOther = false;
};

// Encodes itself, directly or through a list.
class TestLoop : public KeyedCoding
{
public:
    // The flag chooses which of the two ways to recurse is tried; neither may end in endless
    // encoding.
    explicit TestLoop(bool throughList)
        : throughList(throughList)
    {
    }
    // Not registered with the reader, since no archive of this class is ever completed.
    QString archiveClassName() const override { return QStringLiteral("TestLoop"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // The list needs an owning pointer, taken from self; the direct way passes the bare this
        // and leaves self unused.
        if (throughList)
            coder.encodeVariant(QStringLiteral("items"), QVariantList {keyedObjectVariant(self.lock())});
        else
            coder.encodeObject(QStringLiteral("me"), this);
    }
    bool throughList;
    // Weak, because an owning pointer to itself would keep the object alive for ever. It must be
    // set before encoding through a list.
    std::weak_ptr<TestLoop> self;
};

// The class registry is shared by the whole program, so the fixture fills it before each test and
// clears it afterwards.
class KeyedArchiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered under the same names the records return from archiveClassName.
        KeyedUnarchiver::registerClass<TestClip>(QStringLiteral("TestClip"));
        KeyedUnarchiver::registerClass<TestChapter>(QStringLiteral("TestChapter"));
    }
    void TearDown() override
    {
        // Taken out again so that tests outside this fixture do not find these classes.
        KeyedUnarchiver::unregisterClass(QStringLiteral("TestClip"));
        KeyedUnarchiver::unregisterClass(QStringLiteral("TestChapter"));
    }

    // Builds new objects with the same content on each call, so a test may change its copy and
    // still compare with a fresh one.
    static std::shared_ptr<TestClip> sampleClip()
    {
        auto source = std::make_shared<TestClip>();
        source->name = QStringLiteral("original.mov");
        // A negative number here and the largest 64-bit one below show that sign and full width
        // survive.
        source->size = -1;

        auto clip = std::make_shared<TestClip>();
        // Mixes accents beyond ASCII with an emoji that takes two UTF-16 units, so a text stored
        // in too narrow an encoding would differ.
        clip->name = QStringLiteral("Vacation — 日本 😀");
        clip->size = std::numeric_limits<qint64>::max();
        clip->duration = 83.25;
        clip->checked = true;
        // The 125 milliseconds check that the fraction of a second is kept.
        clip->added = QDateTime(QDate(2022, 8, 14), QTime(9, 30, 5, 125), Qt::UTC);
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end after four.
        clip->thumbnail = QByteArray("\x89PNG\0\1\2", 7);
        // One entry for each kind of value a list may hold, with two records, an empty list inside
        // a list and an invalid QVariant as the last one.
        clip->tags = {QStringLiteral("beach"),
                      qint64(42),
                      true,
                      2.5,
                      QByteArray("raw"),
                      QDateTime(QDate(1999, 1, 2), QTime(3, 4, 5), Qt::UTC),
                      keyedObjectVariant(std::make_shared<TestChapter>(QStringLiteral("Intro"), 0.0)),
                      keyedObjectVariant(std::make_shared<TestChapter>(QStringLiteral("Sunset"), 61.5)),
                      QVariantList {QStringLiteral("nested"), QVariantList()},
                      QVariant()};
        // A dollar key inside a dictionary is ordinary data, unlike the dollar key of a record's
        // field.
        clip->info = {{QStringLiteral("codec"), QStringLiteral("h264")},
                      {QStringLiteral("$weird key"), qint64(-7)},
                      {QStringLiteral("empty"), QVariantMap()},
                      {QStringLiteral("chapter"),
                       keyedObjectVariant(std::make_shared<TestChapter>(QStringLiteral("Credits"), 80.0))}};
        clip->dollar = 9;
        clip->source = source;
        return clip;
    }

    // The two sides are not alike: a is the clip that was read, b the one expected. The flags are
    // checked on a alone, because b never went through the reader. A fatal check here ends this
    // helper but not the test that called it.
    static void expectSameClip(const TestClip &a, const TestClip &b)
    {
        EXPECT_EQ(a.name, b.name);
        EXPECT_TRUE(a.missing.isNull());
        EXPECT_EQ(a.size, b.size);
        EXPECT_EQ(a.duration, b.duration);
        EXPECT_EQ(a.checked, b.checked);
        EXPECT_EQ(a.added, b.added);
        EXPECT_EQ(a.thumbnail, b.thumbnail);
        EXPECT_EQ(a.dollar, b.dollar);
        EXPECT_TRUE(a.hasSize);
        EXPECT_FALSE(a.hasOther);
        // Fatal, because the loop below reads both lists by the same index.
        ASSERT_EQ(a.tags.size(), b.tags.size());
        for (qsizetype i = 0; i < a.tags.size(); ++i) {
            // Records are compared field by field: the lists hold pointers, and the read objects
            // are new ones that would never compare equal.
            if (isKeyedObject(b.tags.at(i))) {
                const auto chapter = keyedObjectCast<TestChapter>(a.tags.at(i));
                ASSERT_TRUE(chapter) << "tag " << i;
                EXPECT_EQ(chapter->title, keyedObjectCast<TestChapter>(b.tags.at(i))->title);
                EXPECT_EQ(chapter->start, keyedObjectCast<TestChapter>(b.tags.at(i))->start);
            } else {
                EXPECT_EQ(a.tags.at(i), b.tags.at(i)) << "tag " << i;
            }
        }
        EXPECT_EQ(a.info.keys(), b.info.keys());
        EXPECT_EQ(a.info.value(QStringLiteral("codec")), b.info.value(QStringLiteral("codec")));
        EXPECT_EQ(a.info.value(QStringLiteral("$weird key")), b.info.value(QStringLiteral("$weird key")));
        EXPECT_EQ(a.info.value(QStringLiteral("empty")), QVariant(QVariantMap()));
        const auto credits = keyedObjectCast<TestChapter>(a.info.value(QStringLiteral("chapter")));
        ASSERT_TRUE(credits);
        EXPECT_EQ(credits->title, QStringLiteral("Credits"));
        // Either both clips have a source or neither; the fields are then compared only if there
        // is one.
        ASSERT_EQ(bool(a.source), bool(b.source));
        if (b.source) {
            EXPECT_EQ(a.source->name, b.source->name);
            EXPECT_EQ(a.source->size, b.source->size);
            // The inner clip had no source, so reading must not invent an empty one.
            EXPECT_FALSE(a.source->source);
        }
    }
};

// The parts of a hand-built archive; tests damage one part at a time.
QVariantMap archiveWith(const QVariantList &objects, const QVariant &root = QVariant::fromValue(PlistUid {1}))
{
    // The position in the objects list is the UID, and place 0 belongs to "$null". The default
    // root is UID 1, so the root object goes directly after it.
    return {{QStringLiteral("$version"), qint64(100000)},
            {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
            {QStringLiteral("$top"), QVariantMap {{QStringLiteral("root"), root}}},
            {QStringLiteral("$objects"), objects}};
}

// Wraps the number in the reference type; a plain integer in its place would be a value, not a
// reference.
QVariant uid(quint64 v)
{
    return QVariant::fromValue(PlistUid {v});
}

// The chain has just the class and NSObject. Tests that need a longer one write the entry out
// themselves.
QVariantMap classEntry(const QString &name)
{
    return {{QStringLiteral("$classname"), name},
            {QStringLiteral("$classes"), QStringList {name, QStringLiteral("NSObject")}}};
}

} // namespace

TEST_F(KeyedArchiverTest, ANestedRecordRoundTripsInBothFormats)
{
    const auto clip = sampleClip();
    // Both formats must carry the same content, so one sample and one comparison serve for both.
    for (Format format : {Format::Binary, Format::Xml}) {
        SCOPED_TRACE(format == Format::Xml ? "xml" : "binary");
        QString error;
        const auto data = KeyedArchiver::archivedData(*clip, format, &error);
        ASSERT_TRUE(data) << str(error);
        const KeyedUnarchiver::Result result = KeyedUnarchiver::unarchive(*data);
        ASSERT_TRUE(result.ok) << str(result.error);
        const auto back = result.rootAs<TestClip>();
        ASSERT_TRUE(back);
        // A record at the root is available twice, as the typed root and inside the value.
        EXPECT_TRUE(isKeyedObject(result.value));
        expectSameClip(*back, *clip);
    }
}

// Reads the archive as a mere property list and follows the references by hand, so an error that
// writer and reader share would still show.
TEST_F(KeyedArchiverTest, TheArchiveIsAPlainPropertyListInTheStandardLayout)
{
    const auto clip = sampleClip();
    const QByteArray data = KeyedArchiver::archivedData(*clip, Format::Binary).value();
    const PlistResult plist = PropertyList::fromData(data);
    ASSERT_TRUE(plist.ok) << str(plist.error);
    const QVariantMap archive = plist.value.toMap();
    EXPECT_EQ(archive.value(QStringLiteral("$version")), QVariant(qint64(100000)));
    EXPECT_EQ(archive.value(QStringLiteral("$archiver")), QVariant(QStringLiteral("NSKeyedArchiver")));
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    ASSERT_GT(objects.size(), 2);
    EXPECT_EQ(objects.at(0), QVariant(QStringLiteral("$null")));

    // Follows a reference into the objects list. An index beyond the end gives an invalid
    // QVariant, so a wrong reference fails a comparison and does not crash.
    const auto at = [&](const QVariant &ref) { return objects.value(qsizetype(ref.value<PlistUid>().value)); };
    const QVariant rootRef = archive.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root"));
    // The type matters as well as the number: the root must be a UID and not an integer.
    ASSERT_EQ(rootRef.metaType(), QMetaType::fromType<PlistUid>());
    const QVariantMap root = at(rootRef).toMap();
    const QVariantMap rootClass = at(root.value(QStringLiteral("$class"))).toMap();
    EXPECT_EQ(rootClass.value(QStringLiteral("$classname")), QVariant(QStringLiteral("TestClip")));
    EXPECT_EQ(rootClass.value(QStringLiteral("$classes")).toStringList(),
              (QStringList {QStringLiteral("TestClip"), QStringLiteral("TestMedia"), QStringLiteral("NSObject")}));
    // Objects are stored once in $objects and referred to by UID; numbers sit in the record.
    EXPECT_EQ(at(root.value(QStringLiteral("name"))), QVariant(clip->name));
    // A null string refers to place 0, the shared "$null" object.
    EXPECT_EQ(root.value(QStringLiteral("missing")), uid(0));
    EXPECT_EQ(root.value(QStringLiteral("size")), QVariant(clip->size));
    EXPECT_EQ(root.value(QStringLiteral("checked")), QVariant(true));
    // The field's dollar sign is doubled in the archive, which keeps it apart from $class in the
    // same map.
    EXPECT_EQ(root.value(QStringLiteral("$$dollar")), QVariant(qint64(9)));
    EXPECT_EQ(at(root.value(QStringLiteral("thumbnail"))), QVariant(clip->thumbnail));
    const QVariantMap date = at(root.value(QStringLiteral("added"))).toMap();
    EXPECT_EQ(at(date.value(QStringLiteral("$class"))).toMap().value(QStringLiteral("$classname")),
              QVariant(QStringLiteral("NSDate")));
    // Dates count seconds from the start of 2001 in UTC. 14 August 2022 is 7895 days later, which
    // makes 682128000; 9:30:05.125 adds 34205.125.
    EXPECT_DOUBLE_EQ(date.value(QStringLiteral("NS.time")).toDouble(), 682162205.125);
    const QVariantMap tags = at(root.value(QStringLiteral("tags"))).toMap();
    EXPECT_EQ(at(tags.value(QStringLiteral("$class"))).toMap().value(QStringLiteral("$classname")),
              QVariant(QStringLiteral("NSArray")));
    EXPECT_EQ(at(tags.value(QStringLiteral("NS.objects")).toList().at(0)), QVariant(QStringLiteral("beach")));
    const QVariantMap info = at(root.value(QStringLiteral("info"))).toMap();
    EXPECT_EQ(at(info.value(QStringLiteral("$class"))).toMap().value(QStringLiteral("$classname")),
              QVariant(QStringLiteral("NSDictionary")));
    // Keys and values lie in two lists of equal length and belong together by position; the sample
    // has four entries.
    EXPECT_EQ(info.value(QStringLiteral("NS.keys")).toList().size(), 4);
    EXPECT_EQ(info.value(QStringLiteral("NS.objects")).toList().size(), 4);
}

TEST_F(KeyedArchiverTest, TheStandardPlistToolConvertsTheArchive)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("plistutil"));
    // The tool is optional on a machine, so its absence skips the test and does not fail it.
    if (tool.isEmpty())
        GTEST_SKIP() << "plistutil is not installed";
    QTemporaryDir dir;
    const QString binary = dir.filePath(QStringLiteral("clip.archive"));
    const QString xml = dir.filePath(QStringLiteral("clip.xml"));
    QString error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(*sampleClip(), binary, Format::Binary, &error)) << str(error);
    QProcess process;
    process.start(tool, {QStringLiteral("-i"), binary, QStringLiteral("-o"), xml});
    // Also false when the program cannot be started or needs more than ten seconds.
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The converted XML reads back as the same property list and the same record.
    EXPECT_EQ(PropertyList::read(xml).value, PropertyList::read(binary).value);
    // The file is now XML where it was binary, and the reader is not told so; it has to recognise
    // the format itself.
    const auto result = KeyedUnarchiver::unarchiveFile(xml);
    ASSERT_TRUE(result.ok) << str(result.error);
    expectSameClip(*result.rootAs<TestClip>(), *sampleClip());
}

TEST_F(KeyedArchiverTest, APlainRootHoldingRecordsRoundTrips)
{
    // The second clip is empty, which tests records whose fields are all unset.
    const QVariantList list {keyedObjectVariant(sampleClip()), keyedObjectVariant(std::make_shared<TestClip>()),
                             QStringLiteral("plain")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.archive"));
    QString error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(list, path, Format::Binary, &error)) << str(error);
    const auto result = KeyedUnarchiver::unarchiveFile(path);
    ASSERT_TRUE(result.ok) << str(result.error);
    // The typed root is for a record at the top. A list leaves it null, and the content is in the
    // value.
    EXPECT_FALSE(result.root);
    const QVariantList back = result.value.toList();
    ASSERT_EQ(back.size(), 3);
    expectSameClip(*keyedObjectCast<TestClip>(back.at(0)), *sampleClip());
    ASSERT_TRUE(keyedObjectCast<TestClip>(back.at(1)));
    EXPECT_TRUE(keyedObjectCast<TestClip>(back.at(1))->name.isNull());
    EXPECT_EQ(back.at(2), QVariant(QStringLiteral("plain")));

    // Plain values alone, at the top.
    for (const QVariant &plain : {QVariant(QStringLiteral("text")), QVariant(QVariantList()), QVariant(qint64(5)),
                                  QVariant(QVariantMap {{QStringLiteral("k"), QStringList {QStringLiteral("v")}}})}) {
        const auto r = KeyedUnarchiver::unarchive(KeyedArchiver::archivedData(plain).value());
        ASSERT_TRUE(r.ok) << str(r.error);
        // A QStringList comes back as a QVariantList, since an archive knows only one kind of
        // list. The map case is therefore compared with its converted form, the others with
        // themselves.
        EXPECT_EQ(r.value,
                  plain.typeId() == QMetaType::QVariantMap
                      ? QVariant(QVariantMap {{QStringLiteral("k"), QVariantList {QStringLiteral("v")}}})
                      : plain);
    }
}

TEST_F(KeyedArchiverTest, ASharedRecordIsReadBackAsOneObject)
{
    // Standard archives may refer to one object from several places; reading keeps it one object.
    const QVariantList objects {
        QStringLiteral("$null"),
        QVariantMap {{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.objects"), QVariantList {uid(3), uid(3)}}},
        classEntry(QStringLiteral("NSMutableArray")),
        QVariantMap {{QStringLiteral("$class"), uid(4)}, {QStringLiteral("title"), uid(5)}},
        classEntry(QStringLiteral("TestChapter")),
        QStringLiteral("Shared"),
    };
    // Entry 1 is an array that names UID 3 twice, and entry 3 is the chapter. The array's class is
    // NSMutableArray, which must read as a list just like NSArray.
    const auto result = KeyedUnarchiver::unarchive(PropertyList::toData(archiveWith(objects), Format::Binary).value());
    ASSERT_TRUE(result.ok) << str(result.error);
    const QVariantList list = result.value.toList();
    ASSERT_EQ(list.size(), 2);
    // Compares the pointers, not the fields: two equal copies would fail here.
    EXPECT_EQ(keyedObjectCast<TestChapter>(list.at(0)), keyedObjectCast<TestChapter>(list.at(1)));
    EXPECT_EQ(keyedObjectCast<TestChapter>(list.at(0))->title, QStringLiteral("Shared"));
}

// Refusal means an empty result and an error text, with no partial archive.
TEST_F(KeyedArchiverTest, ValuesAnArchiveCannotHoldAreRefused)
{
    auto direct = std::make_shared<TestLoop>(false);
    auto viaList = std::make_shared<TestLoop>(true);
    // Set after creation because the pointer to store does not exist before.
    viaList->self = viaList;
    QString error;
    EXPECT_FALSE(KeyedArchiver::archivedData(*direct, Format::Binary, &error));
    EXPECT_TRUE(error.contains(QLatin1String("contains itself"))) << str(error);
    // Cleared so that the message of the previous refusal cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(KeyedArchiver::archivedData(*viaList, Format::Binary, &error));
    EXPECT_TRUE(error.contains(QLatin1String("contains itself"))) << str(error);

    auto clip = sampleClip();
    // A PlistUid is how the archive writes its own references, so as a user's value it could not
    // be told apart from one.
    clip->tags.append(QVariant::fromValue(PlistUid {3}));
    error.clear();
    EXPECT_FALSE(KeyedArchiver::archivedData(*clip, Format::Binary, &error));
    EXPECT_TRUE(error.contains(QLatin1String("PlistUid"))) << str(error);

    // A failed archive does not replace the file that was there.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.archive"));
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(*sampleClip(), path));
    // The bytes are kept from before the failing write, so the comparison covers the whole content
    // and not just that the file exists.
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(*clip, path, Format::Binary, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(KeyedArchiverTest, CorruptArchivesGiveAnErrorValue)
{
    const QVariant nsArray = classEntry(QStringLiteral("NSArray"));
    const QVariant chapterClass = classEntry(QStringLiteral("TestChapter"));
    // The class reference is fixed at UID 2, so a table using this must put the chapter at place 1
    // and its class at place 2.
    const auto chapter = [](const QVariant &title) {
        return QVariantMap {{QStringLiteral("$class"), uid(2)}, {QStringLiteral("title"), title}};
    };
    // A long chain of records each holding the next one, deeper than readers accept.
    QVariantList chain {QStringLiteral("$null")};
    // Record i refers to record i + 1, and all of them to the class at place 401, which is
    // appended after the loop.
    for (int i = 1; i <= 400; ++i)
        chain.append(QVariantMap {{QStringLiteral("$class"), uid(401)}, {QStringLiteral("source"), uid(i + 1)}});
    chain.append(classEntry(QStringLiteral("TestClip")));
    // Record 400 would otherwise take the class entry at 401 for its source. Ending the chain here
    // leaves the depth as its only flaw.
    chain[400] = QVariantMap {{QStringLiteral("$class"), uid(401)}};
    QVariantMap missingTop = archiveWith({QStringLiteral("$null"), QStringLiteral("x")});
    missingTop.remove(QStringLiteral("$top"));
    QVariantMap otherArchiver = archiveWith({QStringLiteral("$null"), QStringLiteral("x")});
    otherArchiver.insert(QStringLiteral("$archiver"), QStringLiteral("SomethingElse"));
    // The sound archive from which the truncated case is cut, 40 bytes short.
    const QByteArray valid = KeyedArchiver::archivedData(*sampleClip()).value();

    const struct
    {
        const char *name;
        QVariant archive; // a property list, or the raw bytes as QByteArray
    } cases[] = {
        {"empty input", QByteArray()},
        {"truncated archive", valid.left(valid.size() - 40)},
        {"random bytes", QByteArray("\x13\x37\xbe\xef not an archive at all")},
        {"not a dictionary", QVariantList {QStringLiteral("$null")}},
        {"missing $top", missingTop},
        {"another archiver", otherArchiver},
        {"root that is not a UID", archiveWith({QStringLiteral("$null")}, qint64(1))},
        {"root UID out of range", archiveWith({QStringLiteral("$null"), QStringLiteral("x")}, uid(99))},
        {"UID self-loop", archiveWith({QStringLiteral("$null"), uid(1)})},
        {"record whose class is itself",
         archiveWith({QStringLiteral("$null"), QVariantMap {{QStringLiteral("$class"), uid(1)}}})},
        {"array holding itself",
         archiveWith(
             {QStringLiteral("$null"),
              QVariantMap {{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.objects"), QVariantList {uid(1)}}},
              nsArray})},
        {"array element out of range",
         archiveWith(
             {QStringLiteral("$null"),
              QVariantMap {{QStringLiteral("$class"), uid(2)}, {QStringLiteral("NS.objects"), QVariantList {uid(7)}}},
              nsArray})},
        {"array without NS.objects",
         archiveWith({QStringLiteral("$null"), QVariantMap {{QStringLiteral("$class"), uid(2)}}, nsArray})},
        {"dictionary with fewer keys than values",
         archiveWith({QStringLiteral("$null"),
                      QVariantMap {{QStringLiteral("$class"), uid(2)},
                                   {QStringLiteral("NS.keys"), QVariantList {}},
                                   {QStringLiteral("NS.objects"), QVariantList {uid(0)}}},
                      classEntry(QStringLiteral("NSDictionary"))})},
        {"date without time",
         archiveWith({QStringLiteral("$null"), QVariantMap {{QStringLiteral("$class"), uid(2)}},
                      classEntry(QStringLiteral("NSDate"))})},
        {"unknown class",
         archiveWith({QStringLiteral("$null"), QVariantMap {{QStringLiteral("$class"), uid(2)}},
                      classEntry(QStringLiteral("Mystery"))})},
        {"class entry without a name",
         archiveWith({QStringLiteral("$null"), QVariantMap {{QStringLiteral("$class"), uid(2)}}, QVariantMap()})},
        {"field of the wrong type", archiveWith({QStringLiteral("$null"), chapter(qint64(5)), chapterClass})},
        {"field referring out of range", archiveWith({QStringLiteral("$null"), chapter(uid(50)), chapterClass})},
        {"field referring to its own record", archiveWith({QStringLiteral("$null"), chapter(uid(1)), chapterClass})},
        {"records nested too deeply", archiveWith(chain)},
    };
    for (const auto &c : cases) {
        // Raw bytes go to the reader as they are; everything else is first written as a binary
        // property list, so that the list itself is valid and the archive inside it is not.
        const QByteArray data = c.archive.typeId() == QMetaType::QByteArray
            ? c.archive.toByteArray()
            : PropertyList::toData(c.archive, Format::Binary).value_or(QByteArray());
        const auto result = KeyedUnarchiver::unarchive(data);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        // A failed read hands out no half-built root, even where the flaw lies deep inside a
        // record.
        EXPECT_FALSE(result.root) << c.name;
    }
    // The same layout with a sound field reads, so each case above fails for its own flaw.
    const auto sound = KeyedUnarchiver::unarchive(
        PropertyList::toData(
            archiveWith({QStringLiteral("$null"), chapter(uid(3)), chapterClass, QStringLiteral("Ok")}), Format::Binary)
            .value());
    ASSERT_TRUE(sound.ok) << str(sound.error);
    EXPECT_EQ(sound.rootAs<TestChapter>()->title, QStringLiteral("Ok"));
    // Cuts the same chain down to 200 records, which must still read. The accepted depth thus lies
    // somewhere from 200 up to below 400.
    chain[200] = QVariantMap {{QStringLiteral("$class"), uid(401)}};
    EXPECT_TRUE(KeyedUnarchiver::unarchive(PropertyList::toData(archiveWith(chain), Format::Binary).value()).ok);
}

TEST_F(KeyedArchiverTest, AnUnknownSubclassIsReadAsItsKnownSuperclass)
{
    // FancyChapter is not registered, but the class entry also lists TestChapter, which is.
    const QVariantList objects {
        QStringLiteral("$null"),
        QVariantMap {{QStringLiteral("$class"), uid(2)}, {QStringLiteral("title"), uid(3)}},
        QVariantMap {
            {QStringLiteral("$classname"), QStringLiteral("FancyChapter")},
            {QStringLiteral("$classes"),
             QStringList {QStringLiteral("FancyChapter"), QStringLiteral("TestChapter"), QStringLiteral("NSObject")}}},
        QStringLiteral("Fancy"),
    };
    // The names in $classes are what makes this work: with the first one unknown, the reader
    // settles on the known superclass and fills it from the same fields.
    const auto result = KeyedUnarchiver::unarchive(PropertyList::toData(archiveWith(objects), Format::Xml).value());
    ASSERT_TRUE(result.ok) << str(result.error);
    EXPECT_EQ(result.rootAs<TestChapter>()->title, QStringLiteral("Fancy"));
}
