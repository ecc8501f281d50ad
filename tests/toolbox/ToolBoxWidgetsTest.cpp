/*
 * Drives the tool page, the image converter, its editor and its sheets through their widgets, and
 * checks what they show, store and write. Most converter tests use ConverterHarness, which swaps
 * the window's questions, warnings and modal dialogs for callbacks that answer at once and keep a
 * record, so no test blocks on a dialog. Pictures are written under the test home and loaded by
 * the window in the background, so tests wait for the load before they read items or cells. Steps
 * inside a test build on each other: a format, check mark or crop set early is still in force
 * later.
 */
#include "CropView.h"
#include "ICCollectionViewItem.h"
#include "IM_ImageItem.h"
#include "ImageAttributeWndCtrl.h"
#include "ImageConverterWndCtrl.h"
#include "ImageEffectView.h"
#include "ImageFixtures.h"
#include "ImagePreviewWndCtrl.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "NotificationCenter.h"
#include "PhotoEditWindowCtl.h"
#include "QualitySettingWndCtrl.h"
#include "SlowSource.h"
#include "TempHome.h"
#include "ThemeManager.h"
#include "ToolBoxItemView.h"
#include "ToolBoxLayout.h"
#include "ToolBoxViewCtrl.h"
#include "UIManager.h"
#include "UserDefaults.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGlyphRun>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QValidator>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <tuple>
#include <vector>

using namespace ImageFixtures;

namespace {

// mkpath also makes missing parents and accepts a folder that is already there, so several tests
// can share a name.
QString folderInHome(const QString &name)
{
    const QString path = QString::fromStdString(TempHome::path()) + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return path;
}

// The writer picks the format from the extension of the path. A failed write returns an empty
// path.
QString savedImage(const QImage &image, const QString &path)
{
    QImageWriter writer(path);
    return writer.write(image) ? path : QString();
}

// A file of text, whatever its name says.
QString savedText(const QString &path)
{
    QFile file(path);
    // The path is returned only if the file opened and bytes were written; callers assert that it
    // is not empty.
    return file.open(QIODevice::WriteOnly) && file.write("no picture in here") > 0 ? path : QString();
}

// Loads at once in the calling thread, for the tests that work on a single item without a
// converter window.
IM_ImageItemCtrlPtr loadedCtrl(const QString &path)
{
    auto item = std::make_shared<IM_ImageItem>(path);
    item->load();
    return IM_ImageItemCtrl::imageItemCtrl(item);
}

// A converter window whose questions are answered by the test.
struct ConverterHarness
{
    ImageConverterWndCtrl window;
    // What the replaced file chooser hands to the window on the next loadFiles().
    QStringList chosen;
    // The reply to each question. Set it to false to see a question asked while the tasks stay in
    // the list.
    bool answer = true;
    int questions = 0;
    QStringList asked;
    QStringList warnings;
    // Paths the window asked to have shown. The conversion test waits for an entry here as the
    // sign that the run is over.
    QStringList revealed;
    // Runs in place of a dialog's modal loop and returns its result: 0 stands for Cancel, which is
    // the default. The dialog has not been shown by then, so a test that needs it visible calls
    // show() itself.
    std::function<int(QDialog &)> tool = [](QDialog &) { return 0; };

    // The callbacks capture this and write to the members, so they are good only as long as the
    // harness lives.
    ConverterHarness()
    {
        ImageConverterWndCtrl::Prompts p;
        p.confirm = [this](QWidget *, const QString &question) {
            ++questions;
            asked << question;
            return answer;
        };
        p.warn = [this](QWidget *, const QString &message) { warnings << message; };
        // Message and lines are joined with newlines into one entry, so a test can count messages
        // and split one up again.
        p.warnList = [this](QWidget *, const QString &message, const QStringList &lines) {
            warnings << message + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
        };
        // The choice is delivered before chooseImages returns, where a real file panel would
        // deliver it later.
        p.chooseImages = [this](QWidget *, std::function<void(const QStringList &)> done) { done(chosen); };
        // An empty path, as when no folder is chosen.
        p.chooseFolder = [](QWidget *) { return QString(); };
        p.reveal = [this](const QString &path, bool) { revealed << path; };
        // tool is looked up at the time of the call, so a test can replace it between two clicks.
        p.runModal = [this](QDialog &dialog) { return tool(dialog); };
        window.setPrompts(p);
        window.resize(820, 600);
    }

    // Loads the paths as if the user had chosen them and returns once the window is idle. A failed
    // ASSERT leaves only this helper, not the test, so callers check the number of items or
    // warnings themselves.
    void addImages(const QStringList &paths)
    {
        const qsizetype before = window.imgItems().size();
        chosen = paths;
        window.loadFiles();
        ASSERT_TRUE(waitFor([&] { return !window.isLoading(); }));
        (void)before;
    }
};

} // namespace

// --- Tool page ----------------------------------------------------------------------------------------------

TEST(ToolBoxLayout, VisibleTilesCloseUpWithinTheirGroupAndAreCentred)
{
    QList<std::optional<ToolBoxLayout::Tile>> tiles;
    // Builds the full grid: types 0 to 2 fill the first row, 3 to 9 the rows below, three to a row
    // at steps of 100 with tiles of 90. Type 4, for example, has index 1 in its group and the
    // frame origin (100, 100).
    for (int type = 0; type < 10; ++type) {
        const int index = type < 3 ? type : type - 3;
        const QRectF frame((index % 3) * 100, (type < 3 ? 0 : 100) + (index / 3) * 100, 90, 90);
        tiles << ToolBoxLayout::Tile {frame, true};
    }
    // The server switch on: 2, 3 and 6 to 9 hidden.
    for (int hidden : {2, 3, 6, 7, 8, 9})
        tiles[hidden]->visible = false;
    const auto frames = ToolBoxLayout::layout(tiles, QRectF(0, 0, 290, 190));
    // 4 and 5 move into the frames of 3 and 4; 0 and 1 stay in the first row.
    const QPointF shift = frames[0]->topLeft() - tiles[0]->frame.topLeft();
    // Tile 0 keeps its cell, so its displacement is the centring shift alone. Taking that off the
    // other tiles leaves the effect of closing up: tile 4 lands at (50, 100), which less (50, 0)
    // is the old place of tile 3.
    EXPECT_EQ(frames[4]->topLeft() - shift, tiles[3]->frame.topLeft());
    EXPECT_EQ(frames[5]->topLeft() - shift, tiles[4]->frame.topLeft());
    EXPECT_EQ(frames[1]->topLeft() - shift, tiles[1]->frame.topLeft());
    // Centred: the visible block (190 x 190) sits in the middle of 290 x 190.
    EXPECT_EQ(shift, QPointF(50, 0));
    tiles[3].reset(); // a type without a tile is skipped
    // The result keeps one slot per type, so indexes stay valid and a missing tile shows as an
    // empty slot.
    EXPECT_FALSE(ToolBoxLayout::layout(tiles, QRectF(0, 0, 290, 190))[3].has_value());
}

TEST(ToolBoxViewCtrl, ShowsTheToolsOfTheBuildAndAnswersEveryRequest)
{
    ToolBoxViewCtrl page;
    page.resize(900, 700);
    page.setup();
    QStringList reminders;
    QList<QDialog *> opened;
    QStringList openedClasses;
    ToolBoxViewCtrl::Hooks hooks;
    // Records the request and returns at once. The class name is taken while the dialog surely
    // exists; the stored pointers are later compared and counted but not followed.
    hooks.runModal = [&](QDialog &tool) {
        opened << &tool;
        openedClasses << QString::fromLatin1(tool.metaObject()->className());
        return 0;
    };
    hooks.remind = [&](QWidget *, const QString &, const QString &message) { reminders << message; };
    page.setHooks(hooks);

    // The page is not shown in this test, so isVisible() would be false for each tile; isHidden()
    // tells whether the page itself hid it.
    const auto shown = [&] {
        QList<int> types;
        for (int type = 0; type < 10; ++type) {
            if (!page.toolboxItem(type)->isHidden())
                types << type;
        }
        return types;
    };
    // Each heading stays above its own group of tiles and over none of them, whichever are shown.
    const auto headingsFit = [&] {
        // Each entry is a heading with the first and last tile type of its group.
        for (const auto &[text, first, last] : std::vector<std::tuple<QString, int, int>> {
                 {QStringLiteral("Media Tools"), 0, 2}, {QStringLiteral("Assistant Tools"), 3, 9}}) {
            const QLabel *heading = nullptr;
            for (const QLabel *label : page.findChildren<QLabel *>()) {
                if (label->text() == text)
                    heading = label;
            }
            // A heading that cannot be found by its text counts as a failure, not as one that
            // fits.
            if (!heading)
                return false;
            for (int type = 0; type < 10; ++type) {
                const QWidget *tile = page.toolboxItem(type);
                if (tile->isHidden())
                    continue;
                // Checked against the visible tiles of both groups, since a heading may run into
                // its neighbours as well as its own.
                if (heading->geometry().intersects(tile->geometry())) {
                    // The message names the tile, and the returned false lets the caller's own
                    // check point at the switch state that was tested.
                    ADD_FAILURE() << text.toStdString() << " lies over tile " << type;
                    return false;
                }
                // Only tiles of the heading's own group have to lie below it.
                if (type >= first && type <= last && heading->geometry().bottom() > tile->geometry().top()) {
                    ADD_FAILURE() << text.toStdString() << " is below tile " << type;
                    return false;
                }
            }
        }
        return true;
    };
    // Types 2, 7, 8 and 9 are hidden even with the switch off; turning it on hides 3 and 6 as
    // well.
    EXPECT_EQ(shown(), (QList<int> {0, 1, 3, 4, 5, 6}));
    EXPECT_TRUE(headingsFit());
    page.setRiskSwitchState(true);
    EXPECT_EQ(shown(), (QList<int> {0, 1, 4, 5}));
    EXPECT_TRUE(headingsFit());
    page.setRiskSwitchState(false);
    EXPECT_FALSE(page.isRecording());

    // The image converter's tile opens the converter.
    QTest::mouseClick(page.toolboxItem(0), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(reminders.isEmpty());
    // The same through the notification another page posts.
    NotificationCenter::defaultCenter().post(ToolBoxViewCtrl::ToolBoxSwitchViewNotification, &page,
                                             {{ToolBoxViewCtrl::kToolbarItemTypeKey, 0}});
    EXPECT_EQ(opened.size(), 2);

    // A request needs both a type and the page as sender. Empty info and a null sender do nothing,
    // even with a type that would open a window; types 2, 6 and 11 answer with a reminder, and 10
    // stays silent.
    const struct
    {
        QVariantMap info;
        const void *sender;
        const char *reminder; // nullptr: nothing happens
    } cases[] = {
        {{}, &page, nullptr},
        {{{ToolBoxViewCtrl::kToolbarItemTypeKey, 2}}, &page, "Soon to come, please wait..."},
        {{{ToolBoxViewCtrl::kToolbarItemTypeKey, 6}}, &page, "Soon to come, please wait..."},
        {{{ToolBoxViewCtrl::kToolbarItemTypeKey, 11}}, &page, "Soon to come, please wait..."},
        {{{ToolBoxViewCtrl::kToolbarItemTypeKey, 10}}, &page, nullptr},
        {{{ToolBoxViewCtrl::kToolbarItemTypeKey, 3}}, nullptr, nullptr},
        {{{ToolBoxViewCtrl::kToolbarItemTypeKey, 3}}, &page, nullptr}, // the metadata editor opens
    };
    for (const auto &c : cases) {
        reminders.clear();
        // Called directly rather than through the notification center, so that each row can choose
        // its sender.
        page.toolItemNofityHandle(c.info, c.sender);
        if (c.reminder)
            EXPECT_EQ(reminders, QStringList {QString::fromLatin1(c.reminder)});
        else
            EXPECT_TRUE(reminders.isEmpty());
    }
    // There were two windows before the table and there are three now, so only the last row opened
    // one. That also shows that type 10 and the null sender opened nothing.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(page.toolboxItem(0)->text(), QStringLiteral("Image Converter"));

    // The GIF maker, the compressor and the VR converter open their windows; the VR converter is
    // made once and kept.
    reminders.clear();
    for (int type : {1, 4, 5, 5})
        page.toolItemNofityHandle({{ToolBoxViewCtrl::kToolbarItemTypeKey, type}}, &page);
    EXPECT_TRUE(reminders.isEmpty());
    // One name per request in the order made: the tile click, the notification, the metadata row
    // of the table and the four requests just above.
    EXPECT_EQ(openedClasses,
              QStringLiteral("ImageConverterWndCtrl ImageConverterWndCtrl MetaDataInfoWndCtrl GifMakerWindowCtrl "
                             "VCompressToolWndCtrl VRConverter VRConverter")
                  .split(QLatin1Char(' ')));
    // Entries 5 and 6 are the two VR requests; equal pointers mean the same window was used.
    EXPECT_EQ(opened.at(5), opened.at(6));
}

TEST(ToolBoxViewCtrl, TheKeyboardReachesMarksAndPressesEveryTileInASmallPage)
{
    QWidget window;
    // A focus stop ahead of the page: the first Tab from here must reach the first tile, and focus
    // can be parked here to see a tile without its mark.
    auto *before = new QPushButton(QStringLiteral("before"), &window);
    auto *page = new ToolBoxViewCtrl(&window);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(before);
    column->addWidget(page, 1);
    QList<int> opened;
    ToolBoxViewCtrl::Hooks hooks;
    // The tiles really are pressed below, so the tools they open must return at once.
    hooks.runModal = [&](QDialog &) { return 0; };
    hooks.remind = [](QWidget *, const QString &, const QString &) {};
    page->setHooks(hooks);
    // Far smaller than the grid: the tiles scroll.
    window.resize(520, 200);
    window.show();
    window.activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the key clicks below would
    // have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page->setup();
    QList<ToolBoxItemView *> shown;
    for (int type = 0; type < ToolBoxViewCtrl::kTileCount; ++type) {
        if (!page->toolboxItem(type)->isHidden()) {
            shown << page->toolboxItem(type);
            // Counts presses on the tile itself, whatever the page then does with the request.
            QObject::connect(shown.last(), &QAbstractButton::clicked, [&opened, type] { opened << type; });
        }
    }
    // With no visible tile the loop below would pass without checking anything.
    ASSERT_FALSE(shown.isEmpty());
    QWidget *viewport = page->scrollArea()->viewport();
    before->setFocus(Qt::TabFocusReason);
    for (ToolBoxItemView *tile : shown) {
        // Sent to whatever has the focus, so the tiles must follow each other in the order of
        // their types.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), tile) << tile->text().toStdString();
        // Scrolled into view whole, however far down or right it lies.
        const QRect inViewport(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
        // The tile's rectangle is mapped to the viewport's coordinates; being contained, not
        // merely crossing, means that no edge is cut off.
        EXPECT_TRUE(viewport->rect().contains(inViewport)) << tile->text().toStdString();
        // Marked while it has the focus, and no more once the focus has gone.
        const QImage focused = tile->grab().toImage();
        before->setFocus(Qt::TabFocusReason);
        // The same tile drawn without the focus must differ from the picture taken with it,
        // whatever form the mark has.
        EXPECT_NE(tile->grab().toImage(), focused) << tile->text().toStdString();
        // The focus goes back to the tile for the key presses, and so that the next Tab continues
        // from here and not from the button above the page.
        tile->setFocus(Qt::TabFocusReason);
        // Return and Space press it alike.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            // Cleared for each key, so that each of the three has to produce exactly one click.
            opened.clear();
            QTest::keyClick(tile, key);
            EXPECT_EQ(opened.size(), 1) << tile->text().toStdString() << " key " << key;
        }
    }
}

TEST(ToolBoxItemView, EveryLineOfEachTilesTextsIsInsideTheTile)
{
    // With the skin loaded, so that the icons take their room beside the texts as in the application.
    ThemeManager::resetForTesting();
    // Theme first, then the configs, and only then the page, so that the tiles are made with the
    // skin in force.
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    ToolBoxViewCtrl page;
    page.resize(900, 700);
    page.setup();
    // Goes through each tile, hidden ones too, since another state of the page may show them.
    for (int type = 0; type < ToolBoxViewCtrl::kTileCount; ++type) {
        const ToolBoxItemView *tile = page.toolboxItem(type);
        const ToolBoxItemView::TextFrames frames = tile->textFrames();
        // A title that starts further left would mean that no icon takes up room, and the text
        // would be measured at a width it does not have in the application.
        EXPECT_GT(frames.title.left(), 40) << "no icon beside " << tile->text().toStdString();
        const struct
        {
            QRect frame;
            QFont font;
            QString text;
        } texts[] = {{frames.title, tile->titleFont(), tile->text()},
                     {frames.subTitle, tile->subTitleFont(), tile->subTitle()}};
        for (const auto &t : texts) {
            // What the wrapped text needs, measured apart from the tile's own layout.
            const QRect needed = QFontMetrics(t.font).boundingRect(
                QRect(t.frame.topLeft(), QSize(t.frame.width(), 1000)), Qt::AlignLeft | Qt::TextWordWrap, t.text);
            // The text is wrapped at the frame's width in a box 1000 high, so the measured height
            // is what it needs when nothing limits it. A lower frame would cut off the last line.
            EXPECT_GE(t.frame.height(), needed.height()) << t.text.toStdString();
            EXPECT_TRUE(tile->rect().contains(t.frame)) << t.text.toStdString();
        }
        EXPECT_LE(frames.title.bottom(), frames.subTitle.top()) << tile->text().toStdString();
    }
}

// --- Converter window ---------------------------------------------------------------------------------------

TEST(ImageConverterWndCtrl, AddChooseTypeConvertAndClear)
{
    const QString in = folderInHome(QStringLiteral("in"));
    const QString out = folderInHome(QStringLiteral("out"));
    // Set before the harness makes its window, which has to start with this folder as its output
    // path.
    UserDefaults::standard().setObject(QStringLiteral("imagePath"), out);
    const QStringList files {savedImage(quarters(64, 48), in + QStringLiteral("/a.png")),
                             savedImage(quarters(64, 48), in + QStringLiteral("/b.jpg")),
                             in + QStringLiteral("/notes.txt")};
    // Opening for writing creates an empty file, so the text file exists and is left out for its
    // name, not for being absent.
    QFile(files[2]).open(QIODevice::WriteOnly);

    ConverterHarness h;
    // An empty window shows the start view and offers nothing that needs a picture.
    EXPECT_TRUE(h.window.isStartViewShown());
    EXPECT_FALSE(h.window.convertAllEnabled());
    EXPECT_FALSE(h.window.deleteAllEnabled());
    EXPECT_FALSE(h.window.settingsEnabled());
    EXPECT_FALSE(h.window.selectAllVisible());
    EXPECT_EQ(h.window.outputPath(), out);

    h.addImages(files);
    ASSERT_EQ(h.window.imgItems().size(), 2); // the text file is not offered to the loader
    EXPECT_FALSE(h.window.isStartViewShown());
    EXPECT_TRUE(h.window.convertAllEnabled());
    EXPECT_TRUE(h.window.selectAllOn());

    // Choosing the type in force keeps the statuses; another type resets them.
    h.window.imgItems()[0]->setStatus(IM_ImageItemCtrl::Converted);
    // Selects the format that is already set, so the status put on the item by hand must survive.
    h.window.selectOutputFormat(h.window.outputFormat());
    EXPECT_EQ(h.window.imgItems()[0]->status(), IM_ImageItemCtrl::Converted);
    h.window.selectOutputFormat(QStringLiteral("public.png"));
    EXPECT_EQ(h.window.imgItems()[0]->status(), IM_ImageItemCtrl::Ready);
    // The choice is also written to the defaults, under this key.
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("kICOutputFormat")), QStringLiteral("public.png"));
    // The line goes from the source's extension to that of the chosen format, with the output
    // size. Cell 1 is the JPEG, so the change shows there.
    EXPECT_EQ(h.window.cellAt(1)->outputLine()->text(), QStringLiteral("jpg -> png(64 * 48)"));

    // Check marks: one off turns Select All off; all off disables Convert All.
    h.window.cellAt(0)->checkBox()->click();
    EXPECT_FALSE(h.window.imgItems()[0]->checked());
    EXPECT_FALSE(h.window.selectAllOn());
    EXPECT_TRUE(h.window.convertAllEnabled());
    h.window.cellAt(1)->checkBox()->click();
    EXPECT_FALSE(h.window.convertAllEnabled());
    // Puts both marks back on, since the conversion below is expected to take both pictures.
    h.window.clickBtnCheckAll(true);
    EXPECT_TRUE(h.window.selectAllOn());

    // "Clear converted task" with nothing converted asks nothing.
    h.window.clearConvertedTask();
    // The status set by hand was reset by the change of format, so nothing counts as converted at
    // this point.
    EXPECT_EQ(h.questions, 0);

    h.window.clickBtnConvertAll();
    // The run is still going when the call returns, so the progress view can be seen before the
    // event loop runs again.
    EXPECT_TRUE(h.window.isProgressShown());
    // Revealing the output folder marks the end of the run; progress, statuses and files are read
    // only after it.
    ASSERT_TRUE(waitFor([&] { return !h.revealed.isEmpty(); }));
    EXPECT_FALSE(h.window.isProgressShown());
    // One reveal for the whole run, with the folder and not the single files.
    EXPECT_EQ(h.revealed, QStringList {out});
    EXPECT_EQ(h.window.progressCount(), QStringLiteral("2/2"));
    for (const auto &item : h.window.imgItems())
        EXPECT_EQ(item->status(), IM_ImageItemCtrl::Converted) << item->error().toStdString();
    // The output keeps the base name and takes the extension of the chosen format, so b.jpg
    // becomes b.png.
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/a.png")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/b.png")));
    EXPECT_FALSE(h.window.cellAt(0)->statusBadge()->isHidden());

    h.window.clearConvertedTask();
    // Now both tasks are converted, so the same call does ask. The harness answers yes, which
    // empties the list and brings back the start view.
    EXPECT_EQ(h.questions, 1);
    EXPECT_TRUE(h.window.imgItems().isEmpty());
    EXPECT_TRUE(h.window.isStartViewShown());
}

// The delete questions read whole on screen: every character, the full-width question mark of the
// one-task question included, has a glyph in the fonts the window can draw with (a character none has
// shows as a box).
TEST(ImageConverterWndCtrl, TheDeleteQuestionsReadWhole)
{
    const QString in = folderInHome(QStringLiteral("in"));
    ConverterHarness h;
    h.addImages({savedImage(quarters(32, 24), in + QStringLiteral("/a.png"))});
    ASSERT_EQ(h.window.imgItems().size(), 1);
    // Answering no keeps the task, so that there is still one left for the second question to ask
    // about.
    h.answer = false;
    h.window.clickBtnDeleteAll();
    h.window.collectionViewDidSendCommand(0, 0); // the cell's delete button
    ASSERT_EQ(h.asked,
              (QStringList {QStringLiteral("Are you sure you want to delete all the tasks?"),
                            Localizer::string(QString::fromUtf8("Are you sure you want to delete this task\uFF1F"))}));
    // asked is only read here; as_const keeps the loop from detaching the shared list.
    for (const QString &question : std::as_const(h.asked)) {
        QTextLayout layout(question, QApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // A layout is split into runs by the font that supplied the glyphs, fallback fonts
        // included. Index 0 is a font's glyph for a missing character, so finding it means that no
        // font had the character.
        for (const QGlyphRun &run : layout.glyphRuns()) {
            for (quint32 glyph : run.glyphIndexes())
                EXPECT_NE(glyph, 0u) << "a character of \"" << question.toStdString() << "\" has no glyph";
        }
    }
}

TEST(ImageConverterWndCtrl, AddTakesAFolderAndStartsWhereTheLastImportWas)
{
    const QString in = folderInHome(QStringLiteral("in"));
    const QString photos = folderInHome(QStringLiteral("in/photos"));
    // These three are the expected result. The text file beside them and the picture one folder
    // deeper must both be left out.
    for (int i = 0; i < 3; ++i)
        savedImage(quarters(32, 24), photos + QStringLiteral("/p%1.png").arg(i));
    QFile(photos + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    folderInHome(QStringLiteral("in/photos/deeper"));
    savedImage(quarters(32, 24), photos + QStringLiteral("/deeper/not-taken.png"));
    const QString startKey = QStringLiteral("DefaultOpenVideoPathKey");
    UserDefaults::standard().setObject(startKey, in);

    // No harness here: the window keeps its own prompts, so a real file panel opens.
    ImageConverterWndCtrl window;
    window.show();
    window.loadFiles();
    QFileDialog *panel = nullptr;
    // The panel is looked up again on each try, as it need not exist or be visible when
    // loadFiles() returns.
    ASSERT_TRUE(waitFor([&] {
        panel = window.findChild<QFileDialog *>();
        return panel && panel->isVisible();
    }));
    EXPECT_EQ(QDir(panel->directory()).absolutePath(), QDir(in).absolutePath());
    // A folder chosen with "Load" is taken, not opened: its images (no deeper) load.
    panel->selectFile(photos);
    // accept is a protected slot of QFileDialog, so it is invoked by name.
    QMetaObject::invokeMethod(panel, "accept"); // the Load button
    ASSERT_TRUE(waitFor([&] { return window.imgItems().size() == 3 && !window.isLoading(); }));
    // The remembered folder is the one that holds the chosen folder, so the next import starts
    // beside photos and not inside it.
    EXPECT_EQ(UserDefaults::standard().stringForKey(startKey), in);
}

// Images are read off the main thread. A pipe named as an image (a source that would hold its reader
// until a writer came) is refused without being opened, and left where it is. What cannot be read, or
// is no image under an image's name, is named in one message when the load ends; the others load.
TEST(ImageConverterWndCtrl, AnImageThatIsAPipeIsRefusedAndFailuresAreNamed)
{
    const QString in = folderInHome(QStringLiteral("slow"));
    const QString good = savedImage(quarters(32, 24), in + QStringLiteral("/a.png"));
    ASSERT_FALSE(savedText(in + QStringLiteral("/notes.png")).isEmpty());
    // The deadline of 60 seconds is longer than the 30 the load is given below. A load stuck on
    // the pipe therefore fails the wait and is not quietly let go by the pipe.
    SlowSource pipe(in + QStringLiteral("/late.png"), std::chrono::seconds(60));
    ASSERT_TRUE(pipe.isValid());
    ConverterHarness h;
    h.chosen = {good, in + QStringLiteral("/notes.png"), pipe.path()};
    // Called directly instead of through addImages(), which would wait and hide whether the load
    // was still running on return.
    h.window.loadFiles();
    EXPECT_TRUE(h.window.isLoading()) << "the images were read on the main thread";
    ASSERT_TRUE(waitFor([&] { return !h.window.isLoading(); }, 30000)) << "the load waited for the pipe";
    // wasOpened() stays true after a read has ended, so it can still be asked once the load is
    // over.
    EXPECT_FALSE(pipe.wasOpened());
    EXPECT_TRUE(QFileInfo(pipe.path()).exists());
    ASSERT_EQ(h.window.imgItems().size(), 1);
    EXPECT_EQ(h.window.imgItems().first()->imageItem()->imagePath(), good);
    // Two failures, one message: they are collected and reported together at the end.
    ASSERT_EQ(h.warnings.size(), 1);
    const QString message = h.warnings.first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Loading completed. 2 files failed to load!")))
        << message.toStdString();
    // One line for each file, in the order chosen, each with its own reason: the text file was
    // looked into, the pipe was refused by its kind.
    EXPECT_TRUE(message.endsWith(QStringLiteral("\nnotes.png: it is no image of a kind that can be read\n"
                                                "late.png: it is no regular file")))
        << message.toStdString();
}

// Files chosen by name that never reach the reader (no image by their name, or gone since they were
// chosen) are named like those it cannot decode; a choice of nothing but those still says so.
TEST(ImageConverterWndCtrl, ChosenFilesThatAreNoImagesAreNamedNotDropped)
{
    const QString in = folderInHome(QStringLiteral("mixed"));
    const QString good = savedImage(quarters(32, 24), in + QStringLiteral("/a.png"));
    ASSERT_FALSE(savedText(in + QStringLiteral("/notes.txt")).isEmpty());
    // Only the path is made up; no such file is written.
    const QString gone = in + QStringLiteral("/gone.jpg");
    ConverterHarness h;
    h.addImages({good, in + QStringLiteral("/notes.txt"), gone});
    ASSERT_EQ(h.window.imgItems().size(), 1);
    ASSERT_EQ(h.warnings.size(), 1);
    // Compared whole, since the wording depends on the count: two failures use the plural here,
    // and the single one below uses "1 file" and "The failed file is".
    EXPECT_EQ(h.warnings.first(),
              QStringLiteral("Loading completed. 2 files failed to load! The failed files are:\n"
                             "notes.txt: it is no image of a kind that can be read\n"
                             "gone.jpg: the file is no longer there"));

    // Cleared so that the next check sees only the message of the second load.
    h.warnings.clear();
    h.addImages({in + QStringLiteral("/notes.txt")});
    ASSERT_EQ(h.warnings.size(), 1);
    EXPECT_EQ(h.warnings.first(),
              QStringLiteral("Loading completed. 1 file failed to load! The failed file is:\n"
                             "notes.txt: it is no image of a kind that can be read"));
    // The picture of the first load is still there and the failed choice added nothing.
    EXPECT_EQ(h.window.imgItems().size(), 1);
}

// Many failures: every one is named with its reason (the box scrolls), none is cut off; an image that
// is damaged inside says so.
TEST(ImageConverterWndCtrl, ALongFailureListNamesEveryFileWithItsReason)
{
    const QString in = folderInHome(QStringLiteral("many"));
    // Only a source of valid bytes; it is not among the chosen files, so the list must end up
    // empty.
    const QString good = savedImage(quarters(32, 24), in + QStringLiteral("/good.png"));
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QStringList chosen;
    // A PNG begins with 8 bytes of signature and 25 of its IHDR chunk, which carries the size. The
    // first 40 bytes hold both and 7 bytes of what follows, so the file looks like an image until
    // it is decoded.
    for (int i = 1; i <= 24; ++i) {
        const QString path = in + QStringLiteral("/%1.png").arg(i);
        QFile cut(path);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // The header and size are there, the picture is not.
        cut.write(bytes.left(40));
        // Closed so that the bytes are on disc before the window reads the file.
        cut.close();
        chosen << path;
    }
    ConverterHarness h;
    h.addImages(chosen);
    ASSERT_EQ(h.warnings.size(), 1);
    const QStringList lines = h.warnings.first().split(QLatin1Char('\n'));
    // One heading and 24 file lines; fewer would mean that the list was shortened.
    ASSERT_EQ(lines.size(), 25) << h.warnings.first().toStdString();
    EXPECT_EQ(lines.first(), QStringLiteral("Loading completed. 24 files failed to load! The failed files are:"));
    // Checks that each file is there with its reason, without asking for an order.
    for (int i = 1; i <= 24; ++i)
        EXPECT_TRUE(lines.contains(QStringLiteral("%1.png: the image is damaged").arg(i)))
            << i << h.warnings.first().toStdString();
    EXPECT_TRUE(h.window.imgItems().isEmpty());
}

TEST(ImageConverterWndCtrl, EditorOkKeepsTheCropAndCancelPutsItBack)
{
    const QString in = folderInHome(QStringLiteral("in"));
    ConverterHarness h;
    // Both pictures have the same size, so a crop made on one also fits the other and "Apply to
    // all" can be offered.
    h.addImages({savedImage(quarters(200, 100), in + QStringLiteral("/a.png")),
                 savedImage(quarters(200, 100), in + QStringLiteral("/b.png"))});
    ASSERT_EQ(h.window.imgItems().size(), 2);
    EXPECT_TRUE(h.window.supportCropApplyAll());
    // Kept as shared pointers, so the same two items can be compared before and after the editor
    // runs.
    const IM_ImageItemCtrlPtr first = h.window.imgItems()[0];
    const IM_ImageItemCtrlPtr second = h.window.imgItems()[1];

    // Cancel: a turn made in the editor does not survive.
    h.tool = [](QDialog &dialog) {
        auto *editor = qobject_cast<PhotoEditWindowCtl *>(&dialog);
        EXPECT_NE(editor, nullptr);
        EXPECT_EQ(editor->currentPage(), 1); // the effect button opens the Effect page
        // Changes the orientation while the editor is open. Returning 0 cancels, after which the
        // item must be upright (1) again.
        editor->clickRotateBtn(0);
        return 0;
    };
    // The numbers of the cell's buttons: 0 deletes, 1 opens the settings, 2 the editor on its Crop
    // page and 3 on its Effect page.
    h.window.cellAt(0)->commandButton(3)->click();
    EXPECT_EQ(first->imageOrientation(), 1);

    // OK: the typed crop stays, the output size follows it, and "Apply to all" copies it.
    h.tool = [](QDialog &dialog) {
        auto *editor = qobject_cast<PhotoEditWindowCtl *>(&dialog);
        EXPECT_EQ(editor->currentPage(), 0);
        editor->show();
        // The size fields are held to the size of the image, so the image must be there before
        // anything is typed.
        EXPECT_TRUE(waitFor([&] { return editor->isImageLoaded(); }));
        // The crop's height box sits beside its width box, at the window's size and wider.
        for (const int wider : {0, 400}) {
            // The first pass leaves the window at its own size, the second makes it 400 wider. A
            // layout that spreads its columns would pull the two boxes apart only in the second.
            editor->resize(editor->width() + wider, editor->height());
            QCoreApplication::processEvents();
            const QRect width = editor->cropWidthField()->geometry();
            const QRect height = editor->cropHeightField()->geometry();
            // Equal centres mean the same row; the gap between the boxes must stay under 40 pixels
            // at both widths.
            EXPECT_EQ(width.center().y(), height.center().y());
            EXPECT_LT(height.left() - width.right(), 40) << wider;
        }
        editor->cropWidthField()->setText(QStringLiteral("80"));
        editor->cropHeightField()->setText(QStringLiteral("40"));
        // setText() does not count as finished editing, so the end of editing is reported by hand.
        // Both boxes are filled by then, and this one call has to take over width and height.
        editor->controlTextDidEndEditing(editor->cropWidthField());
        editor->cropApplyToAllBox()->click();
        EXPECT_TRUE(editor->isCropApplyToAll());
        editor->clickBtnOk();
        // clickBtnOk() sets the dialog's result, which goes back to the window as if the modal
        // loop had returned it.
        return editor->result();
    };
    h.window.cellAt(0)->commandButton(2)->click();
    EXPECT_EQ(first->cropRect().size(), QSizeF(80, 40));
    EXPECT_EQ(first->outputSize(), QSize(80, 40));
    // The second picture was not opened in the editor, so its crop can only have come from "Apply
    // to all".
    EXPECT_EQ(second->cropRect(), first->cropRect());
    EXPECT_EQ(second->outputSize(), QSize(80, 40));
    // The thumbnails are remade off the main thread and arrive a moment later.
    EXPECT_TRUE(waitFor([&] { return first->thumbnail().size() == QSize(128, 64); }));
}

// --- Editor ---------------------------------------------------------------------------------------------------

TEST(PhotoEditWindowCtl, PagesTypedSizesAndTheCropViewFollowTheRules)
{
    const IM_ImageItemCtrlPtr item
        = loadedCtrl(savedImage(quarters(200, 100), folderInHome(QStringLiteral("in")) + QStringLiteral("/a.png")));
    // An index outside the two pages is moved to the nearest one: 5 becomes 1 and -3 becomes 0.
    for (const auto &[asked, page] : std::vector<std::pair<int, int>> {{5, 1}, {1, 1}, {0, 0}, {-3, 0}}) {
        PhotoEditWindowCtl editor;
        editor.setBeginIndex(asked);
        EXPECT_EQ(editor.currentPage(), page) << asked;
    }

    PhotoEditWindowCtl editor;
    editor.setImageItemCtrl(item);
    editor.resize(900, 560);
    editor.show();
    // The original size and the limits for typed values come from the image, so nothing is checked
    // before it has loaded.
    ASSERT_TRUE(waitFor([&] { return editor.isImageLoaded(); }));
    EXPECT_EQ(editor.originalSizeField()->text(), QStringLiteral("200*100"));
    EXPECT_TRUE(editor.cropView()->isVisible());
    // The crop view belongs to page 0 only. isVisible() can be used here because the editor has
    // been shown.
    editor.selectBox(1);
    EXPECT_FALSE(editor.cropView()->isVisible());
    editor.selectBox(0);
    EXPECT_TRUE(editor.cropView()->isVisible());

    // Larger than the image: the image's width, written back, at x 0.
    item->setCropRect(QRectF(50, 10, 60, 60));
    // The crop was set on the item behind the editor's back; flush() brings the fields and the
    // crop view up to date with it.
    editor.flush();
    editor.cropWidthField()->setText(QStringLiteral("500"));
    editor.controlTextDidEndEditing(editor.cropWidthField());
    EXPECT_EQ(editor.cropWidthField()->text(), QStringLiteral("200"));
    // The crop began at 50, and 50 + 200 would end at 250 in an image 200 wide, so a full-width
    // crop has to move back to 0.
    EXPECT_EQ(item->cropRect().x(), 0);
    EXPECT_EQ(item->cropRect().width(), 200);
    // "0" is raised to the minimum.
    editor.cropHeightField()->setText(QStringLiteral("0"));
    editor.controlTextDidEndEditing(editor.cropHeightField());
    EXPECT_EQ(editor.cropHeightField()->text(), QStringLiteral("16"));
    // The size fields refuse what is no number.
    QString text = QStringLiteral("12.25");
    int pos = 0;
    // "12.25" fails on its point. Invalid, unlike Intermediate, means that the field does not let
    // the text be typed at all.
    EXPECT_EQ(editor.cropWidthField()->validator()->validate(text, pos), QValidator::Invalid);

    // A drag on the crop view moves the rectangle and tells the image when it ends.
    item->setCropRect(QRectF(0, 0, 100, 50));
    // Needed again, so that the rectangle read from the crop view below is the new one of 100 x
    // 50.
    editor.flush();
    CropView *view = editor.cropView();
    // The model's crop rectangle turned into widget pixels, where the mouse events take place.
    const QRect box = view->toWidget(view->geometryModel().cropRect()).toRect();
    // Pressed in the middle, away from the edges, so that the drag moves the rectangle and does
    // not resize it.
    QTest::mousePress(view, Qt::LeftButton, {}, box.center());
    QTest::mouseMove(view, box.center() + QPoint(400, -400));
    QTest::mouseRelease(view, Qt::LeftButton, {}, box.center() + QPoint(400, -400));
    // The drag goes far beyond the picture, so the crop stops at the edge: x at 200 - 100 = 100
    // and y at 100 - 50 = 50. Dragging up raises y, as the crop is counted from the bottom. The
    // tolerance allows for the rounding to widget pixels.
    EXPECT_NEAR(item->cropRect().x(), 100, 1.5);
    EXPECT_NEAR(item->cropRect().y(), 50, 1.5);

    // Turning shows in the output preview.
    editor.clickRotateBtn(1);
    // Orientation 6 is a quarter turn, which swaps the sides.
    EXPECT_EQ(item->imageOrientation(), 6);
    const QImage shown = editor.effectView()->shownImage();
    // The picture and its crop are both twice as wide as they are high, so only a turned preview
    // can be taller than wide.
    EXPECT_GT(shown.height(), shown.width());
}

// --- Sheets ------------------------------------------------------------------------------------------------------

TEST(QualitySettingWndCtrl, TypedValuesAreBoundAndCancelRestoresTheSharedChoice)
{
    // The choice is static and shared by all sheets, so the test sets a known start and does not
    // rely on what ran before.
    QualitySettingWndCtrl::setKeepAspectRatio(false);
    QualitySettingWndCtrl sheet;
    sheet.setMetadata({{IM_ImageItemCtrl::kQualityKey, 1},
                       {IM_ImageItemCtrl::kPixelWidthKey, 4000},
                       {IM_ImageItemCtrl::kPixelHeightKey, 3000}});
    // The source size is given apart from the metadata, which holds the output size. It is what
    // the original-size choice returns to.
    sheet.setSrcPixelWidth(4000);
    sheet.setSrcPixelHeight(3000);
    // Remembers the state that restore() goes back to, so it has to come before the first change.
    sheet.save();
    // Quality is a fraction from 0 to 1 in the metadata and a percentage in the field.
    EXPECT_EQ(sheet.qualityField()->text(), QStringLiteral("100"));

    sheet.widthField()->setText(QStringLiteral("3"));
    sheet.widthTextDidEndEditing();
    // A width of 3 is raised to the smallest allowed, 9.
    EXPECT_EQ(sheet.metadata().value(IM_ImageItemCtrl::kPixelWidthKey).toInt(), 9);
    // From here the ratio of the source is kept, so one typed side sets the other: 800 * 3000 /
    // 4000 = 600.
    sheet.clickAspectRadio(true);
    sheet.widthField()->setText(QStringLiteral("800"));
    sheet.widthTextDidEndEditing();
    EXPECT_EQ(sheet.metadata().value(IM_ImageItemCtrl::kPixelHeightKey).toInt(), 600);
    EXPECT_EQ(sheet.heightField()->text(), QStringLiteral("600"));
    sheet.qualityField()->setText(QStringLiteral("150"));
    sheet.qualityTextDidEndEditing();
    // 150 percent is cut to 100 and stored as 1.0.
    EXPECT_EQ(sheet.metadata().value(IM_ImageItemCtrl::kQualityKey).toDouble(), 1.0);
    // The slider counts in percent: 35 is stored as 0.35 and also written to the field.
    sheet.qualitySlider()->setValue(35);
    EXPECT_DOUBLE_EQ(sheet.metadata().value(IM_ImageItemCtrl::kQualityKey).toDouble(), 0.35);
    EXPECT_EQ(sheet.qualityField()->text(), QStringLiteral("35"));
    sheet.clickOriginalSize(true);
    // Back to the width of the source, dropping the 800 typed above.
    EXPECT_EQ(sheet.metadata().value(IM_ImageItemCtrl::kPixelWidthKey).toInt(), 4000);

    // Checked before restore(), to show that the click really changed the shared choice and that
    // there is something to put back.
    EXPECT_TRUE(QualitySettingWndCtrl::keepAspectRatio());
    sheet.restore();
    EXPECT_FALSE(QualitySettingWndCtrl::keepAspectRatio());
}

TEST(ImageConverterWndCtrl, SettingsForOneImageAndForAll)
{
    const QString in = folderInHome(QStringLiteral("in"));
    ConverterHarness h;
    // Pictures of different shape, so that settings given to the wrong one would show in the
    // sizes.
    h.addImages({savedImage(quarters(200, 100), in + QStringLiteral("/a.png")),
                 savedImage(quarters(100, 100), in + QStringLiteral("/b.png"))});
    ASSERT_EQ(h.window.imgItems().size(), 2);
    h.tool = [](QDialog &dialog) {
        auto *sheet = qobject_cast<QualitySettingWndCtrl *>(&dialog);
        EXPECT_NE(sheet, nullptr);
        // Turned off first, so that the width typed next is used as the output width.
        sheet->clickOriginalSize(false);
        sheet->widthField()->setText(QStringLiteral("50"));
        sheet->widthTextDidEndEditing();
        sheet->qualitySlider()->setValue(80);
        // Any result but Cancel's 0 is needed here for the window to take over the settings.
        return 1;
    };
    h.window.cellAt(1)->commandButton(1)->click(); // this image only
    // The width becomes 50 and the height stays 100, which expects the shared keep-ratio choice to
    // be off. The sheet test above leaves it off through restore(); a test that left it on would
    // change this size.
    EXPECT_EQ(h.window.imgItems()[1]->outputSize(), QSize(50, 100));
    EXPECT_EQ(h.window.imgItems()[0]->outputSize(), QSize(200, 100));
    // Opened from the window's own button, the same sheet applies to both pictures.
    h.window.clickBtnSettings(nullptr); // all images
    for (const auto &item : h.window.imgItems()) {
        EXPECT_DOUBLE_EQ(item->convertOpts().value(IM_ImageItemCtrl::kQualityKey).toDouble(), 0.8);
        EXPECT_EQ(item->outputSize().width(), 50);
    }
    // Cancel changes nothing.
    h.tool = [](QDialog &dialog) {
        // Moves the slider to 10 percent and then cancels, so the 0.8 from before must still be
        // there.
        qobject_cast<QualitySettingWndCtrl *>(&dialog)->qualitySlider()->setValue(10);
        return 0;
    };
    h.window.clickBtnSettings(nullptr);
    EXPECT_DOUBLE_EQ(h.window.imgItems()[0]->convertOpts().value(IM_ImageItemCtrl::kQualityKey).toDouble(), 0.8);
}

// The pointer entering a picture shows its delete button, and the tools stay where they were: a click
// aimed at Settings before the button showed still opens the settings.
TEST(ImageConverterWndCtrl, HoveringAPictureLeavesItsToolsInPlace)
{
    const QString in = folderInHome(QStringLiteral("in"));
    ConverterHarness h;
    h.addImages({savedImage(quarters(200, 100), in + QStringLiteral("/a.png"))});
    ASSERT_EQ(h.window.imgItems().size(), 1);
    h.window.show();
    // Geometry and visibility mean something only once the window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.window));
    ICCollectionViewItem *cell = h.window.cellAt(0);
    ASSERT_NE(cell, nullptr);
    // Lets pending layout work finish, so that the places recorded next are the final ones.
    QApplication::processEvents();
    // Indexed by command number; entry 0 stays unused because the delete button is the one that
    // appears.
    QRect tools[4];
    for (int command = 1; command < 4; ++command)
        tools[command] = cell->commandButton(command)->geometry();
    EXPECT_FALSE(cell->commandButton(0)->isVisible());

    const QPointF inside(cell->width() / 2.0, 10);
    // Built by hand from the cell's local, window and global positions, so the test does not
    // depend on where the real pointer is.
    QEnterEvent enter(inside, cell->mapTo(cell->window(), inside), cell->mapToGlobal(inside));
    QApplication::sendEvent(cell, &enter);
    QApplication::processEvents();
    ASSERT_TRUE(cell->commandButton(0)->isVisible());
    for (int command = 1; command < 4; ++command)
        EXPECT_EQ(cell->commandButton(command)->geometry(), tools[command]) << command;
    // The three tool places are joined into one rectangle, so the delete button may not sit
    // between them either.
    EXPECT_FALSE(cell->commandButton(0)->geometry().intersects(tools[1] | tools[2] | tools[3]));

    int settings = 0;
    h.tool = [&](QDialog &) {
        ++settings;
        return 0;
    };
    // Asks which widget now lies where Settings was before the pointer came in, which is where the
    // user's click would go.
    QWidget *aimed = cell->childAt(tools[1].center());
    ASSERT_EQ(aimed, cell->commandButton(1));
    QTest::mouseClick(aimed, Qt::LeftButton);
    EXPECT_EQ(settings, 1);
    // No question was asked, so the click did not reach the delete button.
    EXPECT_EQ(h.questions, 0);
}

// Assistive tools find each picture by its name and, under it, its buttons by role and name, and press
// them; the delete button too, which shows only while the pointer is over the picture.
TEST(ImageConverterWndCtrl, APicturesButtonsAreFoundAndPressedOverAccessibility)
{
    const QString in = folderInHome(QStringLiteral("in"));
    ConverterHarness h;
    h.addImages({savedImage(quarters(200, 100), in + QStringLiteral("/a.png")),
                 savedImage(quarters(100, 100), in + QStringLiteral("/b.png"))});
    ASSERT_EQ(h.window.imgItems().size(), 2);
    h.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.window));
    int settings = 0;
    h.tool = [&](QDialog &) {
        ++settings;
        return 0;
    };
    // Delete is pressed at the end; answering no shows that the question came while both pictures
    // stay.
    h.answer = false;

    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(h.window.cellAt(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::ListItem);
    EXPECT_EQ(cell->text(QAccessible::Name), h.window.imgItems()[1]->imageItem()->displayName());
    // Indexed by accessible name, the way an assistive tool would pick a button.
    QHash<QString, QAccessibleInterface *> buttons;
    // Takes buttons and check boxes only. The delete button must be among them although the
    // pointer is not over the cell.
    for (int i = 0; i < cell->childCount(); ++i) {
        QAccessibleInterface *child = cell->child(i);
        if (child && (child->role() == QAccessible::Button || child->role() == QAccessible::CheckBox))
            buttons.insert(child->text(QAccessible::Name), child);
    }
    for (const char *name : {"Delete", "Settings", "Crop", "Effect", "Convert this image"})
        ASSERT_TRUE(buttons.contains(QString::fromLatin1(name))) << name;
    // A failed ASSERT leaves only this lambda; the waits after each press then fail in the test
    // itself.
    const auto press = [](QAccessibleInterface *face) {
        ASSERT_NE(face->actionInterface(), nullptr);
        ASSERT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };

    press(cell);
    // Waited for, as an accessible action may take effect after doAction() has returned.
    ASSERT_TRUE(waitFor([&] { return h.window.cellAt(1)->isSelected(); }));
    EXPECT_TRUE(cell->state().selected);
    press(buttons.value(QStringLiteral("Settings")));
    ASSERT_TRUE(waitFor([&] { return settings == 1; }));
    press(buttons.value(QStringLiteral("Convert this image")));
    // "Convert this image" is the cell's check mark, which starts on, so pressing it turns it off.
    ASSERT_TRUE(waitFor([&] { return !h.window.imgItems()[1]->checked(); }));
    press(buttons.value(QStringLiteral("Delete")));
    ASSERT_TRUE(waitFor([&] { return h.questions == 1; }));
    EXPECT_EQ(h.window.imgItems().size(), 2);
}

TEST(ImageConverterWndCtrl, TheSettingsSheetOpensOverTheWindowAndInsideTheScreen)
{
    const QString in = folderInHome(QStringLiteral("in"));
    ConverterHarness h;
    h.addImages({savedImage(quarters(200, 100), in + QStringLiteral("/a.png"))});
    ASSERT_EQ(h.window.imgItems().size(), 1);
    // The part of the screen left free by panels and docks; the sheet must stay inside it.
    const QRect screen = h.window.screen()->availableGeometry();
    QRect placed;
    h.tool = [&](QDialog &dialog) {
        // Read when the window would start the modal loop, so the sheet must have been placed by
        // then. The frame is included in the measure.
        placed = dialog.frameGeometry();
        return 0;
    };

    // A window inside the screen: the sheet is centred over it.
    h.window.show();
    // 20 pixels from each edge leave room to centre the sheet without a correction.
    h.window.setGeometry(screen.x() + 20, screen.y() + 20, screen.width() - 40, screen.height() - 40);
    h.window.clickBtnSettings(nullptr);
    ASSERT_TRUE(placed.isValid());
    // Two pixels of tolerance for halving odd widths.
    EXPECT_LE(std::abs(placed.center().x() - h.window.frameGeometry().center().x()), 2);
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();

    // A window reaching past the screen's right (and bottom) edge: the sheet moves left (and up) to
    // stay on the screen, still over the window.
    h.window.move(screen.right() - 200, screen.bottom() - 150);
    // Only about 200 x 150 pixels of the window are on the screen now, so a centred sheet would
    // hang over the edge.
    h.window.clickBtnSettings(nullptr);
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                         << placed.height();
    EXPECT_TRUE(placed.intersects(h.window.frameGeometry()));
    // Flush with the edge: moved left as far as needed and no further.
    EXPECT_EQ(placed.right(), screen.right());

    // The pure rule: shifted left only as far as needed, never past the screen's left edge.
    EXPECT_EQ(ImageConverterWndCtrl::sheetOrigin(QSize(300, 200), QRect(900, 100, 400, 400), QRect(0, 0, 1000, 800)),
              QPoint(700, 200));
    // 1200 is wider than the screen's 1000: ending at the right edge would put the left side at
    // -200, so it is held at 0. In the call above, centring gives 1100 - 150 = 950 and an end at
    // 1250, so the sheet moves left to 700; the height is centred at 300 - 100 = 200.
    EXPECT_EQ(ImageConverterWndCtrl::sheetOrigin(QSize(1200, 200), QRect(900, 100, 400, 400), QRect(0, 0, 1000, 800)),
              QPoint(0, 200));
}

TEST(ImagePreviewWndCtrl, ShowsTheImageAsItWillBeWritten)
{
    const QString in = folderInHome(QStringLiteral("in"));
    const IM_ImageItemCtrlPtr item = loadedCtrl(savedImage(quarters(200, 100), in + QStringLiteral("/a.png")));
    // The left half of the picture, which holds its top-left and bottom-left quarters.
    item->setCropRect(QRectF(0, 0, 100, 100));
    QVariantMap opts = item->convertOpts();
    // With the original size kept, the width and height set next would not decide the output.
    opts[IM_ImageItemCtrl::kKeepOriginalSizeKey] = false;
    opts[IM_ImageItemCtrl::kPixelWidthKey] = 50;
    opts[IM_ImageItemCtrl::kPixelHeightKey] = 50;
    item->setConvertOpts(opts);
    ImagePreviewWndCtrl preview;
    preview.setImageItemCtrl(item);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("a.png"));
    // The preview is made in the background, so the image is empty at first.
    ASSERT_TRUE(waitFor([&] { return !preview.shownImage().isNull(); }));
    // The crop of 100 x 100 scaled to the output size, not the size of the source.
    EXPECT_EQ(preview.shownImage().size(), QSize(50, 50));
    // The centre of a 50 x 50 output is at row 50 of the 100-row crop, where the lower quarter
    // begins. near() allows for the blending that scaling does at the border.
    EXPECT_TRUE(near(preview.shownImage().pixelColor(25, 25), Qt::blue)); // the bottom-left quarter

    ImageAttributeWndCtrl attributes;
    attributes.setImageItem(item->imageItem());
    EXPECT_EQ(attributes.valueText(0), QStringLiteral("a.png"));
    EXPECT_EQ(attributes.valueText(1), QStringLiteral("public.png"));
    // The sheet is given the image item, so it shows the size of the source, untouched by the crop
    // and output size set above.
    EXPECT_EQ(attributes.valueText(3), QStringLiteral("200*100"));
}
