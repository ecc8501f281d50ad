#include "VideoEffectCatalogue.h"

#include "TranscodeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QStringList captions(const QList<VideoEffectEntry> &entries)
{
    QStringList list;
    for (const auto &e : entries)
        list << e.caption;
    return list;
}

} // namespace

TEST(VideoEffectCatalogue, LoadingRules)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString thumbs = dir.filePath(QStringLiteral("NewEffectImage"));
    struct Case
    {
        const char *name;
        QByteArray text; // empty: no file at all
        QStringList captions; // expected, "None" first when a catalogue was made
    };
    const QList<Case> cases {
        {"missing file", {}, {}},
        {"not XML", "<VideoEffect><PlugInfo>", {}},
        {"no PlugInfo", "<VideoEffect><Other/></VideoEffect>", {}},
        {"entries lacking a text are skipped",
         "<Anything>"
         "<PlugInfo><Caption>A</Caption><GUID>{A}</GUID><ThumbFileName>a.png</ThumbFileName>"
         "<FilterGraph> hue=s=0 </FilterGraph></PlugInfo>"
         "<PlugInfo><Caption>No GUID</Caption><ThumbFileName>b.png</ThumbFileName></PlugInfo>"
         "<PlugInfo><Caption></Caption><GUID>{C}</GUID><ThumbFileName>c.png</ThumbFileName></PlugInfo>"
         "<PlugInfo><Caption>D</Caption><GUID>{D}</GUID><ThumbFileName>d.png</ThumbFileName>"
         "<Caption>second caption</Caption></PlugInfo>"
         "</Anything>",
         {QStringLiteral("None"), QStringLiteral("A"), QStringLiteral("D")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("VideoEffect.xml"));
        QFile::remove(file);
        if (!c.text.isEmpty()) {
            ASSERT_TRUE(writeText(file, c.text));
        }
        const auto entries = VideoEffectCatalogue::load(file, thumbs);
        EXPECT_EQ(captions(entries), c.captions);
        if (entries.size() > 1) {
            EXPECT_EQ(entries.at(0).guid, QString());
            EXPECT_EQ(entries.at(0).thumbnailPath, thumbs + QStringLiteral("/None.png"));
            EXPECT_EQ(entries.at(1).guid, QStringLiteral("{A}"));
            EXPECT_EQ(entries.at(1).thumbnailPath, thumbs + QStringLiteral("/a.png"));
            EXPECT_EQ(entries.at(1).filterGraph, QStringLiteral("hue=s=0"));
            EXPECT_EQ(entries.at(2).filterGraph, QString());
        }
    }
    // A folder in the file's place.
    EXPECT_TRUE(VideoEffectCatalogue::load(dir.path(), thumbs).isEmpty());

    // A graph that is not one chain could take over the graph it is put in: the entry stays, without it.
    const QString file = dir.filePath(QStringLiteral("graph.xml"));
    ASSERT_TRUE(writeText(file,
                          "<V><PlugInfo><Caption>X</Caption><GUID>{X}</GUID><ThumbFileName>x.png</ThumbFileName>"
                          "<FilterGraph>null[a];movie=/etc/passwd[b];[a][b]overlay</FilterGraph></PlugInfo></V>"));
    const auto entries = VideoEffectCatalogue::load(file, thumbs);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1).filterGraph, QString());
}

// The catalogue the application ships: all its filters load, each has a built thumbnail, and each
// graph runs in the ffmpeg program.
TEST(VideoEffectCatalogue, SeededCatalogueLoadsAndRuns)
{
    const auto entries = VideoEffectCatalogue::load(QStringLiteral(VANTIQA_SOURCE_EFFECTS),
                                                    QStringLiteral(VANTIQA_BUILT_EFFECT_THUMBNAILS));
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries.first().caption, QStringLiteral("None"));
    QSet<QString> guids;
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.caption.toStdString());
        guids.insert(entry.guid);
        EXPECT_TRUE(QFileInfo(entry.thumbnailPath).isFile()) << entry.thumbnailPath.toStdString();
        if (entry.guid.isEmpty())
            continue;
        ASSERT_FALSE(entry.filterGraph.isEmpty());
        EXPECT_FALSE(entry.filterGraph.contains(QStringLiteral("eq="))) << "the colour step is the only eq";
        const TestMedia::Captured run = TranscodeTestSupport::runFFmpegCapturing(
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc2=size=320x240:rate=25:duration=0.2"), QStringLiteral("-vf"), entry.filterGraph,
             QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(guids.size(), entries.size());
}
