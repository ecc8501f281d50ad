/*
 * Builds the subtitle menu of a media item and applies the user's choice to that item. rebuildMenu
 * turns the entries that SubtitleChoice derives from the item into menu items whose actions lead
 * to one of three click handlers: embedded track, external file or file panel. A choice that takes
 * effect moves the tick, updates m_selected and tells the delegate; a refused one puts the tick
 * back. The file panel answers later through panelFinished, so the pointers that must survive the
 * wait are weak. A separate pair of methods builds an encoding menu, which works on its own ticks
 * and not on the item.
 */
#include "LoadSubtitleManager.h"

#include "CMMenu.h"
#include "EncodeOpenPanel.h"
#include "EncodingPopUpButton.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGPullDownButton.h"
#include "SubtitleChoice.h"
#include "SubtitleDefaultEncoding.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Hands out the slot itself, not the manager, so that shareManager can fill it on demand and
// installSharedForTesting can replace or empty it.
std::unique_ptr<LoadSubtitleManager> &sharedSlot()
{
    static std::unique_ptr<LoadSubtitleManager> manager;
    return manager;
}

QString subtitleNameFilter()
{
    QStringList patterns;
    // Both cases are listed so that the filter also matches where names are compared by case: an
    // extension srt gives "*.srt *.SRT".
    for (const QString &ext : IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions())
        patterns << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return Localizer::string(QStringLiteral("Subtitles")) + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
        + QLatin1Char(')');
}

} // namespace

LoadSubtitleManager::LoadSubtitleManager(QObject *parent)
    : QObject(parent)
{
    SubtitleDefaultEncoding::defaultEncodingList();
}

// The panel is a child of a window, or of nothing, but not of the manager, so it would stay open
// after the manager has gone. The menu and the button are let go first.
LoadSubtitleManager::~LoadSubtitleManager()
{
    clearSubTitleMenu();
    if (m_panel)
        m_panel->deleteLater();
}

LoadSubtitleManager &LoadSubtitleManager::shareManager()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<LoadSubtitleManager>();
    return *slot;
}

// The manager held before is destroyed here, so a reference taken earlier from shareManager must
// not be used afterwards.
void LoadSubtitleManager::installSharedForTesting(std::unique_ptr<LoadSubtitleManager> manager)
{
    sharedSlot() = std::move(manager);
}

// The three members are set before rebuildMenu because it reads the item and checks the button.
// For an item without video m_menu ends up null, and an attached button is then given no menu.
void LoadSubtitleManager::setSubTitleMenuWithMediaItemEx(IM_MediaItemPtr item, MGPullDownButton *button,
                                                         bool attachMenu)
{
    m_item = std::move(item);
    m_button = button;
    m_attachMenu = attachMenu;
    rebuildMenu();
    if (m_button && m_attachMenu) {
        m_button->setCmmenu(m_menu);
        m_button->setSelectedItem(m_selected);
    }
}

CMMenu *LoadSubtitleManager::subTitleMenuEx()
{
    // The menu returned by an earlier call is scheduled for deletion here, so callers must not
    // hold on to it across calls.
    rebuildMenu();
    if (m_menu) {
        QStringList titles;
        for (CMMenuItem *entry : m_menu->itemArray())
            titles << (entry->isSeparatorItem() ? QStringLiteral("-") : entry->title());
        IM_Logger::info(QStringLiteral("itemArray:%1").arg(titles.join(QStringLiteral(", "))));
    }
    return m_menu;
}

QStringList LoadSubtitleManager::externalSubtitle()
{
    return m_item ? SubtitleChoice::externalSubtitles(*m_item) : QStringList();
}

// Replaces the menu with one made from the item's present state. Afterwards m_selected is the
// checked entry, or null. Without an item, or with one that has no video, both m_menu and
// m_selected stay null. The new menu is not put on the button here; showSelectedOnButton or the
// binding method does that.
void LoadSubtitleManager::rebuildMenu()
{
    if (m_menu) {
        // The button must let go of the old menu before it is deleted. A button that shows some
        // other menu is left as it is.
        if (m_button && m_button->cmmenu() == m_menu)
            m_button->setCmmenu(nullptr);
        // Later: the rebuild may come from an action of the old menu's own entry.
        m_menu->deleteLater();
    }
    m_menu = nullptr;
    m_selected = nullptr;
    if (!m_item || !m_item->hasVideo())
        return;
    auto *menu = new CMMenu(Localizer::string(QStringLiteral("Subtitle")), this);
    m_menu = menu;
    // The actions hold a weak pointer, so one that runs when the manager has gone does nothing.
    QPointer<LoadSubtitleManager> self(this);
    for (const SubtitleChoice::Entry &entry : SubtitleChoice::menuEntries(*m_item)) {
        if (entry.kind == SubtitleChoice::Entry::Separator) {
            menu->addSeparator();
            continue;
        }
        CMMenuItem *added = menu->addItemWithTitle(entry.title);
        switch (entry.kind) {
        case SubtitleChoice::Entry::External:
            // External entries are known by the path they carry, the embedded ones by their tag.
            // The click handlers read back exactly these two values.
            added->setRepresentedObject(entry.path);
            added->setAction([self](CMMenuItem *chosen) {
                if (self)
                    self->clickChangeExternalSubtitleEx(chosen);
            });
            break;
        case SubtitleChoice::Entry::AddFile:
            // An entry that opens the panel stands for no track, hence -1. It shares that tag with
            // the entry setNoSubTitleEx looks for.
            added->setTag(-1);
            added->setAction([self](CMMenuItem *chosen) {
                if (self)
                    self->clickLoadSubtitleEx(chosen);
            });
            break;
        default:
            added->setTag(entry.tag);
            added->setAction([self](CMMenuItem *chosen) {
                if (self)
                    self->clickInsetChangeSubtitleEx(chosen);
            });
            break;
        }
        // If several entries were checked, the last one would become m_selected.
        if (entry.checked) {
            added->setState(CMMenuItem::OnState);
            m_selected = added;
        }
    }
}

// Ends the binding to item and button; safe to repeat, since a second call finds null pointers.
// The button loses its menu only if this manager gave it one and it still shows it. The menu goes
// by deleteLater, as this may be called from one of its own actions.
void LoadSubtitleManager::clearSubTitleMenu()
{
    m_delegate = nullptr;
    m_item.reset();
    m_selected = nullptr;
    if (m_button && m_attachMenu && m_menu && m_button->cmmenu() == m_menu)
        m_button->setCmmenu(nullptr);
    if (m_menu)
        m_menu->deleteLater();
    m_menu = nullptr;
    m_button = nullptr;
}

// Leaves exactly one entry ticked, or none when the entry is null or belongs to another menu.
void LoadSubtitleManager::tickOnly(CMMenuItem *entry)
{
    if (!m_menu)
        return;
    for (CMMenuItem *each : m_menu->itemArray())
        each->setState(each == entry ? CMMenuItem::OnState : CMMenuItem::OffState);
}

void LoadSubtitleManager::showSelectedOnButton()
{
    if (m_button && m_attachMenu) {
        // After a rebuild the button has no menu, so the new one is handed over before an entry of
        // it is selected.
        if (m_button->cmmenu() != m_menu)
            m_button->setCmmenu(m_menu);
        m_button->setSelectedItem(m_selected);
        m_button->update();
    }
}

void LoadSubtitleManager::notifyDelegate()
{
    if (m_delegate)
        m_delegate->loadSubTitleDidChange();
}

void LoadSubtitleManager::setNoSubTitleEx()
{
    if (!m_item)
        return;
    if (m_menu) {
        CMMenuItem *none = nullptr;
        for (CMMenuItem *each : m_menu->itemArray()) {
            // Looks for tag -1 without a represented object. The entry for adding a file fits this
            // too, so the first match in menu order counts: the entry for no subtitle has to stand
            // before it.
            if (!each->isSeparatorItem() && each->tag() == -1 && !each->representedObject().isValid()) {
                none = each;
                break;
            }
        }
        tickOnly(none);
        m_selected = none;
    }
    // The item takes the choice even when there is no menu to tick.
    SubtitleChoice::chooseNoSubtitle(*m_item);
    showSelectedOnButton();
    notifyDelegate();
}

void LoadSubtitleManager::clickInsetChangeSubtitleEx(CMMenuItem *entry)
{
    if (!entry || !m_item)
        return;
    // Ticks are set before the comparison, so a click on the entry already in force leaves it
    // ticked, without touching the item or telling the delegate.
    tickOnly(entry);
    if (entry == m_selected)
        return;
    m_selected = entry;
    SubtitleChoice::chooseEmbedded(*m_item, entry->tag());
    notifyDelegate();
}

void LoadSubtitleManager::clickChangeExternalSubtitleEx(CMMenuItem *entry)
{
    if (!entry || !m_item || entry == m_selected)
        return;
    const QString path = entry->representedObject().toString();
    if (!QFileInfo(path).isFile())
        return;
    // A file chosen from the menu is read with the default encoding; the panel is where the user
    // picks one for a single file.
    const QString encoding = SubtitleDefaultEncoding::readerEncodingName(SubtitleDefaultEncoding::current());
    if (!SubtitleChoice::chooseExternal(*m_item, path, encoding)) {
        // The item could not take the file: the menu keeps showing the choice in force, also after
        // the button has taken the chosen entry as its selection.
        tickOnly(m_selected);
        // Queued to run once the present click has been handled. A direct call would come before
        // the button takes the chosen entry, which would then replace the selection restored here.
        QMetaObject::invokeMethod(this, &LoadSubtitleManager::showSelectedOnButton, Qt::QueuedConnection);
        return;
    }
    tickOnly(entry);
    m_selected = entry;
    notifyDelegate();
}

void LoadSubtitleManager::clickLoadSubtitleEx(CMMenuItem *entry)
{
    // One panel at a time: a second request brings the open one to the front.
    if (m_panel) {
        m_panel->raise();
        return;
    }
    QWidget *parentWindow = m_button ? m_button->window() : QApplication::activeWindow();
    auto *panel = new EncodeOpenPanel(parentWindow);
    panel->setNameFilter(subtitleNameFilter());
    panel->setDirectory(SubtitleChoice::openPanelFolder());
    panel->setWindowModality(parentWindow ? Qt::WindowModal : Qt::ApplicationModal);
    // The panel must live on after closing, because panelFinished still reads its files and
    // encoding. The finished handler deletes it.
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->fillEncodings();
    EncodingPopUpButton *encoding = panel->popBtnEncodeList();
    m_panel = panel;
    m_panelEncoding = encoding;

    // The menu may be rebuilt while the panel is open. The weak pointer then turns null once the
    // entry is deleted.
    QPointer<CMMenuItem> sender(entry);
    connect(panel, &QDialog::finished, this, [this, panel, sender](int result) {
        panelFinished(result, sender);
        // Deferred, because this handler runs inside a signal of the panel itself.
        panel->deleteLater();
    });
    panel->open();
}

QFileDialog *LoadSubtitleManager::openPanel() const
{
    return m_panel;
}

EncodingPopUpButton *LoadSubtitleManager::openPanelEncodingButton() const
{
    return m_panelEncoding;
}

// Applies the panel's answer. The selection is read first and the two panel pointers are cleared
// next, so openPanel already answers null when the delegate is told. A cancelled panel changes
// nothing on the item and puts tick and button back to the choice in force.
void LoadSubtitleManager::panelFinished(int result, CMMenuItem *sender)
{
    const QStringList files = m_panel ? m_panel->selectedFiles() : QStringList();
    const int encodingTag = m_panelEncoding ? m_panelEncoding->selectedTag() : SubtitleDefaultEncoding::kAutomatic;
    m_panel = nullptr;
    m_panelEncoding = nullptr;
    if (result != QDialog::Accepted) {
        tickOnly(m_selected);
        showSelectedOnButton();
        return;
    }
    if (files.isEmpty())
        return;
    const QString file = files.first();
    if (m_item) {
        const QString encoding = SubtitleDefaultEncoding::readerEncodingName(encodingTag);
        switch (SubtitleChoice::takeFile(*m_item, file, encoding)) {
        case SubtitleChoice::FileOutcome::AlreadyInUse:
        case SubtitleChoice::FileOutcome::Refused:
            tickOnly(m_selected);
            // tickOnly reaches the entries of the current menu. A sender from a menu that was
            // replaced meanwhile has to be unticked separately.
            if (sender && sender != m_selected)
                sender->setState(CMMenuItem::OffState);
            showSelectedOnButton();
            break;
        case SubtitleChoice::FileOutcome::Selected:
        case SubtitleChoice::FileOutcome::Added:
            // The menu is made anew since the file may need an entry of its own; rebuildMenu also
            // finds the new selected entry.
            rebuildMenu();
            showSelectedOnButton();
            notifyDelegate();
            break;
        }
    }
    // The folder is remembered even if the item refused the file or no item is bound, but not
    // after a cancelled panel.
    SubtitleChoice::rememberFolderOf(file);
}

// The caller owns the menu. Its actions capture nothing and call a static method, so the menu does
// not depend on this manager staying alive.
std::unique_ptr<CMMenu> LoadSubtitleManager::subTitleEncodeMenuWithArrayEx(const QList<int> &numbers)
{
    auto menu = std::make_unique<CMMenu>();
    for (const auto &entry : SubtitleDefaultEncoding::menuEntries(numbers, SubtitleDefaultEncoding::current())) {
        CMMenuItem *added = menu->addItemWithTitle(
            entry.title, [](CMMenuItem *chosen) { LoadSubtitleManager::clickChangeSubtitleEcodeEx(chosen); });
        added->setTag(entry.tag);
        if (!entry.displayName.isEmpty())
            added->setRepresentedObject(entry.displayName);
        added->setEnabled(entry.enabled);
        added->setState(entry.checked ? CMMenuItem::OnState : CMMenuItem::OffState);
    }
    return menu;
}

void LoadSubtitleManager::setSubTitleEncodingsMenuForUserDefaultWithButtonEx(MGPullDownButton *button)
{
    m_item.reset();
    m_encodeButton = button;
    if (!button)
        return;
    std::unique_ptr<CMMenu> menu = subTitleEncodeMenuWithArrayEx(SubtitleDefaultEncoding::defaultEncodingList());
    // Ownership passes from the unique_ptr to the button as Qt parent, so the menu goes when the
    // button does.
    CMMenu *raw = menu.release();
    raw->setParent(button);
    button->setCmmenu(raw);
    for (CMMenuItem *entry : raw->itemArray()) {
        if (entry->state() == CMMenuItem::OnState) {
            button->setSelectedItem(entry);
            break;
        }
    }
}

// Finds the sibling entries through the entry's own menu, so it works for whichever encoding menu
// was clicked. It changes ticks and nothing else.
void LoadSubtitleManager::clickChangeSubtitleEcodeEx(CMMenuItem *entry)
{
    if (!entry || !entry->menu())
        return;
    for (CMMenuItem *each : entry->menu()->itemArray())
        each->setState(each == entry ? CMMenuItem::OnState : CMMenuItem::OffState);
}
