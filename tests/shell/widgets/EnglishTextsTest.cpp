// The English a user reads: every text of the Convert, Download, Transfer and Toolbox pages (labels,
// buttons, names screen readers announce, tool tips, the items of their menus) and of the main menu
// is free of the misspellings and foreign desktop words the code's texts still carry as keys; the
// English string table mends each of those keys.

#include "MainWindowCtrl.h"

#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "DownloadViewCtrl.h"
#include "DownloadingViewCtr.h"
#include "LocalizedPlural.h"
#include "Localizer.h"
#include "ResourcePaths.h"
#include "ToolBoxViewCtrl.h"
#include "TransferViewCtrl.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <functional>

using namespace ConvertTestSupport;
using namespace Qt::StringLiterals;

namespace {

// Words as the code's keys spell them, which a user must never read.
const QStringList kMisspellings {u"Browers"_s, u"darg"_s, u"Transfering"_s, u"Auido"_s, u"1 items"_s,
                                 u"KB/S"_s,    u"MB/S"_s, u"GB/S"_s,        u"Finder"_s};

// Plain words match as case-sensitive substrings, so "KB/S" is found in "12 KB/S" but not in the
// mended "12 KB/s".
bool containsMisspelling(const QString &text, const QString &word)
{
    // "1 items" is wrong, "21 items" is not.
    static const QRegularExpression oneItems(u"(^|[^0-9])1 items"_s);
    // The start-of-text branch is needed because the other one must consume a character: "1 items"
    // matches by the first, "label: 1 items" by the space before the 1, and in "21 items" the 2
    // blocks both.
    return word == u"1 items"_s ? text.contains(oneItems) : text.contains(word);
}

// The place is put in front of the text so that a failure tells where it was read. The prefix is
// searched along with the text, so it must not contain a listed word itself.
void addText(QStringList &texts, const QString &text, const QString &where)
{
    // Markup is stripped first, since a tag inside a word would hide a misspelling from the
    // substring search.
    const QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    if (!plain.trimmed().isEmpty())
        texts << where + u": "_s + plain;
}

void addAccessibleTexts(QStringList &texts, QAccessibleInterface *node, int depth)
{
    // An invisible node ends its whole branch, and a null one, from a missing child or a root
    // without an interface, is simply passed over. The depth limit bounds the recursion: the root
    // is 0, so 41 levels are read at most.
    if (!node || depth > 40 || node->state().invisible)
        return;
    addText(texts, node->text(QAccessible::Name), u"name"_s);
    addText(texts, node->text(QAccessible::Description), u"description"_s);
    addText(texts, node->text(QAccessible::Value), u"value"_s);
    for (int i = 0; i < node->childCount(); ++i)
        addAccessibleTexts(texts, node->child(i), depth + 1);
}

void addMenuTexts(QStringList &texts, const QMenu &menu)
{
    addText(texts, menu.title(), u"menu"_s);
    for (const QAction *action : menu.actions()) {
        // A hidden item is skipped together with its submenu, as the user can open neither.
        if (!action->isVisible())
            continue;
        addText(texts, action->text(), u"menu item"_s);
        if (action->menu())
            addMenuTexts(texts, *action->menu());
    }
}

// What the user can read in a shown window: its visible widgets' texts, what screen readers find, and
// the items of the menus its widgets open.
QStringList visibleTexts(QWidget &root)
{
    QStringList texts;
    addText(texts, root.windowTitle(), u"title"_s);
    QList<QWidget *> widgets = root.findChildren<QWidget *>();
    // findChildren returns descendants only, so the root is added by hand to have its own tool tip
    // and name read.
    widgets.prepend(&root);
    for (QWidget *widget : std::as_const(widgets)) {
        // Menus must be handled before the visibility check: a closed menu is a hidden widget and
        // would be dropped there.
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            addMenuTexts(texts, *menu); // shown when opened
            continue;
        }
        // A widget inside a hidden parent is not visible either, so a page that is not on show
        // adds nothing here. That is why the pages are shown one after the other before reading.
        if (!widget->isVisible())
            continue;
        addText(texts, widget->toolTip(), u"tool tip"_s);
        addText(texts, widget->accessibleName(), u"name"_s);
        if (auto *label = qobject_cast<QLabel *>(widget))
            addText(texts, label->text(), u"label"_s);
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            addText(texts, button->text(), u"button"_s);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            addText(texts, edit->text(), u"field"_s);
            addText(texts, edit->placeholderText(), u"placeholder"_s);
        }
        // Every choice is read, not just the current one, because the others appear once the list
        // is opened.
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                addText(texts, combo->itemText(i), u"choice"_s);
        }
    }
    addAccessibleTexts(texts, QAccessible::queryAccessibleInterface(&root), 0);
    return texts;
}

QStringList misspelled(const QStringList &texts)
{
    QStringList found;
    for (const QString &text : texts) {
        for (const QString &word : kMisspellings) {
            if (containsMisspelling(text, word))
                found << text;
        }
    }
    // A text with two listed words is appended once for each, so "label: Auido in Finder" would
    // otherwise be reported twice.
    found.removeDuplicates();
    return found;
}

class EnglishTexts : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        Localizer::setLanguage(u"en_US"_s);
        loader = new FakeMediaLoader;
        // Ownership passes to ZQMediaLoader here; the raw pointer stays behind only so that a test
        // can set the loader's items.
        ZQMediaLoader::setDefaultMediaLoader(std::unique_ptr<ZQMediaLoader>(loader));
    }
    void TearDown() override
    {
        // The controller goes first, so that its window and pages are gone before the language and
        // the fixture beneath them are reset. Resetting is harmless in a test that never made one.
        ctrl.reset();
        Localizer::setLanguage({});
        ConvertFixture::TearDown();
    }

    FakeMediaLoader *loader = nullptr;
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

// Checks both directions: each listed word occurs in some key of the table, and no key of the
// table is shown with a listed word.
TEST_F(EnglishTexts, TheTableMendsEveryMisspelledKey)
{
    QFile file(resourcePath(u"strings/en.json"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(table.isEmpty());
    for (const QString &word : kMisspellings) {
        if (word == u"1 items"_s)
            continue; // a plural: checked through Localizer::plural below
        bool keyed = false;
        for (auto it = table.begin(); it != table.end(); ++it)
            keyed = keyed || it.key().contains(word);
        EXPECT_TRUE(keyed) << "no entry mends " << word.toStdString();
    }
    // Each entry's English reads right, whatever the count.
    for (auto it = table.begin(); it != table.end(); ++it) {
        // A count of 1 exposes a plural left as "1 items", while 21 makes sure that a correct "21
        // items" is not taken for it. The text is searched without a prefix here, so it may begin
        // with the number.
        for (const qint64 count : {0, 1, 2, 21}) {
            const QString shown = localizedPlural(it.key(), count);
            EXPECT_TRUE(misspelled({shown}).isEmpty()) << it.key().toStdString() << " shows " << shown.toStdString();
        }
    }
    // The loop above only proves that bad words are absent; these lines pin the exact wording.
    EXPECT_EQ(localizedPlural(u"%d items"_s, 1), u"1 item"_s);
    EXPECT_EQ(Localizer::string(u"Show in Finder"_s), u"Show in Folder"_s);
    EXPECT_EQ(Localizer::string(u"%1 KB/S"_s).arg(12), u"12 KB/s"_s);
}

TEST_F(EnglishTexts, TheMainPagesShowNoMisspelledWord)
{
    ctrl = std::make_unique<MainWindowCtrl>(false);
    QMainWindow &window = *ctrl->window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A file in the conversion list, so that its row's texts show too.
    QTemporaryDir folder;
    const QString clip = folder.filePath(u"clip.mp4"_s);
    {
        // An empty file is enough, since the fake loader is given the item for this path before
        // the file is opened in the window. The inner block closes the file first.
        QFile file(clip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    loader->setItems(clip, {FakeMediaLoader::makeItem(clip, 2.0)});
    ctrl->openFiles({clip});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ctrl->convertCtrl()->convertingList().getMediaNodeArray().isEmpty(); }, 10000));

    const struct
    {
        const char *page;
        std::function<void()> show;
        // A function rather than a pointer, so that the controller is fetched after the switch to
        // its page.
        std::function<QObject *()> shown;
    } pages[] = {
        {"Convert", [&] { ctrl->gotoConvertView(); }, [&]() -> QObject * { return ctrl->convertCtrl(); }},
        {"Download", [&] { ctrl->gotoDownloadView(); }, [&]() -> QObject * { return ctrl->downloadCtrl(); }},
        {"Transfer", [&] { ctrl->gotoTransferView(); }, [&]() -> QObject * { return ctrl->transferCtrl(); }},
        {"Toolbox", [&] { ctrl->gotoToolboxView(true); }, [&]() -> QObject * { return ctrl->toolboxCtrl(); }},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.page);
        page.show();
        QApplication::processEvents();
        // Without this stop, a switch that failed would have the previous page read again under
        // the new name and pass.
        ASSERT_EQ(ctrl->currentScene(), page.shown());
        const QStringList texts = visibleTexts(window);
        // An empty list has no misspellings, so the count guards against passing without having
        // read anything.
        EXPECT_GT(texts.size(), 10);
        EXPECT_TRUE(misspelled(texts).isEmpty()) << misspelled(texts).join(u"\n"_s).toStdString();
    }
    // The menus of the main menu bar.
    if (QMenuBar *bar = window.menuBar()) {
        // The menus are reached through the bar's actions, which covers them even if they are not
        // child widgets of the window.
        QStringList texts;
        for (const QAction *top : bar->actions()) {
            if (top->menu())
                addMenuTexts(texts, *top->menu());
        }
        EXPECT_TRUE(misspelled(texts).isEmpty()) << misspelled(texts).join(u"\n"_s).toStdString();
    }
}
