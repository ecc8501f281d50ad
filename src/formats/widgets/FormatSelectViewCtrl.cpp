/*
 * Draws the picker's model as a tab strip, a search field, two lists and a bottom bar, and feeds
 * input back into that model. The tab, category, search and delete handlers change m_model and
 * then call refresh, which copies the model's state into the widgets; choosing a format only moves
 * the marked row. While refresh runs, m_syncing makes the tab, category and search handlers return
 * at once, so the widgets' own change signals do not write back into the model. Choosing, editing
 * and removing a custom format go out through m_delegate, which may be null.
 */
#include "FormatSelectViewCtrl.h"

#include "AGNSSplitView.h"
#include "BackgroundView.h"
#include "CTGradient.h"
#include "ColorRef.h"
#include "CommonFunUI.h"
#include "CustomizeScroller.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "FSTabViewItem.h"
#include "FormatDetailTCV.h"
#include "FormatItemFormatSelector.h"
#include "FormatSelectListView.h"
#include "FormatSelector.h"
#include "HoverTableView.h"
#include "KPXBox.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGSearchField.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "ZQWarningBox.h"
#include "ZQWarningBoxParameter.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Of the picker's 420 pixels the strip takes 40, the shadow 6 and the bottom bar 48, which leaves
// 326 for the lists, about six and a half format rows. The Recently layout hides shadow and bar,
// so its list gets 380.
constexpr int kTabStripHeight = 40;
constexpr int kCategoryRowHeight = 32;
constexpr int kFormatRowHeight = 50;
constexpr int kShadowHeight = 6;

// Makes a table look like a plain list: no headers or grid, one whole row selected at a time, and
// a row height the user cannot drag. Stretching the last section lets a single column fill the
// width.
void setupTable(HoverTableView *table, int rowHeight)
{
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->setShowGrid(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFrameShape(QFrame::NoFrame);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setCornerButtonEnabled(false);
    auto *scroller = new CustomizeScroller(Qt::Vertical, table);
    scroller->setDrawSlot(true);
    scroller->setDrawSystemKnob(true);
    scroller->setSlotColor(ColorRef::theme(QStringLiteral("slotColor")));
    // The table takes ownership of the scroll bar and deletes the one it had.
    table->setVerticalScrollBar(scroller);
}

// One refusal the codec check can lead to, found by its code. header and line are localized
// separately and then joined; link is the clickable text, and urlKey looks up the address it
// opens.
struct CodecWarning
{
    int code;
    const char *header;
    const char *line;
    const char *link;
    const char *urlKey;
};

} // namespace

// The order matters: buildTabs and setupTheme use widgets that buildLayout creates. The lists stay
// empty until the first refresh, which setFormatItemID brings about.
FormatSelectViewCtrl::FormatSelectViewCtrl(EncFormatMgr *catalogue, QWidget *parent)
    : QWidget(parent)
    , m_model(catalogue)
{
    setObjectName(QStringLiteral("FormatSelectViewCtrl"));
    setFixedSize(kWidth, kHeight);
    buildLayout();
    buildTabs();
    setupTheme();
}

// The tab view is a child widget, so it is destroyed by the QWidget base after this class's own
// part is gone. Clearing its delegate first keeps it from calling back into a half-destroyed
// object.
FormatSelectViewCtrl::~FormatSelectViewCtrl()
{
    if (m_tabview)
        m_tabview->setDelegate(nullptr);
}

void FormatSelectViewCtrl::buildLayout()
{
    m_tabview = new FSTabView(this);
    m_tabview->setDelegate(this);
    m_tabview->setAccessibleName(Localizer::string(QStringLiteral("Format Selector")));
    m_filter = new MGSearchField(this);
    m_filter->setPlaceholderText(Localizer::string(QStringLiteral("Search")));
    m_filter->setAccessibleName(Localizer::string(QStringLiteral("Search")));
    m_filter->setFixedWidth(150);
    connect(m_filter, &QLineEdit::textChanged, this, &FormatSelectViewCtrl::updateFilter);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 10, 0);
    top->setSpacing(8);
    top->addWidget(m_tabview, 1);
    top->addWidget(m_filter, 0, Qt::AlignVCenter);

    m_splitView = new AGNSSplitView(Qt::Horizontal, this);
    m_splitView->setChildrenCollapsible(true);
    m_tblvCategoryList = new HoverTableView(m_splitView);
    m_tblvCategoryList->setObjectName(QStringLiteral("category list view"));
    m_tblvCategoryList->setAccessibleName(Localizer::string(QStringLiteral("Category")));
    m_tblvCategoryList->setFixedWidth(kCategoryListWidth);
    // One model serves for the widget's whole life and is only emptied and refilled. setModel
    // gives the table a new selection model, so it has to come before the selectionChanged
    // connection below, and replacing the model later would lose that connection.
    m_categoryRows = new QStandardItemModel(this);
    m_tblvCategoryList->setModel(m_categoryRows);
    setupTable(m_tblvCategoryList, kCategoryRowHeight);
    m_tblvFormatList = new FormatSelectListView(m_splitView);
    m_tblvFormatList->setObjectName(QStringLiteral("category detail"));
    m_tblvFormatList->setAccessibleName(Localizer::string(QStringLiteral("Format")));
    auto *formatScroller = new CustomizeScroller(Qt::Vertical, m_tblvFormatList);
    formatScroller->setDrawSlot(true);
    formatScroller->setDrawSystemKnob(true);
    formatScroller->setSlotColor(ColorRef::theme(QStringLiteral("slotColor")));
    m_tblvFormatList->setVerticalScrollBar(formatScroller);
    connect(m_tblvFormatList, &FormatSelectListView::rowSelectedByKeyboard, this,
            &FormatSelectViewCtrl::formatSelectedByKeyboard);
    m_splitView->addWidget(m_tblvCategoryList);
    m_splitView->addWidget(m_tblvFormatList);
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setDividerThickness(1);
    m_splitView->setSizes({kCategoryListWidth, kWidth - kCategoryListWidth});
    // Selection, not the current row: assistive technology selects cells without moving the current one.
    connect(m_tblvCategoryList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FormatSelectViewCtrl::categorySelectionChanged);

    m_noteView = new QWidget(this);
    m_imgNote = new QLabel(m_noteView);
    m_imgNote->setAlignment(Qt::AlignCenter);
    m_lblNote = new QLabel(Localizer::string(QStringLiteral("No matching format found")), m_noteView);
    m_lblNote->setAlignment(Qt::AlignCenter);
    auto *note = new QVBoxLayout(m_noteView);
    note->addStretch(1);
    note->addWidget(m_imgNote);
    note->addWidget(m_lblNote);
    note->addStretch(1);
    m_noteView->hide();

    m_theShadow = new KPXBox(this);
    m_theShadow->setFixedHeight(kShadowHeight);
    m_bottomBar = new BackgroundView(this);
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    m_btnAddCustom = new MGHoverButton(m_bottomBar);
    m_btnAddCustom->setAccessibleName(Localizer::string(QStringLiteral("Create Custom")));
    connect(m_btnAddCustom, &QAbstractButton::clicked, this, &FormatSelectViewCtrl::addCustom);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addWidget(m_btnAddCustom);
    bar->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *topBox = new QWidget(this);
    topBox->setFixedHeight(kTabStripHeight);
    topBox->setLayout(top);
    layout->addWidget(topBox);
    // The lists and the note have the same stretch and take turns in the same space: refresh shows
    // exactly one of them.
    layout->addWidget(m_splitView, 1);
    layout->addWidget(m_noteView, 1);
    layout->addWidget(m_theShadow);
    layout->addWidget(m_bottomBar);
}

void FormatSelectViewCtrl::buildTabs()
{
    const QList<FormatSelectModel::Tab> &tabs = m_model.tabs();
    // The identifier given to each tab item is what ties it to the model: refresh selects a tab by
    // it, and tabviewDidSelectItem finds the category with it.
    for (const FormatSelectModel::Tab &tab : tabs)
        m_tabview->addTabViewItem(FSTabViewItem::tabViewItemWithLabel(tab.label, tab.identifier));
    auto *indicator = new FSTabIndicator(int(tabs.size()), 0);
    indicator->setColor(ThemeColor::colorWithSelector(QStringLiteral("lineIndicatorBG2")));
    indicator->setIndicatorColor(ThemeColor::colorWithSelector(QStringLiteral("lineIndicatorColor2")));
    m_tabview->setIndicatorHeight(2.0);
    m_tabview->setTabIndicator(indicator);
}

void FormatSelectViewCtrl::setupTheme()
{
    const QColor background = ThemeColor::colorWithSelector(QStringLiteral("windowBackgroundColor"));
    const QColor text = ThemeColor::colorWithSelector(QStringLiteral("color_B1B1B1"));
    // A child widget does not paint its palette's Window colour by itself; without this the
    // background set below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    setPalette(palette);

    m_tabview->setBackgroundColor(ThemeColor::colorWithSelector(QStringLiteral("titleBarColor")));
    m_tabview->setTitleColor(text);
    m_tabview->setTitleAlternateColor(ThemeColor::colorWithSelector(QStringLiteral("controlTextHighlightColor")));

    m_btnAddCustom->setDrawMode(2);
    m_btnAddCustom->setIconImageName(QStringLiteral("MainSlice"));
    m_btnAddCustom->setIconSliceName(QStringLiteral("Slice-picture-72_"));
    m_btnAddCustom->setHoverIconSliceName(QStringLiteral("Slice-picture-74_"));
    m_btnAddCustom->setDownIconSliceName(QStringLiteral("Slice-picture-76_"));
    m_btnAddCustom->setImageName(QStringLiteral("window"));
    m_btnAddCustom->setHoverSliceName(QStringLiteral("window-190_"));
    m_btnAddCustom->setDownSliceName(QStringLiteral("window-192_"));
    m_btnAddCustom->setTextColor(ColorRef::theme(QStringLiteral("color_B1B1B1")));
    const QString title = QStringLiteral("  %1").arg(Localizer::string(QStringLiteral("Create Custom")));
    m_btnAddCustom->setTitle(title);
    // The width follows the localized title, so a longer translation widens the button: a title
    // measuring 90 pixels gives 90 + 40 + 16 = 146. The font has to be final before this point.
    m_btnAddCustom->setFixedSize(QFontMetrics(m_btnAddCustom->font()).horizontalAdvance(title) + 40 + 16, 30);

    m_theShadow->setDrawOption(KPXBox::Gradient);
    m_theShadow->setGradient(CTGradient::gradientWithBeginningColor(
        background, ThemeColor::colorWithSelector(QStringLiteral("gradientColorLow"))));
    m_bottomBar->setBackgroundColor(background);
    m_splitView->setDividerColor(background);
    m_tblvCategoryList->setPalette(palette);
    m_tblvFormatList->setPalette(palette);

    m_lblNote->setPalette(palette);
    m_imgNote->setPixmap(
        QPixmap::fromImage(UIManager::sliceNamedInIllustration(QStringLiteral("illustration-NotMatched"))));
}

FormatDetailTCV *FormatSelectViewCtrl::formatRow(int row) const
{
    return m_tblvFormatList->row(row);
}

// isVisibleTo asks whether the list would show if this widget were shown, so the answer holds
// before the picker is on screen. It is 0 in the Recently layout and also while the note replaces
// the split view.
int FormatSelectViewCtrl::categoryPaneWidth() const
{
    return m_tblvCategoryList->isVisibleTo(const_cast<FormatSelectViewCtrl *>(this)) ? m_tblvCategoryList->width() : 0;
}

void FormatSelectViewCtrl::setFormatItemID(int formatID)
{
    // Shown afresh (a new custom format, or one changed in place): rows are made again.
    m_reloadRows = true;
    m_model.setFormatItemID(formatID);
    refresh();
}

void FormatSelectViewCtrl::refresh()
{
    // Everything up to the reset at the end may emit change signals. The flag is a plain bool, not
    // a counter, so refresh must not be called from within itself.
    m_syncing = true;
    const int tab = m_model.selectedTab();
    if (tab != FormatSelectModel::kNoTab
        && (!m_tabview->selectedItem() || m_tabview->selectedItem()->identifier() != tab))
        m_tabview->selectItemWithTag(tab);
    // Set only on a difference: setText moves the cursor to the end, which would disturb someone
    // typing in the middle of the text.
    if (m_filter->text() != m_model.filterText())
        m_filter->setText(m_model.filterText());
    // Only categories are searched; in the Recently list the field would swallow what is typed.
    m_filter->setEnabled(m_model.isCategoryTabSelected());
    reloadCategoryList();
    reloadFormatList();
    const bool note = m_model.showsNote();
    m_noteView->setVisible(note);
    m_splitView->setVisible(!note);
    m_btnAddCustom->setVisible(!note);
    // Comes after both lists are filled and the split view's visibility is settled, and has the
    // last word on the shadow and the bottom bar.
    toggleRecently(m_model.isRecentlyMode());
    m_syncing = false;
}

// Rebuilds the rows only if the sub-category IDs or their order changed. Rows holding 3, 5, 8 are
// kept for 3, 5, 8 but made again for 3, 8, 5. The selection is set in either case, since it can
// change while the rows stay.
void FormatSelectViewCtrl::reloadCategoryList()
{
    const QList<FormatCategoryPtr> &subs = m_model.subCategoryList();
    bool same = m_categoryRows->rowCount() == subs.size();
    for (int i = 0; same && i < subs.size(); ++i)
        same = m_categoryRows->item(i)->data(Qt::UserRole).toInt() == subs.at(i)->cID();
    if (!same) {
        m_categoryRows->setRowCount(0);
        for (const FormatCategoryPtr &sub : subs) {
            auto *item = new QStandardItem(Localizer::string(sub->title()));
            item->setToolTip(item->text());
            // The ID kept here is what the comparison above reads at the next refresh; the row's
            // text is not compared.
            item->setData(sub->cID(), Qt::UserRole);
            const QImage icon = UIManager::sliceNamed(sub->pixID(), QStringLiteral("FormatIcons"));
            if (!icon.isNull())
                item->setIcon(QIcon(QPixmap::fromImage(icon)));
            m_categoryRows->appendRow(item);
        }
    }
    const int row = m_model.selectedSubCategoryRow();
    QItemSelectionModel *selection = m_tblvCategoryList->selectionModel();
    if (row < 0) {
        // clear() drops the current index as well as the selection, so no row stays marked when
        // the model has no sub-category selected.
        selection->clear();
    } else {
        const QModelIndex index = m_categoryRows->index(row, 0);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_tblvCategoryList->scrollTo(index);
    }
}

// Keeps the existing rows if they show the same format IDs in the same order and mode. The mode
// counts because a row's delete button acts differently in the Recently list. A format edited in
// place keeps its ID, so equal IDs cannot reveal the edit; m_reloadRows forces new rows for that
// case.
void FormatSelectViewCtrl::reloadFormatList()
{
    const QList<FormatItemPtr> &formats = m_model.formatItemList();
    const bool recently = m_model.isRecentlyMode();
    bool same = !m_reloadRows && m_listedRecently == recently && m_listedFormats.size() == formats.size();
    for (int i = 0; same && i < formats.size(); ++i)
        same = m_listedFormats.at(i) == formats.at(i)->iD();
    if (!same) {
        m_reloadRows = false;
        m_listedRecently = recently;
        m_listedFormats.clear();
        std::vector<FormatDetailTCV *> rows;
        for (const FormatItemPtr &format : formats) {
            m_listedFormats << format->iD();
            const auto content = FormatItemFormatSelector::cellContent(*format);
            FormatItemFormatSelector::CellContent shown;
            // A format without prepared cell content still gets a row, with just its title and
            // icon, so row indexes keep matching the model's list.
            if (content) {
                shown = *content;
            } else {
                shown.title = format->title();
                shown.icon = format->pixID();
            }
            auto *cell = new FormatDetailTCV(shown, recently);
            cell->setFixedHeight(kFormatRowHeight);
            // In the Recently list each row can be removed, built-in or custom; elsewhere only
            // custom formats offer deletion.
            cell->setShouldHideDeleteBtn(recently ? false : !format->isCustomFormat());
            // Rows remember the format ID and look up their index when clicked, because an index
            // captured now could be stale by then. With IDs 4, 9, 12 listed, removing 4 moves 9
            // from row 1 to row 0. An ID no longer listed gives -1, which the handlers ignore.
            // This relies on IDs being unique within the list.
            const int id = format->iD();
            const auto rowOf = [this, id] { return int(m_listedFormats.indexOf(id)); };
            connect(cell, &QAbstractButton::clicked, this, [this, rowOf] { formatRowClicked(rowOf()); });
            connect(cell, &FormatDetailTCV::modifyClicked, this, [this, rowOf] { modify(rowOf()); });
            // The row's own button removes the row: act once its click has returned.
            connect(cell, &FormatDetailTCV::deleteClicked, this, [this, rowOf, recently] {
                QTimer::singleShot(0, this, [this, rowOf, recently] {
                    if (recently)
                        deleteRecently(rowOf());
                    else
                        deleteCustom(rowOf());
                });
            });
            rows.push_back(cell);
        }
        m_tblvFormatList->setRows(std::move(rows));
    }
    selectFormatRowInTable(m_model.selectedFormatRow());
}

void FormatSelectViewCtrl::selectFormatRowInTable(int row)
{
    m_tblvFormatList->setSelectedRow(row);
}

// Called at every refresh, so m_collapsed makes the category pane change only on a real switch.
// Its width is saved once, before hiding, and put back on the way out: a saved 148 restores the
// sizes 148 and 392. A width of 0 falls back to kCategoryListWidth.
void FormatSelectViewCtrl::toggleRecently(bool recently)
{
    if (recently) {
        if (!m_collapsed) {
            m_lastExpandedWith = m_tblvCategoryList->width() > 0 ? m_tblvCategoryList->width() : kCategoryListWidth;
            m_collapsed = true;
            m_tblvCategoryList->hide();
        }
        m_bottomBar->setFixedHeight(0);
        m_bottomBar->hide();
        m_theShadow->hide();
    } else {
        if (m_collapsed) {
            m_collapsed = false;
            m_tblvCategoryList->setFixedWidth(m_lastExpandedWith);
            m_tblvCategoryList->show();
            m_splitView->setSizes({m_lastExpandedWith, kWidth - m_lastExpandedWith});
        }
        m_bottomBar->setFixedHeight(kBottomBarHeight);
        m_bottomBar->show();
        // The shadow stays hidden while the note is shown, though the bottom bar itself is back.
        m_theShadow->setVisible(!m_model.showsNote());
    }
}

// Finds the category behind the tab by identifier; with no match, or a tab that has no category,
// the model receives a null one.
void FormatSelectViewCtrl::tabviewDidSelectItem(FSTabView *tabView, FSTabViewItem *item)
{
    Q_UNUSED(tabView);
    if (m_syncing || !item)
        return;
    FormatCategoryPtr category;
    for (const FormatSelectModel::Tab &tab : m_model.tabs()) {
        if (tab.identifier == item->identifier())
            category = tab.category;
    }
    m_model.setSelectedCategory(category);
    refresh();
    // Moves the focus to the list the user works in next, so the arrow keys act there without
    // another click.
    if (m_model.isCategoryTabSelected())
        m_tblvCategoryList->setFocus();
    else
        m_tblvFormatList->setFocus();
}

// An empty selection is ignored rather than passed on, so the model keeps its sub-category. The
// range check covers a row the model's list does not have.
void FormatSelectViewCtrl::categorySelectionChanged()
{
    if (m_syncing)
        return;
    const QModelIndexList selected = m_tblvCategoryList->selectionModel()->selectedRows();
    const int row = selected.isEmpty() ? -1 : selected.first().row();
    const QList<FormatCategoryPtr> &subs = m_model.subCategoryList();
    if (row < 0 || row >= subs.size())
        return;
    m_model.setSelectedSubCategory(subs.at(row));
    refresh();
}

// Neither the codec check nor the delegate is involved here, so moving through the rows brings up
// no warning and does not close the picker.
void FormatSelectViewCtrl::formatSelectedByKeyboard(int row)
{
    const QList<FormatItemPtr> &formats = m_model.formatItemList();
    if (row < 0 || row >= formats.size())
        return;
    m_model.setSelectedFormatItem(formats.at(row));
    selectFormatRowInTable(m_model.selectedFormatRow());
}

void FormatSelectViewCtrl::formatRowClicked(int row)
{
    const QList<FormatItemPtr> &formats = m_model.formatItemList();
    if (row < 0 || row >= formats.size())
        return;
    // Held by value, so the checks and calls below do not depend on the list staying as it is.
    const FormatItemPtr format = formats.at(row);
    if (!willSelectedFormatItem(format)) {
        // Refused: the row that was selected before stays selected.
        selectFormatRowInTable(m_model.selectedFormatRow());
        return;
    }
    m_model.setSelectedFormatItem(format);
    selectFormatRowInTable(m_model.selectedFormatRow());
    // The delegate comes last because FormatSelector closes the picker in answer to this call.
    if (m_delegate)
        m_delegate->selectedSubCategoryID(format->iD());
}

// Returns whether the format may be chosen. Only a QuickTime format whose isShowQuickTimeOptions()
// is false reaches the codec check. The answer is then looked up in the table: 0x1002 shows the
// Avid DNxHD warning and refuses, while 0, or a code not listed, lets the format through.
bool FormatSelectViewCtrl::willSelectedFormatItem(const FormatItemPtr &format)
{
    if (!format)
        return false;
    // Licence-restricted codecs do not exist on this platform (FormatItem::exitLegalRisk), so only
    // encoders missing from this machine's FFmpeg refuse a format.
    if (!format->isQuickTimeFormat() || format->isShowQuickTimeOptions())
        return true;
    static const CodecWarning warnings[] = {
        {0x1001, "The Apple ProRes Codec is missing.", "1.Install Finall Cut Pro/Compressor to get the codes.",
         "2.Click here to download the codec package from Apple.", "ProresCodecSupportURL"},
        {0x1002, "The  Avid DNxHD Codec is missing.", "1.Install Avid Media Composer to get the codes.",
         "2.Click here to download the codec package from Avid.", "AvidCodecSupportURL"},
        {0x1003, "The Apple Intermediate Codec is missing.", "1.Install iMovie to get the codes.",
         "2.Click here to download the codec package from Apple.", "ProresCodecSupportURL"},
    };
    const int code = m_codecCheck ? m_codecCheck(*format) : format->checkCodec();
    for (const CodecWarning &warning : warnings) {
        if (warning.code != code)
            continue;
        ZQWarningBoxParameter parameter;
        parameter.ParentWin = window();
        parameter.position_x = 0.5f;
        parameter.position_y = 0.62f;
        parameter.bResignClose = true;
        parameter.bClickURLtoClose = true;
        parameter.str_header
            = Localizer::string(QString::fromUtf8(warning.header)) + Localizer::string(QString::fromUtf8(warning.line));
        parameter.str_text_c = Localizer::string(QString::fromUtf8(warning.link));
        parameter.str_url_c = CommonFunUI::bundleForKey(QString::fromUtf8(warning.urlKey)).toString();
        // The shared box is created before it is shown. FormatSelector::windowDidResignKey
        // recognises that same box and keeps the picker open while it is active.
        ZQWarningBox::loadSharedBox();
        zq_show_warningbox(&parameter);
        return false;
    }
    return true;
}

// The template and the audio flag are read now, at the click, while the delegate is read when the
// timer fires. With this widget as the timer's context, the call is dropped if the widget is gone
// by then.
void FormatSelectViewCtrl::addCustom()
{
    const int templateID = m_model.addCustomTemplateID();
    const bool isAudio = m_model.addCustomIsAudio();
    QTimer::singleShot(0, this, [this, templateID, isAudio] {
        if (m_delegate)
            m_delegate->editSubCategoryItemID(templateID, isAudio, true);
    });
}

void FormatSelectViewCtrl::modify(int row)
{
    const QList<FormatItemPtr> &formats = m_model.formatItemList();
    if (row < 0 || row >= formats.size())
        return;
    // Only the ID goes into the posted call, since the row may have moved by the time it runs.
    const int formatID = formats.at(row)->iD();
    const bool isAudio = m_model.addCustomIsAudio();
    QTimer::singleShot(0, this, [this, formatID, isAudio] {
        if (m_delegate)
            m_delegate->editSubCategoryItemID(formatID, isAudio);
    });
}

// Needs a delegate, as the delegate does the removal; the model only says which ID goes and which
// one replaces it. It must run before reloadSubCategory, which would otherwise still find the
// format. If the removal fails, the IDs are unchanged and the rows stay as they are.
void FormatSelectViewCtrl::deleteCustom(int row)
{
    const QList<FormatItemPtr> &formats = m_model.formatItemList();
    if (row < 0 || row >= formats.size() || !m_delegate)
        return;
    const auto deletion = m_model.deletionFor(formats.at(row));
    if (!deletion)
        return;
    m_delegate->deleteCustomSubItemID(deletion->removedID, deletion->replacementID);
    m_model.reloadSubCategory();
    refresh();
}

// Goes through the model alone: the delegate is not told, and the format itself is not deleted.
void FormatSelectViewCtrl::deleteRecently(int row)
{
    const QList<FormatItemPtr> &formats = m_model.formatItemList();
    if (row < 0 || row >= formats.size())
        return;
    m_model.deleteRecently(formats.at(row)->iD());
    refresh();
}

// Runs at each change of the search text. The guard covers the setText in refresh, which emits the
// same signal.
void FormatSelectViewCtrl::updateFilter(const QString &text)
{
    if (m_syncing)
        return;
    m_model.updateFilter(text);
    refresh();
}

// Changes the model without a refresh, so the widgets show the result only when something else
// refreshes them.
void FormatSelectViewCtrl::setAsRecently()
{
    m_model.setAsRecently();
}
