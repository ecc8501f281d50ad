// The Preferences window's values: what each control shows for a stored setting, what OK writes, and
// that a value the window cannot show survives OK.

#include "PreferenceWndModel.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "DefaultValueConfiger.h"
#include "NotificationCenter.h"
#include "Unprivileged.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Model = PreferenceWndModel;

namespace {

std::string str(const QString &text)
{
    return text.toStdString();
}

// Settings as at a start of the application: read afresh, the defaults registered (a machine of 4
// cores).
UserDefaults &start()
{
    // Installs a new standard object over the same settings file and hands over its ownership. A
    // reference from an earlier start() belongs to the object before it, so each test or loop
    // round takes the reference returned by its own call.
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
    DefaultValueConfiger::initDefaultValues();
    // Comes after the general defaults so that this 4 is the one in force. The expected task
    // counts then do not depend on the machine the tests run on.
    UserDefaults::standard().registerDefaults({{Model::kTaskNumber, 4}});
    return UserDefaults::standard();
}

// Counts the update notifications while it lives.
struct UpdateCounter
{
    int count = 0;
    // The sender named by the latest notification. It is only compared, never followed.
    const void *object = nullptr;
    // The callback holds this, so a counter must stay where it was made and not be copied or
    // moved. The token is declared last: count and object are ready before the first notification
    // can arrive, and the token is destroyed before them. The null object means that notifications
    // from any sender are counted.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(Model::kPreferencesUpdateNotification,
                                                                          nullptr, [this](const Notification &n) {
                                                                              ++count;
                                                                              object = n.object;
                                                                          });
};

struct Row
{
    // The rows serve two tests: one edits the setting through the window's model, the other leaves
    // edited empty and expects the stored value to survive.
    QString key;
    QVariant stored; // invalid: nothing stored
    QVariant shown; // invalid: no item shows it
    QVariant edited; // what the user then chooses, and what OK writes
};

// 1 when the folder args names is accepted as an output folder.
const Unprivileged::Body kAcceptsFolder("PreferenceWndModel.isWritableFolder",
                                        [](const Unprivileged::Arguments &args, std::string &) {
                                            // The answer travels back as the status of the run,
                                            // which is why the truth value is turned into 1 or 0.
                                            // The one argument is the folder's path.
                                            return Model::isWritableFolder(QString::fromStdString(args.at(0))) ? 1 : 0;
                                        });

} // namespace

TEST(PreferenceWndModel, EachKeyShowsItsStoredValueAndOkWritesAnEdit)
{
    const QString folder = QDir::homePath() + u"/Out"_s;
    // The folder has to exist, because a stored folder that is missing is shown as the default one
    // and the folder rows below would fail.
    ASSERT_TRUE(QDir().mkpath(folder));
    // In each row the edited value differs from the stored one, so OK has a change to write.
    // Quality is missing here because its choices depend on the download type; it has a test of
    // its own below.
    const QList<Row> rows = {
        {Model::kAlertSound, false, false, true},
        {Model::kCheckForUpdate, 2, 2, 4},
        {Model::kSubtitleEncoding, 1280, 1280, -1},
        {Model::kSameAsSource, true, true, false},
        {Model::kChapterMarkers, false, false, true},
        {Model::kKeepMetadata, true, true, false},
        {Model::kRemoveSource, true, true, false},
        {Model::kExportContent, 0, 0, 1},
        {Model::kTaskNumber, 6, 6, 3},
        {Model::kDownloadTasks, 7, 7, 2},
        {Model::kOneClick, 1, true, false},
        {Model::kDownloadFormat, u"Audio"_s, u"Audio"_s, u"Video"_s},
        {Model::kLanguage, u"ja"_s, u"ja"_s, u"es-419"_s},
        {Model::kPlaylistCaptions, false, false, true},
        {Model::kAutoResume, 0, false, true},
        {Model::kMergeSubtitle, false, false, true},
        {Model::kConvertedFolder, folder, folder, QDir::homePath()},
        {Model::kDownloadedFolder, folder, folder, QDir::homePath()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(str(row.key));
        UserDefaults &defaults = start();
        defaults.setValue(row.key, row.stored);
        // The second argument is the number of cores, the same 4 that start() registers as the
        // default task count.
        Model model(true, 4);
        EXPECT_EQ(model.value(row.key), row.shown);

        model.setValue(row.key, row.edited);
        // ok() returns the keys it wrote. Expecting exactly one shows that the other controls,
        // though filled with values, are not written along with it.
        EXPECT_EQ(model.ok(nullptr), QStringList {row.key});
        // These two show a check box state but are stored as a number: 1 is shown as true, and an
        // edit to false is written as 0.
        if (row.key == Model::kOneClick || row.key == Model::kAutoResume)
            EXPECT_EQ(defaults.objectForKey(row.key), QVariant(row.edited.toBool() ? 1 : 0)); // an integer
        else
            EXPECT_EQ(defaults.objectForKey(row.key), row.edited);
        // Read through a second model, so the value has to come from the settings and not from the
        // edits kept in the first.
        EXPECT_EQ(Model(true, 4).value(row.key), row.edited) << "the next showing shows the new value";
    }
}

TEST(PreferenceWndModel, WithNothingStoredTheControlsShowTheDefaults)
{
    start();
    const Model model(true, 4);
    // The values are what the controls show, not what is stored, so auto resume is a truth value
    // here although it is stored as a number. The folder entries are wrapped in QString because
    // joining strings can give a builder type, which a QVariant does not take.
    const QVariantMap expected = {
        {Model::kAlertSound, true},
        {Model::kCheckForUpdate, 3},
        {Model::kSubtitleEncoding, -1},
        {Model::kSameAsSource, false},
        {Model::kChapterMarkers, true},
        {Model::kKeepMetadata, false},
        {Model::kRemoveSource, false},
        {Model::kExportContent, 1},
        {Model::kTaskNumber, 4},
        {Model::kDownloadTasks, 4},
        {Model::kOneClick, false},
        {Model::kDownloadFormat, u"Video"_s},
        {Model::kQuality, u"720P"_s},
        {Model::kLanguage, u"en"_s},
        {Model::kPlaylistCaptions, true},
        {Model::kAutoResume, true},
        {Model::kMergeSubtitle, true},
        {Model::kConvertedFolder, QString(AppPaths::moviesFolder() + u"/Pelliqo Vantiqa/Converted"_s)},
        {Model::kRecordedFolder, QString(AppPaths::moviesFolder() + u"/Pelliqo Vantiqa/Recorded"_s)},
        {Model::kBurnedFolder, QString(AppPaths::moviesFolder() + u"/Pelliqo Vantiqa/Burned"_s)},
        {Model::kDownloadedFolder, QString(AppPaths::moviesFolder() + u"/Pelliqo Vantiqa/Downloaded"_s)},
    };
    // Goes through the model's own keys instead of the map above. A setting added to the model but
    // not to the map is then compared with an invalid value and noticed.
    for (const QString &key : Model::keys())
        EXPECT_EQ(model.value(key), expected.value(key)) << str(key);
}

// What a control cannot show is shown as nothing (or a fallback) and kept as stored on OK.
TEST(PreferenceWndModel, ValuesTheWindowCannotShowSurviveOk)
{
    const QString missing = QDir::homePath() + u"/Unplugged/Movies"_s;
    // An invalid shown value means that no item is selected, as for 12 tasks, which the list does
    // not offer. Quality, download type, language and folder fall back to a default instead. An
    // unknown subtitle encoding is shown as it is. The edited column is not used in this test.
    const QList<Row> rows = {
        {Model::kTaskNumber, 12, {}, {}},
        {Model::kTaskNumber, 0, {}, {}},
        {Model::kCheckForUpdate, -1, {}, {}},
        {Model::kCheckForUpdate, 9, {}, {}},
        {Model::kExportContent, -1, {}, {}},
        {Model::kDownloadTasks, 20, {}, {}},
        {Model::kSubtitleEncoding, 99999, 99999, {}},
        {Model::kQuality, u"4K"_s, u"720P"_s, {}},
        {Model::kDownloadFormat, u"Playlist"_s, u"Video"_s, {}},
        {Model::kLanguage, u"zh"_s, u"en"_s, {}},
        {Model::kConvertedFolder, missing, Model::defaultFolder(Model::kConvertedFolder), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(str(row.key) + " = " + str(row.stored.toString()));
        UserDefaults &defaults = start();
        defaults.setValue(row.key, row.stored);
        Model model(true, 4);
        EXPECT_EQ(model.value(row.key), row.shown);
        // No key is written even where the control shows something other than the stored value. If
        // OK simply saved what is on show, a quality of "4K" would turn into "720P" unasked.
        EXPECT_EQ(model.ok(nullptr), QStringList());
        EXPECT_EQ(defaults.objectForKey(row.key), row.stored);
    }

    // Once the user picks an item, the pick is stored, even the item shown by default.
    UserDefaults &defaults = start();
    defaults.setValue(Model::kQuality, u"4K"_s);
    defaults.setValue(Model::kTaskNumber, 12);
    Model model(true, 4);
    // This is the item the control already showed as its fallback. The pick has to be compared
    // with the stored "4K", not with the shown "720P", or it would be taken for no change and
    // lost.
    model.setValue(Model::kQuality, u"720P"_s);
    // The control showed no item for 12, so any pick is a change.
    model.setValue(Model::kTaskNumber, 1);
    model.ok(nullptr);
    EXPECT_EQ(defaults.stringForKey(Model::kQuality), u"720P"_s);
    EXPECT_EQ(defaults.integerForKey(Model::kTaskNumber), 1);
}

TEST(PreferenceWndModel, NoDownloadAtATimeIsRepairedToFour)
{
    UserDefaults &defaults = start();
    // Zero is treated unlike the 20 in the test above: 20 shows nothing and is kept, while zero is
    // replaced.
    defaults.setValue(Model::kDownloadTasks, 0);
    Model model(true, 4);
    EXPECT_EQ(model.value(Model::kDownloadTasks), 4);
    // The repair needs no edit by the user: the key counts as changed as soon as the model has
    // replaced the value, and OK writes it.
    EXPECT_EQ(model.ok(nullptr), QStringList {Model::kDownloadTasks});
    EXPECT_EQ(defaults.objectForKey(Model::kDownloadTasks), 4);
}

TEST(PreferenceWndModel, OkWithoutEditsWritesNothingAndPostsOnce)
{
    UserDefaults &defaults = start();
    UpdateCounter updates;
    Model model(true, 4);
    // Only its address matters, as a sender that cannot be mistaken for another.
    int sender = 0;
    EXPECT_EQ(model.ok(&sender), QStringList());
    // The notification is posted on each OK, even when nothing was written, so observers cannot
    // take it as a sign that a value changed.
    EXPECT_EQ(updates.count, 1);
    EXPECT_EQ(updates.object, &sender);
    // Untouched keys keep following their registered defaults.
    for (const QString &key : Model::keys()) {
        if (!key.endsWith(u"Path"_s) && key != Model::kBurnedFolder) {
            // Reading the value would not tell a stored setting from a registered default, as both
            // give the same result, so the test asks whether anything is stored. Keys ending in
            // "Path" and the burned folder are left out of this check.
            EXPECT_FALSE(defaults.hasStoredValue(key)) << str(key);
        }
    }
    // An edit back to the setting's value is no change either.
    model.setValue(Model::kAlertSound, false);
    // The default is true, so the two edits cancel out. A change is judged by the value at OK
    // against the setting, not by whether the control was touched.
    model.setValue(Model::kAlertSound, true);
    EXPECT_EQ(model.ok(nullptr), QStringList());
    EXPECT_EQ(updates.count, 2);
}

TEST(PreferenceWndModel, CancelDropsEditsAndResetWarnings)
{
    UserDefaults &defaults = start();
    // Stored as false so that a reset that outlived the cancel would show, by turning the value
    // back to true.
    defaults.setValue(u"ShowLoadDVDPreferencesWindow"_s, false);
    UpdateCounter updates;
    Model model(true, 4);
    model.setValue(Model::kTaskNumber, 7);
    model.setValue(Model::kDownloadFormat, u"Audio"_s);
    // Only notes the wish. The questions themselves are reset by ok(), which is what lets cancel()
    // take it back.
    model.requestResetWarnings();
    model.cancel();
    EXPECT_EQ(model.value(Model::kTaskNumber), 4);
    EXPECT_EQ(model.value(Model::kDownloadFormat), u"Video"_s);
    EXPECT_FALSE(model.resetWarningsRequested());
    // Without this OK the test could not tell dropped edits from edits that are merely waiting.
    // Nothing may be written now, and the warning setting below must still be false.
    EXPECT_EQ(model.ok(nullptr), QStringList());
    EXPECT_FALSE(defaults.boolForKey(u"ShowLoadDVDPreferencesWindow"_s));
    // The value alone would not prove it, since 4 is also the registered default; nothing may have
    // been stored.
    EXPECT_FALSE(defaults.hasStoredValue(Model::kTaskNumber));
    EXPECT_EQ(updates.count, 1); // only the OK
}

TEST(PreferenceWndModel, ResetWarningsOnOkAsksEveryQuestionAgain)
{
    UserDefaults &defaults = start();
    const QStringList questions = {u"isShowquitWhentaskRunning"_s, u"AlertWhenDeleteDownloading"_s,
                                   u"AlertWhenDeleteAllDownloading"_s, u"ShowLoadDVDPreferencesWindow"_s};
    // All are switched off first, so a true afterwards can come only from the reset.
    for (const QString &key : questions)
        defaults.setValue(key, false);
    Model model(true, 4);
    model.requestResetWarnings();
    // The reset works without any edited control. A caller cannot skip ok() just because no value
    // was changed.
    model.ok(nullptr);
    for (const QString &key : questions)
        EXPECT_TRUE(defaults.boolForKey(key)) << str(key);
}

TEST(PreferenceWndModel, DownloadTypeRebuildsTheQualities)
{
    UserDefaults &defaults = start();
    defaults.setValue(Model::kQuality, u"1080P"_s);
    Model model(true, 4);
    // The order is checked as well: 720P, the default, stands first, and the others follow from
    // high to low.
    EXPECT_EQ(model.qualityTitles(),
              (QStringList {u"720P"_s, u"2160P"_s, u"1440P"_s, u"1080P"_s, u"480P"_s, u"360P"_s, u"240P"_s}));
    EXPECT_EQ(model.value(Model::kQuality), u"1080P"_s);

    model.setDownloadFormat(u"Audio"_s);
    EXPECT_EQ(model.qualityTitles(), QStringList {u"320Kbps"_s});
    // The stored 1080P is not among the audio choices, so the single audio item is selected.
    EXPECT_EQ(model.value(Model::kQuality), u"320Kbps"_s);
    model.setDownloadFormat(u"Video"_s);
    // Changing the type and back must not lose the stored quality. If the audio item had been kept
    // as the user's choice, the video list would have nothing to match it.
    EXPECT_EQ(model.value(Model::kQuality), u"1080P"_s); // the stored one again

    model.setDownloadFormat(u"Audio"_s);
    model.ok(nullptr);
    EXPECT_EQ(defaults.stringForKey(Model::kDownloadFormat), u"Audio"_s);
    // The quality is written although the user never picked it, because it follows the change of
    // type. Storing only the type would leave an audio download with the quality 1080P.
    EXPECT_EQ(defaults.stringForKey(Model::kQuality), u"320Kbps"_s);
}

TEST(PreferenceWndModel, ResetPutsTheTabsDefaultsInTheControlsOnly)
{
    UserDefaults &defaults = start();
    // Each value differs from its default, so a control that a reset leaves out keeps a value that
    // can be told apart.
    const QVariantMap stored = {
        {Model::kChapterMarkers, false},
        {Model::kKeepMetadata, true},
        {Model::kRemoveSource, true},
        {Model::kExportContent, 0},
        {Model::kTaskNumber, 2},
        {Model::kSameAsSource, true},
        {Model::kDownloadTasks, 8},
        {Model::kOneClick, 1},
        {Model::kDownloadFormat, u"Audio"_s},
        {Model::kQuality, u"320Kbps"_s},
        {Model::kPlaylistCaptions, false},
        {Model::kAutoResume, 0},
        {Model::kMergeSubtitle, false},
        {Model::kLanguage, u"fr"_s},
    };
    for (auto it = stored.begin(); it != stored.end(); ++it)
        defaults.setValue(it.key(), it.value());

    // Six cores, unlike the 4 registered by start(), so the 6 expected below shows that the reset
    // takes the number given to the model and not the registered default.
    Model model(true, 6);
    model.resetConvert();
    model.resetDownload();
    // "Same as source" and the language keep their stored values: neither of the two resets covers
    // them.
    const QVariantMap expected = {
        {Model::kChapterMarkers, true}, {Model::kKeepMetadata, false},    {Model::kRemoveSource, false},
        {Model::kExportContent, 1},     {Model::kTaskNumber, 6},          {Model::kSameAsSource, true},
        {Model::kDownloadTasks, 4},     {Model::kOneClick, false},        {Model::kDownloadFormat, u"Video"_s},
        {Model::kQuality, u"720P"_s},   {Model::kPlaylistCaptions, true}, {Model::kAutoResume, true},
        {Model::kMergeSubtitle, true},  {Model::kLanguage, u"fr"_s},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(model.value(it.key()), it.value()) << str(it.key());
    EXPECT_EQ(defaults.stringForKey(Model::kDownloadFormat), u"Audio"_s) << "nothing stored before OK";

    // More cores than the list offers leave the task count alone.
    defaults.setValue(Model::kTaskNumber, 12);
    // The stored 12 and the 16 cores are both outside the list, so the reset has no item to
    // select.
    Model big(true, 16);
    big.resetConvert();
    // If the reset counted as an edit here, OK would write over the stored 12 with a number the
    // window cannot show.
    EXPECT_FALSE(big.isEdited(Model::kTaskNumber));
    big.ok(nullptr);
    EXPECT_EQ(defaults.integerForKey(Model::kTaskNumber), 12);
}

TEST(PreferenceWndModel, LanguagesAreTitledApart)
{
    QStringList titles;
    for (const QString &code : Model::languageCodes())
        titles << Model::languageTitle(code);
    EXPECT_EQ(titles.size(), 9);
    // A set drops duplicates, so two codes with the same title would leave 8 entries. The user
    // could not tell such items apart in the list.
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), 9) << str(titles.join(u", "_s));
}

// A chosen output folder must take new files: a folder the user may only read is refused.
TEST(PreferenceWndModel, OnlyFoldersTheUserMayWriteIntoAreAccepted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readOnly = dir.filePath(u"ro"_s);
    const QString writable = dir.filePath(u"rw"_s);
    ASSERT_TRUE(QDir().mkdir(readOnly) && QDir().mkdir(writable));
    // A privileged user may write into a folder whatever its permission bits say, which would make
    // the read-only case pass as writable. The check therefore runs without privileges, and the
    // test folder is handed over once both subfolders exist.
    Unprivileged::handOver(dir.path().toStdString());
    // The owner may list and enter the folder but not create files in it. An existence check alone
    // would accept it.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    // A missing folder is refused, not created, and so is an empty path, which must not be taken
    // for the current folder.
    const struct
    {
        QString path;
        bool accepted;
    } cases[] = {{readOnly, false}, {writable, true}, {dir.filePath(u"missing"_s), false}, {QString(), false}};
    for (const auto &c : cases) {
        const Unprivileged::Result run = Unprivileged::run(kAcceptsFolder, {c.path.toStdString()});
        // The output of the run is added to the message, since a status other than 0 or 1 would
        // say little by itself.
        EXPECT_EQ(run.status, c.accepted ? 1 : 0) << str(c.path) << run.output;
    }
}
