#include "ConvertPageRowActions.h"
#include "CustomLevelIndicator.h"
#include "FakeMediaMetaSearcher.h"
#include "FileSizeLimit.h"
#include "IM_MediaItem.h"
#include "LoopbackHttpServer.h"
#include "MGHoverButton.h"
#include "MTImageDownloaderCenter.h"
#include "MediaInfo.h"
#include "MediaItemViewCtr.h"
#include "MediaTagFile.h"
#include "MetaDataInfoWndCtrl.h"
#include "MetaDataInfoWndCtrlDelegate.h"
#include "MetaTestSupport.h"
#include "NotificationCenter.h"
#include "OnlineMetaSearcher.h"
#include "OnlyNumberFormatter.h"
#include "OutputTags.h"
#include "SpecialFiles.h"
#include "TSTTextGrowth.h"
#include "TSTTokenGrowth.h"
#include "ToolBoxItemView.h"
#include "ToolBoxViewCtrl.h"
#include "VideoMediaMetaData.h"
#include "Watchdog.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace MetaTestSupport;

namespace {

struct Answers
{
    QStringList warnings;
    int beeps = 0;
    bool discard = false;
    QString chosen;
};

void answerFor(MetaDataInfoWndCtrl &editor, Answers &answers)
{
    MetaDataInfoWndCtrl::Prompts prompts;
    prompts.chooseFile = [&answers](QWidget *, std::function<void(const QString &)> done) { done(answers.chosen); };
    prompts.confirm = [](QWidget *, const QString &) { return true; };
    prompts.warn = [&answers](QWidget *, const QString &message, const QString &note, const QString &) {
        answers.warnings << message + QStringLiteral(": ") + note;
    };
    prompts.rejectNumber = [&answers](QWidget *, const QString &) { return answers.discard; };
    prompts.alert = [](QWidget *, const QString &) {};
    prompts.beep = [&answers] { ++answers.beeps; };
    editor.setPrompts(prompts);
}

bool waitStatus(MetaDataInfoWndCtrl &editor, int status)
{
    return QTest::qWaitFor([&] { return editor.mediaFileStatu() == status; }, 20000);
}

void selectType(MetaDataInfoWndCtrl &editor, int tag)
{
    editor.typeButton()->setCurrentIndex(editor.typeButton()->findData(tag));
    editor.typeChanged();
}

IM_MediaItemPtr videoItem()
{
    MediaInfo info;
    info.mediaLength = 2;
    info.videoIndicator = 1;
    auto item = IM_MediaItem::create(info);
    item->setDstTitle(QStringLiteral("clip"));
    item->id3Info().title = QStringLiteral("Old");
    item->setHasLoadID3Info(true);
    return item;
}

struct NameRecorder : MetaDataInfoWndCtrlDelegate
{
    QStringList names;
    bool wantsShowName() const override { return true; }
    void metaDataInfoCtrlShowNameDidChanged(const QString &name) override { names << name; }
};

} // namespace

// Search a movie, a TV episode and a song at a loopback provider, pick a result, and save what it
// filled into a generated MP4 or MP3; ffprobe reads the tags back.
TEST(MetaDataInfoWndCtrl, SearchesPicksAResultAndSavesItIntoTheFile)
{
    LoopbackHttpServer server;
    server.serveData(QStringLiteral("/art/poster.jpg"), pictureBytes(Qt::darkGreen, "PNG"), "image/jpeg");
    const QString art = server.url(QStringLiteral("/art/poster.jpg")).toString();
    const struct
    {
        const char *label;
        TestMedia::Kind kind;
        const char *file;
        int typeTag;
        const char *keyword;
        const char *results;
        const char *details;
        QVariantMap tags; // as ffprobe reads them
        QString shownName;
    } cases[] = {
        {"movie",
         TestMedia::Kind::Mp4H264Aac,
         "movie.mp4",
         9,
         "arrival",
         R"({"results":[{"id":"m1","title":"Arrival","releaseDate":"2016-11-11"},{"id":"m2","title":"Arrival II"}]})",
         R"({"id":"m2","title":"Arrival II","releaseDate":"2016-11-11","genre":"Drama","tagline":"Why?",
             "overview":"Shapes come.","actors":["Amy Example"],"contentRating":"PG-13","hd":1,"artwork":"%ART%"})",
         {{QStringLiteral("title"), QStringLiteral("Arrival II")},
          {QStringLiteral("genre"), QStringLiteral("Drama")},
          {QStringLiteral("media_type"), QStringLiteral("9")},
          {QStringLiteral("hd_video"), QStringLiteral("1")}},
         QStringLiteral("Arrival II")},
        {"tv",
         TestMedia::Kind::Mp4H264Aac,
         "episode.mp4",
         10,
         "northern",
         R"({"results":[{"id":"s1","title":"Northern Lights","releaseDate":"2017-01-02"}]})",
         R"({"id":"s1e5","title":"The Long Night","show":"Northern Lights","season":2,"episode":5,
             "genre":"Drama","artwork":"%ART%"})",
         {{QStringLiteral("title"), QStringLiteral("The Long Night")},
          {QStringLiteral("show"), QStringLiteral("Northern Lights")},
          {QStringLiteral("season_number"), QStringLiteral("2")},
          {QStringLiteral("episode_sort"), QStringLiteral("5")},
          {QStringLiteral("media_type"), QStringLiteral("10")}},
         QStringLiteral("Northern Lights")},
        {"song",
         TestMedia::Kind::Mp3,
         "song.mp3",
         8,
         "blue hour",
         R"({"results":[{"id":"t1","title":"Blue Hour","artist":"The Examples"}]})",
         R"({"id":"t1","title":"Blue Hour","artist":"The Examples","album":"Colours","albumArtist":"Various",
             "year":2004,"trackNumber":3,"trackCount":12,"rating":4,"artwork":"%ART%"})",
         {{QStringLiteral("title"), QStringLiteral("Blue Hour")},
          {QStringLiteral("artist"), QStringLiteral("The Examples")},
          {QStringLiteral("album"), QStringLiteral("Colours")},
          {QStringLiteral("track"), QStringLiteral("3/12")},
          {QStringLiteral("date"), QStringLiteral("2004")}},
         QStringLiteral("Blue Hour")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QString base = QStringLiteral("/") + QString::fromLatin1(c.label);
        server.serveData(base + QStringLiteral("/search"), QByteArray(c.results), "application/json");
        server.serveData(base + QStringLiteral("/details"), QByteArray(c.details).replace("%ART%", art.toUtf8()),
                         "application/json");
        const QString path = copyOf(c.kind, QString::fromLatin1(c.file));

        MetaDataInfoWndCtrl editor(1);
        Answers answers;
        answerFor(editor, answers);
        editor.setSearcher(std::make_unique<OnlineMetaSearcher>(server.url(base)));
        editor.loadMediaMetaDataWithPath(path);
        ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::Loaded));
        EXPECT_FALSE(editor.okButton()->isEnabled()); // nothing changed yet
        // A music file offers only the Music type; a video file the three video types.
        EXPECT_EQ(editor.typeButton()->count(), c.typeTag == 8 ? 1 : 3);
        selectType(editor, c.typeTag);
        editor.showNameField()->setText(QString::fromLatin1(c.keyword));
        if (c.typeTag == 10) {
            editor.seasonField()->setText(QStringLiteral("2"));
            editor.episodeField()->setText(QStringLiteral("5"));
        }
        editor.search();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return server.requestCount(base + QStringLiteral("/details")) == 1; }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.fields().name == c.shownName; }, 10000));
        if (editor.tableDataSource().size() > 1) {
            // Picking another result fetches its details.
            editor.resultsTable()->setCurrentRow(1);
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestCount(base + QStringLiteral("/details")) == 2; }));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.artworkView()->image().isNull(); }, 10000));
        EXPECT_TRUE(editor.metaDataChanged());
        EXPECT_TRUE(editor.okButton()->isEnabled());

        editor.save();
        ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::Saved));
        EXPECT_TRUE(answers.warnings.isEmpty()) << answers.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(editor.searchStatusLabel()->text(), QStringLiteral("The changes were saved."));
        // Said where it can be read, also after the search that came before.
        EXPECT_TRUE(editor.searchStatusLabel()->isVisibleTo(&editor));
        const QVariantMap tags = ffprobeTags(path);
        for (auto it = c.tags.begin(); it != c.tags.end(); ++it)
            EXPECT_EQ(tags.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(attachedPictures(path), 1);
    }
}

TEST(MetaDataInfoWndCtrl, AFailedSaveLeavesTheFileIntactAndSaysSo)
{
    const QString path = copyOf(TestMedia::Kind::Mp4H264Aac, QStringLiteral("keep.mp4"));
    const QByteArray before = fileBytes(path);
    MetaDataInfoWndCtrl editor(1);
    Answers answers;
    answerFor(editor, answers);
    // Chosen with the editor's own file chooser.
    answers.chosen = path;
    editor.chooseFileButton()->click();
    // The tags are read and written by a worker: each call returns before the file is touched.
    EXPECT_EQ(editor.mediaFileStatu(), MetaDataInfoWndCtrl::LoadStarted) << "the tags were read on the main thread";
    ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::Loaded));
    QTest::keyClicks(editor.showNameField(), QStringLiteral("New name"));
    {
        FileSizeLimit full(rlim_t(before.size() / 2));
        editor.save();
        ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::FailedAfterLoad));
    }
    EXPECT_EQ(answers.warnings, QStringList {QStringLiteral("An error occurred: Video metadata save failed.")});
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("keep.mp4")});
    // The editor stays usable: saving again works.
    editor.save();
    EXPECT_EQ(editor.mediaFileStatu(), MetaDataInfoWndCtrl::Saving) << "the tags were written on the main thread";
    ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::Saved));
    EXPECT_EQ(ffprobeTags(path).value(QStringLiteral("title")).toString(), QStringLiteral("New name"));
}

// A file refused after another was edited and saved: the form does not show the earlier file's tags
// under the refused name, nor its "saved" line, and Save says why it has nothing to do.
TEST(MetaDataInfoWndCtrl, ARefusedFileClearsTheFormAndSaveSaysWhy)
{
    const QString path = copyOf(TestMedia::Kind::Mp4H264Aac, QStringLiteral("first.mp4"));
    const QString refused = writeFile(QFileInfo(path).absolutePath() + QStringLiteral("/notes.mp4"), "not a video\n");
    MetaDataInfoWndCtrl editor(1);
    Answers answers;
    answerFor(editor, answers);
    answers.chosen = path;
    editor.chooseFileButton()->click();
    ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::Loaded));
    QTest::keyClicks(editor.showNameField(), QStringLiteral("Kept name"));
    editor.save();
    ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::Saved));
    ASSERT_EQ(editor.searchStatusLabel()->text(), QStringLiteral("The changes were saved."));

    answers.chosen = refused;
    editor.chooseFileButton()->click();
    ASSERT_TRUE(waitStatus(editor, MetaDataInfoWndCtrl::LoadFailed));
    EXPECT_EQ(editor.showNameField()->text().toStdString(), "") << "the earlier file's tags stayed";
    EXPECT_EQ(editor.searchStatusLabel()->text().toStdString(), "notes.mp4 could not be opened: choose another file.");
    QTest::keyClicks(editor.showNameField(), QStringLiteral("x"));
    EXPECT_FALSE(editor.okButton()->isEnabled());
    editor.save();
    EXPECT_EQ(editor.searchStatusLabel()->text().toStdString(),
              "Choose a file first: there is no file to save the tags into.");
    EXPECT_EQ(ffprobeTags(path).value(QStringLiteral("title")).toString(), QStringLiteral("Kept name"));
}

TEST(MetaDataInfoWndCtrl, OnlyTheLatestSearchFillsTheList)
{
    MetaDataInfoWndCtrl editor(0);
    Answers answers;
    answerFor(editor, answers);
    auto owned = std::make_unique<FakeMediaMetaSearcher>();
    FakeMediaMetaSearcher &searcher = *owned;
    editor.setSearcher(std::move(owned));
    selectType(editor, 9);

    editor.showNameField()->setText(QStringLiteral("   "));
    editor.search();
    EXPECT_EQ(answers.beeps, 1);
    EXPECT_TRUE(searcher.calls.isEmpty());

    const auto movie = [](const char *title) {
        auto result = std::make_shared<VideoMediaMetaData>();
        result->mediaType = 9;
        result->title = QString::fromLatin1(title);
        return MediaMetaDataPtr(result);
    };
    editor.showNameField()->setText(QStringLiteral("first"));
    editor.search();
    editor.showNameField()->setText(QStringLiteral("second"));
    editor.search();
    ASSERT_EQ(searcher.what(), (QStringList {QStringLiteral("movies"), QStringLiteral("movies")}));
    EXPECT_TRUE(editor.isBusy());
    searcher.calls[1].results({movie("Second")}, {});
    // The first search answers late: its results are dropped.
    searcher.calls[0].results({movie("First A"), movie("First B")}, {});
    ASSERT_EQ(editor.tableDataSource().size(), 1);
    EXPECT_EQ(editor.tableDataSource()[0]->title, QStringLiteral("Second"));
    EXPECT_FALSE(editor.isBusy());
    // The first row is selected, which fetches its details.
    ASSERT_EQ(searcher.what().size(), 3);
    EXPECT_EQ(searcher.calls[2].what, QStringLiteral("movieDetails"));
    auto filled = std::make_shared<VideoMediaMetaData>();
    filled->mediaType = 9;
    filled->title = QStringLiteral("Second");
    filled->tagLine = QStringLiteral("details");
    searcher.calls[2].details(filled);
    EXPECT_EQ(editor.fields().tagline, QStringLiteral("details"));
    EXPECT_TRUE(editor.metaDataChanged());

    // Search again with the same type and name: the selected row's details, no new search.
    editor.showNameField()->setText(QStringLiteral("second"));
    editor.search();
    EXPECT_EQ(searcher.what().mid(3), QStringList {QStringLiteral("movieDetails")});
    // A new type searches anew, even with a row selected.
    selectType(editor, 10);
    editor.search();
    EXPECT_EQ(searcher.what().last(), QStringLiteral("tv"));
    // Its late answer to the older detail request is dropped too.
    searcher.calls[3].details(movie("Stale"));
    EXPECT_EQ(editor.fields().tagline, QStringLiteral("details"));
}

TEST(MetaDataInfoWndCtrl, OkKeepsTheTagsWhenTheWindowClosesAndCancelRestores)
{
    NameRecorder recorder;
    const IM_MediaItemPtr kept = videoItem();
    {
        MetaDataInfoWndCtrl editor(0);
        editor.setDelegate(&recorder);
        editor.setMediaItem(kept);
        EXPECT_EQ(editor.fields().name, QStringLiteral("Old"));
        EXPECT_FALSE(editor.okButton()->isEnabled());
        QTest::keyClicks(editor.showNameField(), QStringLiteral("er"));
        EXPECT_TRUE(editor.okButton()->isEnabled()); // style 0: the first edit enables OK
        editor.show();
        editor.ok();
        // A close from the window system that arrives after OK must not undo it.
        QCloseEvent close;
        QApplication::sendEvent(&editor, &close);
        EXPECT_EQ(editor.keptName(), QStringLiteral("Older")); // the name the row takes
    }
    EXPECT_EQ(kept->id3Info().title, QStringLiteral("Older"));
    EXPECT_TRUE(OutputTags::isKeptForEncoding(*kept)); // what OK kept goes into the conversion's output
    EXPECT_EQ(recorder.names.last(), QStringLiteral("Older"));

    recorder.names.clear();
    const IM_MediaItemPtr cancelled = videoItem();
    {
        MetaDataInfoWndCtrl editor(0);
        editor.setDelegate(&recorder);
        editor.setMediaItem(cancelled);
        QTest::keyClicks(editor.showNameField(), QStringLiteral("er"));
        editor.show();
        editor.close();
        EXPECT_EQ(editor.keptName(), QString());
    }
    EXPECT_EQ(cancelled->id3Info().title, QStringLiteral("Old"));
    EXPECT_FALSE(OutputTags::isKeptForEncoding(*cancelled));
    EXPECT_EQ(recorder.names, QStringList {QStringLiteral("clip")});
}

// A screen reader or UI test changes a field's text through the accessible text interface, not by
// keys: that is an edit all the same and enables OK, as typing does; filling the fields is none.
TEST(MetaDataInfoWndCtrl, TextSetByAnAssistiveToolEnablesOk)
{
    const struct
    {
        const char *name;
        std::function<QWidget *(MetaDataInfoWndCtrl &)> field;
        // Inserts at the start, or replaces the whole text.
        bool insert;
    } cases[] = {
        {"name, replaced", [](MetaDataInfoWndCtrl &e) { return e.showNameField(); }, false},
        {"season, inserted", [](MetaDataInfoWndCtrl &e) { return e.seasonField(); }, true},
        {"actors' typing place", [](MetaDataInfoWndCtrl &e) { return e.actorsField()->typingField(); }, true},
        {"description", [](MetaDataInfoWndCtrl &e) { return e.descriptionField(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MetaDataInfoWndCtrl editor(0);
        editor.setMediaItem(videoItem());
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        ASSERT_FALSE(editor.okButton()->isEnabled()); // opening filled the fields: no edit yet
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(c.field(editor));
        ASSERT_NE(face, nullptr);
        QAccessibleEditableTextInterface *editable = face->editableTextInterface();
        ASSERT_NE(editable, nullptr);
        if (c.insert)
            editable->insertText(0, QStringLiteral("7"));
        else
            editable->replaceText(0, face->textInterface()->characterCount(), QStringLiteral("Set by a tool"));
        EXPECT_TRUE(editor.okButton()->isEnabled());
        EXPECT_TRUE(editor.metaDataChanged());
    }
    // What a tool puts in a token field's typing place counts as a name.
    MetaDataInfoWndCtrl editor(0);
    editor.setMediaItem(videoItem());
    QAccessible::queryAccessibleInterface(editor.actorsField()->typingField())
        ->editableTextInterface()
        ->insertText(0, QStringLiteral("Kim Actor"));
    EXPECT_EQ(editor.fields().actors, QStringList {QStringLiteral("Kim Actor")});
}

// What OK keeps on a conversion row is what the output file gets: the editor's cover art and its
// TV-show or music fields go through the two steps every conversion takes (the worker's tag
// arguments, then the tag writer on the finished file), and ffprobe reads them back.
TEST(MetaDataInfoWndCtrl, WhatOkKeepsReachesTheConvertedFile)
{
    struct Case
    {
        const char *name;
        TestMedia::Kind source;
        bool music;
        QVariantMap expected;
    };
    const Case cases[] = {
        {"episode.mp4",
         TestMedia::Kind::Mp4H264Aac,
         false,
         {{QStringLiteral("show"), QStringLiteral("The Show")},
          {QStringLiteral("title"), QStringLiteral("Pilot")},
          {QStringLiteral("season_number"), QStringLiteral("2")},
          {QStringLiteral("episode_sort"), QStringLiteral("5")},
          {QStringLiteral("genre"), QStringLiteral("Drama")}}},
        {"song.mp3",
         TestMedia::Kind::Mp3,
         true,
         {{QStringLiteral("title"), QStringLiteral("A Song")},
          {QStringLiteral("artist"), QStringLiteral("The Artist")},
          {QStringLiteral("album"), QStringLiteral("An Album")},
          {QStringLiteral("track"), QStringLiteral("3/12")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MediaInfo info;
        info.mediaLength = 2;
        info.videoIndicator = c.music ? 0 : 1;
        const IM_MediaItemPtr item = IM_MediaItem::create(info);
        item->setDstTitle(QStringLiteral("clip"));
        item->setHasLoadID3Info(true);
        {
            MetaDataInfoWndCtrl editor(0);
            editor.setMediaItem(item);
            MetaDataFields f = editor.fields();
            f.genre = QStringLiteral("Drama");
            if (c.music) {
                f.fileType = 1;
                f.typeTag = 8;
                f.name = QStringLiteral("A Song");
                f.artist = QStringLiteral("The Artist");
                f.album = QStringLiteral("An Album");
                f.trackNumber = QStringLiteral("3");
                f.trackCount = QStringLiteral("12");
            } else {
                f.typeTag = 10;
                f.name = QStringLiteral("The Show");
                f.episodeName = QStringLiteral("Pilot");
                f.season = QStringLiteral("2");
                f.episode = QStringLiteral("5");
            }
            editor.setFields(f);
            // The picture arrives while the window is open, as a dropped or chosen one does.
            editor.show();
            QImage cover(48, 48, QImage::Format_RGB32);
            cover.fill(Qt::darkMagenta);
            editor.artworkView()->setImage(cover);
            editor.ok();
        }
        ASSERT_TRUE(OutputTags::isKeptForEncoding(*item));

        const QString source = copyOf(c.source, QStringLiteral("source-") + QLatin1String(c.name));
        const QString output = QFileInfo(source).dir().filePath(QLatin1String(c.name));
        std::vector<std::string> ffmpeg {
            "ffmpeg", "-v",   "error",         "-y", "-i", source.toStdString(), "-map", "0",
            "-c",     "copy", "-map_metadata", "-1"};
        for (const QString &argument : OutputTags::arguments(*item))
            ffmpeg.push_back(argument.toStdString());
        ffmpeg.push_back(output.toStdString());
        ASSERT_EQ(TestMedia::run(ffmpeg), 0);
        const MediaMetaDataPtr fileTags = OutputTags::fileTags(*item, output);
        ASSERT_TRUE(fileTags);
        QString reason;
        ASSERT_TRUE(MediaTagFile::write(output, *fileTags, &reason)) << reason.toStdString();

        const QVariantMap written = ffprobeTags(output);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(written.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        EXPECT_EQ(attachedPictures(output), 1) << "no cover art";
    }
}

TEST(MetaDataInfoWndCtrl, RejectedNumbersAndTheSaveButton)
{
    MetaDataInfoWndCtrl editor(1);
    Answers answers;
    answerFor(editor, answers);
    selectType(editor, 10);
    // Typing before a file has loaded leaves Save disabled.
    QTest::keyClicks(editor.showNameField(), QStringLiteral("x"));
    EXPECT_TRUE(editor.metaDataChanged());
    EXPECT_FALSE(editor.okButton()->isEnabled());

    MetaDataFields fields = editor.fields();
    fields.season = QStringLiteral("3");
    editor.setFields(fields);
    const struct
    {
        bool discard;
        const char *shown;
    } cases[] = {{true, "3"}, {false, "3x"}};
    for (const auto &c : cases) {
        editor.seasonField()->setText(QStringLiteral("3x"));
        answers.discard = c.discard;
        editor.numberFieldEdited(editor.seasonField());
        EXPECT_EQ(editor.seasonField()->text(), QString::fromLatin1(c.shown)) << c.discard;
    }

    // Typing lets only a whole number in; each refused key beeps.
    editor.episodeField()->clear();
    const int beeps = answers.beeps;
    QTest::keyClicks(editor.episodeField(), QStringLiteral("1a2-"));
    EXPECT_EQ(editor.episodeField()->text(), QStringLiteral("12"));
    EXPECT_EQ(answers.beeps, beeps + 2);
    editor.episodeField()->clear();
    QTest::keyClicks(editor.episodeField(), QStringLiteral("-"));
    EXPECT_EQ(editor.episodeField()->text(), QString());
    for (const char *text : {"", "7", "-7", "+12"})
        EXPECT_TRUE(OnlyNumberFormatter::isPartialStringValid(QString::fromLatin1(text))) << text;
    for (const char *text : {"-", "1.5", "x", " 3"})
        EXPECT_FALSE(OnlyNumberFormatter::isPartialStringValid(QString::fromLatin1(text))) << text;

    // Setting the rating it already has is no change.
    MetaDataInfoWndCtrl music(0);
    music.setRating(0);
    EXPECT_FALSE(music.metaDataChanged());
    music.setRating(3);
    EXPECT_TRUE(music.metaDataChanged());
    // The stars: a click on the fifth gives 5, and the control says so to a screen reader as a slider.
    EXPECT_EQ(music.ratingControl()->intValue(), 3);
    music.ratingControl()->resize(music.ratingControl()->sizeHint());
    QTest::mouseClick(music.ratingControl(), Qt::LeftButton, {},
                      QPoint(4 * CustomLevelIndicator::kStarSize + 8, CustomLevelIndicator::kStarSize / 2));
    EXPECT_EQ(music.ratingControl()->intValue(), 5);
    EXPECT_EQ(music.fields().rating, 5);
    EXPECT_EQ(CustomLevelIndicator::valueAt(-3), 0);
    EXPECT_EQ(CustomLevelIndicator::valueAt(0), 1);
}

TEST(MetaDataInfoWndCtrl, TheToolboxOpensItForAFileOrForAConversionItem)
{
    ToolBoxViewCtrl page;
    QList<std::pair<int, IM_MediaItemPtr>> opened;
    QList<bool> rowHears; // whether the editor reports pictures to the conversion row
    QStringList events;
    ToolBoxViewCtrl::Hooks hooks;
    hooks.runModal = [&](QDialog &tool) {
        auto *editor = qobject_cast<MetaDataInfoWndCtrl *>(&tool);
        EXPECT_NE(editor, nullptr);
        if (editor) {
            opened << std::pair {editor->style(), editor->mediaItem()};
            rowHears << (editor->delegate() && editor->delegate()->wantsPicture());
        }
        return 0;
    };
    page.setAnalyticsSender(
        [&](const QString &category, const QString &action) { events << category + u'/' + action; });
    hooks.remind = [](QWidget *, const QString &, const QString &message) { ADD_FAILURE() << message.toStdString(); };
    page.setHooks(hooks);
    QTest::mouseClick(page.toolboxItem(3), Qt::LeftButton);
    // A conversion row's request: the list asks the Toolbox page, which opens the editor on the row's
    // item with the row as the one to hear of its picture.
    const IM_MediaItemPtr item = videoItem();
    const MediaItemViewCtrPtr row = MediaItemViewCtr::create(item);
    ConvertPageRowActions rowActions(nullptr);
    EXPECT_TRUE(rowActions.openMetadataEditor(*row));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].first, 1);
    EXPECT_EQ(opened[0].second, nullptr);
    EXPECT_EQ(opened[1].first, 0);
    EXPECT_EQ(opened[1].second, item);
    EXPECT_EQ(rowHears, (QList<bool> {false, true}));
    EXPECT_EQ(page.metaDataInfoWndCtrl()->mediaItem(), item);
    // The row's part ended with the request: the kept editor no longer reaches it.
    EXPECT_EQ(page.metaDataInfoWndCtrl()->delegate(), nullptr);
    EXPECT_EQ(events, QStringList(2, QStringLiteral("Toolbox/Toolbox_FixVideoMetadata")));
}

// What a search that finds nothing says: no provider, a provider that failed, or no match.
TEST(MetaDataInfoWndCtrl, ASearchThatFindsNothingSaysWhy)
{
    LoopbackHttpServer server;
    server.fail(QStringLiteral("/down/search"), 500);
    server.serveData(QStringLiteral("/empty/search"), QByteArray(R"({"results": []})"), "application/json");
    qunsetenv("VANTIQA_METADATA_PROVIDER");
    const struct
    {
        const char *label;
        QString provider; // empty: none configured
        const char *says;
    } cases[] = {
        {"none", QString(), "No metadata provider is configured."},
        {"failing", server.url(QStringLiteral("/down")).toString(), "The search failed: "},
        {"no match", server.url(QStringLiteral("/empty")).toString(), "No matching title was found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        MetaDataInfoWndCtrl editor(1);
        Answers answers;
        answerFor(editor, answers);
        editor.setSearcher(std::make_unique<OnlineMetaSearcher>(QUrl(c.provider)));
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        EXPECT_TRUE(editor.searchStatusLabel()->text().isEmpty());
        // The line is there while empty: saying something moves no field under the pointer.
        EXPECT_TRUE(editor.searchStatusLabel()->isVisible());
        EXPECT_GT(editor.searchStatusLabel()->height(), 0);
        const int lineHeight = editor.searchStatusLabel()->height();
        const int resultsY = editor.resultsTable()->y();
        editor.showNameField()->setText(QStringLiteral("Arrival"));
        editor.search();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.searchStatusLabel()->text().isEmpty(); }, 10000));
        QApplication::processEvents();
        // Shown on the line, not only in a tip, and nothing under it moved.
        EXPECT_TRUE(editor.searchStatusLabel()->isVisible());
        EXPECT_EQ(editor.searchStatusLabel()->height(), lineHeight);
        EXPECT_EQ(editor.resultsTable()->y(), resultsY);
        EXPECT_TRUE(editor.searchStatusLabel()->text().startsWith(QString::fromUtf8(c.says)))
            << editor.searchStatusLabel()->text().toStdString();
        EXPECT_EQ(editor.searchButton()->toolTip(), editor.searchStatusLabel()->text());
        EXPECT_FALSE(editor.isBusy());
    }
    // The failure names what the provider answered.
    MetaDataInfoWndCtrl editor(1);
    editor.setSearcher(std::make_unique<OnlineMetaSearcher>(server.url(QStringLiteral("/down"))));
    editor.showNameField()->setText(QStringLiteral("Arrival"));
    editor.search();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.searchStatusLabel()->text().isEmpty(); }, 10000));
    EXPECT_TRUE(editor.searchStatusLabel()->text().contains(QStringLiteral("500")));
}

// Opened from a conversion row on a file with its own title tag: Cancel leaves the row's name, and OK on
// a TV episode hands the row the name made of show, season and episode.
TEST(MetaDataInfoWndCtrl, TheRowKeepsItsNameOnCancelAndTakesTheEpisodeNameOnOk)
{
    const QString source = copyOf(TestMedia::Kind::Mp4H264Aac, QStringLiteral("plain.mp4"));
    const QString tagged = QFileInfo(source).dir().filePath(QStringLiteral("tagged.mp4"));
    ASSERT_EQ(TestMedia::run({"ffmpeg", "-v", "error", "-y", "-i", source.toStdString(), "-c", "copy", "-metadata",
                              "title=Tagged Title", tagged.toStdString()}),
              0);
    ToolBoxViewCtrl page;
    std::function<void(MetaDataInfoWndCtrl &)> step;
    ToolBoxViewCtrl::Hooks hooks;
    hooks.runModal = [&](QDialog &tool) {
        auto *editor = qobject_cast<MetaDataInfoWndCtrl *>(&tool);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        // The file's own tags arrive first.
        EXPECT_TRUE(waitStatus(*editor, MetaDataInfoWndCtrl::Loaded));
        EXPECT_EQ(editor->fields().name, QStringLiteral("Tagged Title"));
        step(*editor);
        return 0;
    };
    page.setHooks(hooks);
    const auto rowFor = [&tagged] {
        MediaInfo info;
        info.mediaLength = 2;
        info.videoIndicator = 1;
        auto item = IM_MediaItem::create(info);
        EXPECT_TRUE(item->setMediaPath(tagged));
        item->setDstTitle(QStringLiteral("my clip"));
        return MediaItemViewCtr::create(item);
    };
    ConvertPageRowActions rowActions(nullptr);

    const MediaItemViewCtrPtr cancelled = rowFor();
    step = [](MetaDataInfoWndCtrl &editor) { editor.cancel(); };
    const std::optional<QString> none = rowActions.openMetadataEditor(*cancelled);
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, QString());
    EXPECT_EQ(cancelled->displayName(), QStringLiteral("my clip"));
    EXPECT_EQ(cancelled->mediaItem()->dstTitle(), QStringLiteral("my clip"));

    const struct
    {
        const char *episodeName;
        const char *name;
    } episodes[] = {{"", "Show_2_5"}, {"Pilot", "Show_Pilot"}};
    for (const auto &e : episodes) {
        SCOPED_TRACE(e.name);
        const MediaItemViewCtrPtr kept = rowFor();
        step = [&e](MetaDataInfoWndCtrl &editor) {
            selectType(editor, 10);
            editor.showNameField()->setText(QStringLiteral("Show"));
            editor.seasonField()->setText(QStringLiteral("2"));
            editor.episodeField()->setText(QStringLiteral("5"));
            MetaDataFields f = editor.fields();
            f.episodeName = QString::fromLatin1(e.episodeName);
            editor.setFields(f);
            editor.ok();
        };
        const std::optional<QString> name = rowActions.openMetadataEditor(*kept);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, QString::fromLatin1(e.name));
    }
}

TEST(MTWebImageView, NeverWritesOverThePicturesOfTheUser)
{
    const QString own = writeFile(QDir::homePath() + QStringLiteral("/Pictures/own.png"), pictureBytes(Qt::red, "PNG"));
    const QByteArray before = fileBytes(own);
    MTWebImageView view;
    view.setImagePath(own);
    ASSERT_FALSE(view.image().isNull());
    // Shown as it is: the file itself is the artwork.
    EXPECT_EQ(view.saveImage(), own);
    // A picture dropped onto the view goes into a new private file; the user's file stays.
    QImage dropped(8, 8, QImage::Format_RGB32);
    dropped.fill(Qt::yellow);
    view.setImage(dropped);
    const QString saved = view.saveImage();
    EXPECT_NE(saved, own);
    EXPECT_TRUE(MTImageDownloaderCenter::shareInstance().isTemporaryImage(saved)) << saved.toStdString();
    EXPECT_EQ(QImage(saved).pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(fileBytes(own), before);
}

// A picture file the user drops is only read, never moved: one that is not a regular file (a FIFO,
// whose open would hold the window until something writes to it) is refused at once with its reason,
// and left where it is.
TEST(MTWebImageView, ADroppedFileThatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    struct Refusals : MTWebImageViewDelegate
    {
        QStringList reasons;
        void pictureFileRefused(const QString &, const QString &reason) override { reasons << reason; }
    } refusals;
    const QString fifo = QDir::homePath() + QStringLiteral("/Pictures/cover.png");
    ASSERT_TRUE(makeSpecialFile(fifo, SpecialFile::Fifo));
    // Handed the drop as the drag's end hands it (the application delivers a drop only while a drag runs).
    struct DropTarget : MTWebImageView
    {
        using MTWebImageView::dropEvent;
    } view;
    view.setDelegate(&refusals);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(fifo)});
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    {
        // A picture opened as it is would never come back from the FIFO's open.
        const Watchdog watchdog(std::chrono::seconds(20), "a dropped FIFO");
        view.dropEvent(&drop);
    }
    EXPECT_TRUE(view.image().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusals.reasons.isEmpty(); }, 10000));
    EXPECT_TRUE(refusals.reasons.first().contains(QStringLiteral("FIFO"))) << refusals.reasons.first().toStdString();
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    EXPECT_TRUE(setAsideBeside(fifo).isEmpty());
}
