#include "JsonJournal.h"

#include "OwnFile.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QJsonArray &records)
{
    QStringList names;
    for (const QJsonValue &record : records)
        names << record.toObject().value(u"name"_s).toString();
    return names;
}

} // namespace

// A journal holds what exists nowhere else yet: one that does not parse is neither read as empty nor
// written over. Its whole records before the damage are read, and the file is set aside as damaged,
// whole, with the name free for the next write (and told for the page that names what was set aside).
// What breaks off inside a record is never half read, whatever the record's text holds.
TEST(JsonJournal, ADamagedJournalGivesItsWholeRecordsAndIsSetAside)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        QStringList records;
        bool damaged;
    } cases[] = {
        {"whole", R"([{"name":"a"},{"name":"b"}])", {u"a"_s, u"b"_s}, false},
        {"empty file", "", {}, false},
        {"empty list", "[]", {}, false},
        {"cut off inside the second record", R"([{"name":"a"},{"name":"b","more":[1,)", {u"a"_s}, true},
        {"garbage after the first record",
         QByteArray(R"([{"name":"a"},)") + QByteArray("\0\xff\x01junk", 7),
         {u"a"_s},
         true},
        {"brackets, braces and quotes inside texts",
         R"([{"name":"a}]{[\"","x":{"y":["}"]}},{"name":"b\\"},{"name":"c"} garbage)",
         {u"a}]{[\""_s, u"b\\"_s, u"c"_s},
         true},
        {"nothing whole", R"([{"name":"a)", {}, true},
        {"not a list", R"({"name":"a"})", {}, true},
        {"not JSON at all", "\x89PNG\r\n", {}, true},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir::homePath() + u"/journal-%1"_s.arg(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + u"/Library.db.unrecorded"_s;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();

        const JsonJournal::Read read = JsonJournal::read(path, 1024, u"Test"_s);
        EXPECT_TRUE(read.found);
        EXPECT_EQ(read.damaged, c.damaged);
        EXPECT_TRUE(read.writable);
        EXPECT_EQ(namesIn(read.records), c.records);
        const QStringList aside = setAsideBeside(path, u"damaged"_s);
        const QList<OwnFile::SetAside> told = OwnFile::setAsideThisRun(path);
        if (!c.damaged) {
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(bytesOf(path), c.bytes);
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        EXPECT_FALSE(QFile::exists(path));
        const QString keptAs = folder + u"/"_s + aside.first();
        EXPECT_EQ(bytesOf(keptAs), c.bytes);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first().path, path);
        EXPECT_EQ(told.first().keptAs, keptAs);
    }
    const JsonJournal::Read missing = JsonJournal::read(QDir::homePath() + u"/none.unrecorded"_s, 1024, u"Test"_s);
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.writable);
}
