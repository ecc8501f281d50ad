/*
 * Builds a preferences window in code and ties its controls to a PreferenceWndModel. The build
 * methods register check boxes, pull-downs and path fields in maps under their setting keys. A
 * user's action writes its value to the model at once, while showValues() goes the other way and
 * refreshes the registered controls from the model. OK calls the model's ok() and then closes;
 * closing by whatever route runs closeEvent(), which cancels and shows the model's values again.
 * Controls must exist before theme(), toolBarItemChanged() or showValues() use them, so the
 * building order matters.
 */
#include "PreferenceWndCtr.h"

#include "CMMenu.h"
#include "DefaultValueConfiger.h"
#include "FSColorView.h"
#include "FSTabIndicator.h"
#include "LoadSubtitleManager.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MGPullDownButton.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "UpdateAndHelpLinks.h"
#include "ViewDrawing.h"
#include "WidgetHelpers.h"
#include "ZQToolBar.h"
#include "ZQToolBarItem.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Model = PreferenceWndModel;

// Shared by the strip under the tool bar and the indicator inside it, so that both have the same
// height.
constexpr int kTabLineHeight = 2;

// The English text is itself the lookup key, so rewording a literal passed here also changes which
// localized string is asked for.
QString tr_(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// Falls back to one core when no count can be obtained. The constructor hands the result to the
// model.
int physicalCores()
{
    return DefaultValueConfiger::physicalCoreCount(QStringLiteral("/sys/devices/system/cpu"),
                                                   QStringLiteral("/proc/cpuinfo"))
        .value_or(1);
}

// Each tag equals the number shown, so choose() stores the number itself: picking "3" stores 3,
// not its position 2.
QList<std::pair<QString, int>> numberItems()
{
    QList<std::pair<QString, int>> items;
    for (int n = 1; n <= 8; ++n)
        items.append({QString::number(n), n});
    return items;
}

// Tags are positions in the list, starting at 0. The language menu turns that position back into a
// code, while the format and quality menus store the title and ignore the tag.
QList<std::pair<QString, int>> titleItems(const QStringList &titles)
{
    QList<std::pair<QString, int>> items;
    for (int i = 0; i < titles.size(); ++i)
        items.append({titles.at(i), i});
    return items;
}

} // namespace

PreferenceWndCtr::PreferenceWndCtr(bool allowDownload, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_model(allowDownload, physicalCores())
    , m_chooseFolder(WidgetHelpers::runFolderPanel)
{
    setObjectName(QStringLiteral("preference"));
    // The controls have to exist before setupViewDefault() loads the model and shows its values in
    // them.
    buildWindow();
    setupViewDefault();
    // The callback captures this, so the registration is kept in m_observers and must not outlive
    // the window. It is added last because theme() dereferences widgets made in buildWindow().
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr, [this](const Notification &) { theme(); }));
}

PreferenceWndCtr::~PreferenceWndCtr()
{
    // Observers go first so that no theme change can reach a window being torn down. The tool bar
    // is a child widget and is deleted only later, by the QWidget destructor, so it must not keep
    // this object as its delegate until then.
    m_observers.clear();
    m_toolBar->setDelegate(nullptr);
}

// --- Building -------------------------------------------------------------------------------------

void PreferenceWndCtr::buildWindow()
{
    setWindowTitle(tr_("Preferences"));
    setAccessibleName(windowTitle());
    WidgetHelpers::zoomButtonHidden(this, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tool bar sits in a holder widget between two stretches, which keeps it centred. theme()
    // reaches this holder through the bar's parentWidget() and paints it.
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new ZQToolBar(bar);
    m_toolBar->setAccessibleName(tr_("Preferences"));
    barRow->addStretch();
    barRow->addWidget(m_toolBar);
    barRow->addStretch();
    column->addWidget(bar);

    // Made before buildToolBar() runs, because the tab indicator is placed inside this strip.
    m_lineView = new FSColorView(this);
    m_lineView->setFixedHeight(kTabLineHeight);
    column->addWidget(m_lineView);

    m_tabs = new QStackedWidget(this);
    column->addWidget(m_tabs, 1);
    // Pages are looked up by tab tag through this map, not by stack index: without the Download
    // page, the Location page's stack index no longer follows the full tab order.
    m_tabPages.insert(GeneralTab, buildGeneral());
    m_tabPages.insert(ConvertTab, buildConvert());
    if (allowDownload())
        m_tabPages.insert(DownloadTab, buildDownload());
    m_tabPages.insert(LocationTab, buildLocation());
    // value() gives null for a tag whose page was not built, so a missing Download page is simply
    // skipped.
    for (int tag : {GeneralTab, ConvertTab, DownloadTab, LocationTab}) {
        if (QWidget *page = m_tabPages.value(tag))
            m_tabs->addWidget(page);
    }

    auto *options = new QWidget(this);
    auto *optionRow = new QHBoxLayout(options);
    optionRow->setContentsMargins(16, 10, 16, 12);
    m_btnReset = new MGHoverButton(options);
    m_btnCancel = new MGHoverButton(options);
    m_btnOk = new MGHoverButton(options);
    // Title, display type and slot sit together in one table, so the loop below sets up all three
    // buttons alike.
    const struct
    {
        MGHoverButton *button;
        const char *title;
        int displayType;
        void (PreferenceWndCtr::*action)();
    } buttons[] = {
        {m_btnReset, "Reset", 2, &PreferenceWndCtr::clickBtnReset},
        {m_btnCancel, "Cancel", 2, &PreferenceWndCtr::clickBtnCancel},
        {m_btnOk, "OK", 3, &PreferenceWndCtr::clickBtnOk},
    };
    for (const auto &b : buttons) {
        b.button->setTitle(tr_(b.title));
        b.button->setButtonDisplayType(b.displayType);
        b.button->setMinimumSize(90, 28);
        connect(b.button, &QAbstractButton::clicked, this, b.action);
    }
    optionRow->addWidget(m_btnReset);
    optionRow->addStretch();
    optionRow->addWidget(m_btnCancel);
    optionRow->addWidget(m_btnOk);
    column->addWidget(options);

    // The order matters: buildToolBar() creates the items and the indicator that theme() colours,
    // and toolBarItemChanged() then needs the indicator, the Reset button and the pages to bring
    // them in line with the General tab.
    buildToolBar();
    theme();
    toolBarItemChanged(m_toolBar->toolBarItemWithTag(GeneralTab));
}

void PreferenceWndCtr::buildToolBar()
{
    m_toolBar->setDrawSeparateLine(false);
    m_toolBar->setDirectionMode(1);
    m_toolBar->setIsShowTip(false);
    m_toolBar->setItemSpace(0);
    m_toolBar->setDelegate(this);
    // The order here is the order on the bar. Skipping Download also lowers count, on which the
    // item width and the number of indicator slots depend.
    const QList<std::pair<const char *, int>> items
        = {{"General", GeneralTab}, {"Convert", ConvertTab}, {"Download", DownloadTab}, {"Location", LocationTab}};
    int count = 0;
    for (const auto &[title, tag] : items) {
        if (tag == DownloadTab && !allowDownload())
            continue;
        auto *item = new ZQToolBarItem(tr_(title), m_toolBar);
        item->setLabel(tr_(title));
        item->setTag(tag);
        item->setImagePosition(0);
        item->setImageHorMargin(2);
        item->setLabelFont(ViewDrawing::systemFont(13));
        item->setSelectedFont(ViewDrawing::systemFont(13));
        // A click arrives here with the item itself, whose tag then selects the page.
        connect(item, &ZQToolBarItem::triggered, this, &PreferenceWndCtr::toolBarItemChanged);
        m_toolBar->addItem(item);
        ++count;
    }
    // Three items share the width four would take.
    const QSizeF itemSize(count == 3 ? 133 : 100, 48);
    m_toolBar->setItemSize(itemSize);
    // Three items give 3 x 133 = 399 and four give 4 x 100 = 400, so the bar is practically
    // equally wide either way.
    m_toolBar->setFixedSize(int(itemSize.width()) * count, int(itemSize.height()));
    m_toolBar->selectItemWithTag(GeneralTab);

    // The indicator copies the bar's width, so it has to come after setFixedSize(); only then do
    // its slots line up with the items above.
    m_tabIndicator = new FSTabIndicator(count, 0, m_lineView);
    m_tabIndicator->setFixedWidth(m_toolBar->width());
    m_tabIndicator->setFixedHeight(kTabLineHeight);
    // Centred like the bar above it.
    auto *lineRow = new QHBoxLayout(m_lineView);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->addStretch();
    lineRow->addWidget(m_tabIndicator);
    lineRow->addStretch();
}

// Registers the box under its key, which is what lets showValues() set it and theme() colour it. A
// click writes to the model straight away: state 1 is stored as true, any other state as false.
MGCheckButton *PreferenceWndCtr::addCheckBox(const QString &key, const QString &title, QWidget *page)
{
    auto *box = new MGCheckButton(title, page);
    box->setCheckBoxStyle(0);
    m_checks.insert(key, box);
    connect(box, &QAbstractButton::clicked, this, [this, key, box] { m_model.setValue(key, box->state() == 1); });
    return box;
}

// Only creates and registers the button. It has no menu from here, so the caller must follow with
// fillPullDown(), or attach a menu and call watchPullDown().
MGPullDownButton *PreferenceWndCtr::addPullDown(const QString &key, const QString &label, QWidget *page)
{
    auto *button = new MGPullDownButton(page);
    // remove() changes the string in place, so a copy is used: "Quality:" becomes the accessible
    // name "Quality" while the visible label keeps its colon.
    QString name = label;
    button->setAccessibleName(name.remove(QLatin1Char(':')));
    button->setMinimumWidth(180);
    m_pullDowns.insert(key, button);
    return button;
}

// Replaces the whole menu of a pull-down already registered with addPullDown(); an unknown key
// would give a null button here.
void PreferenceWndCtr::fillPullDown(const QString &key, const QList<std::pair<QString, int>> &items)
{
    MGPullDownButton *button = m_pullDowns.value(key);
    auto *menu = new CMMenu(button);
    for (const auto &[title, tag] : items)
        menu->addItemWithTitle(title)->setTag(tag);
    CMMenu *old = button->cmmenu();
    button->setCmmenu(menu);
    // Deletion is put off to the event loop, so the old menu is not destroyed inside a signal
    // handler that may still be running.
    if (old && old != menu)
        old->deleteLater();
    // The connection belongs to the menu, not the button, so every new menu has to be connected
    // again or its choices would never reach the model.
    watchPullDown(key);
}

// Call once for each menu: a second call on the same one would add a second connection and run
// choose() twice per choice.
void PreferenceWndCtr::watchPullDown(const QString &key)
{
    MGPullDownButton *button = m_pullDowns.value(key);
    if (CMMenu *menu = button->cmmenu())
        connect(menu, &CMMenu::itemChosen, this, [this, key](CMMenuItem *item) { choose(key, item); });
}

// A user's choice in a pull-down, as the key's value: the item's tag for numbers, the language code
// at its index, else its title.
void PreferenceWndCtr::choose(const QString &key, CMMenuItem *item)
{
    if (!item)
        return;
    if (key == Model::kLanguage) {
        // The tag is an index into this list, as fillPullDown() received the titles in the same
        // order. An index outside the list stores "en".
        const QStringList codes = Model::languageCodes();
        m_model.setValue(key,
                         item->tag() >= 0 && item->tag() < codes.size() ? codes.at(item->tag()) : QStringLiteral("en"));
    } else if (key == Model::kDownloadFormat) {
        // The format has its own setter and must be in the model before the rebuild, which asks
        // the model for both the quality titles and the quality to select.
        m_model.setDownloadFormat(item->title());
        // The quality list follows the type.
        rebuildQualityMenu();
    } else if (key == Model::kQuality) {
        // Stored as the title, because the items' positions change meaning when the list is
        // rebuilt for another format.
        m_model.setValue(key, item->title());
    } else {
        // The tag is the value here: "Every Week" stores 3, and five convert tasks store 5.
        m_model.setValue(key, item->tag());
    }
}

// Labels go in column 0 and controls in column 1; column 2 takes the spare width so that the
// controls stay next to their labels.
static QGridLayout *pageGrid(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(30, 20, 30, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(2, 1);
    return grid;
}

// Appends one row at the bottom. The control must already have the page as its parent, because the
// label is created with that same parent.
static void addLabelled(QGridLayout *grid, const QString &label, QWidget *control)
{
    const int row = grid->rowCount();
    auto *text = new QLabel(label, control->parentWidget());
    text->setBuddy(control);
    grid->addWidget(text, row, 0, Qt::AlignRight);
    grid->addWidget(control, row, 1, Qt::AlignLeft);
}

QWidget *PreferenceWndCtr::buildGeneral()
{
    auto *page = new QWidget(this);
    QGridLayout *grid = pageGrid(page);
    grid->addWidget(addCheckBox(Model::kAlertSound, tr_("Play sound on task finished"), page), 0, 0, 1, 3);

    const QString updateLabel = tr_("Check for update:");
    MGPullDownButton *schedule = addPullDown(Model::kCheckForUpdate, updateLabel, page);
    addLabelled(grid, updateLabel, schedule);
    // These tags start at 1, not 0, and are what the model receives, so renumbering them would
    // change the meaning of values already held.
    fillPullDown(Model::kCheckForUpdate,
                 {{tr_("Never"), 1}, {tr_("Every Day"), 2}, {tr_("Every Week"), 3}, {tr_("Every Month"), 4}});
    // A schedule that could never check anything is not offered; the setting is kept as it is.
    if (!UpdateAndHelpLinks::share().hasUpdateSource()) {
        // The pull-down is hidden but stays registered, so showValues() goes on setting it without
        // altering the setting.
        schedule->setVisible(false);
        // The label is found as column 0 of the last row, which is right only while no further row
        // has been added after the schedule.
        if (QWidget *label = grid->itemAtPosition(grid->rowCount() - 1, 0)->widget())
            label->setVisible(false);
    }

    const QString encodingLabel = tr_("Subtitle coding mode:");
    MGPullDownButton *encoding = addPullDown(Model::kSubtitleEncoding, encodingLabel, page);
    addLabelled(grid, encodingLabel, encoding);
    // The manager supplies this menu, so fillPullDown() is not used and watchPullDown() has to be
    // called by hand, after the menu is in place.
    LoadSubtitleManager::shareManager().setSubTitleEncodingsMenuForUserDefaultWithButtonEx(encoding);
    watchPullDown(Model::kSubtitleEncoding);

    m_btnResetWarnings = new MGHoverButton(page);
    m_btnResetWarnings->setTitle(tr_("Reset Warnings"));
    m_btnResetWarnings->setButtonDisplayType(2);
    m_btnResetWarnings->setMinimumSize(140, 26);
    connect(m_btnResetWarnings, &QAbstractButton::clicked, this, &PreferenceWndCtr::resetWarningChange);
    addLabelled(grid, tr_("Reset all dialog warnings:"), m_btnResetWarnings);
    // An empty stretching row below the last one takes the spare height and keeps the rows
    // together at the top.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

QWidget *PreferenceWndCtr::buildConvert()
{
    auto *page = new QWidget(this);
    QGridLayout *grid = pageGrid(page);
    const QList<std::pair<QString, const char *>> boxes = {
        {Model::kSameAsSource, "Same As Source Folder"},
        {Model::kChapterMarkers, "Keep Chapter Markers"},
        {Model::kKeepMetadata, "Keep Media Metadata"},
        {Model::kRemoveSource, "Remove resource file after conversion"},
    };
    for (const auto &[key, title] : boxes)
        grid->addWidget(addCheckBox(key, tr_(title), page), grid->rowCount(), 0, 1, 3);
    // The DVD-content choice belongs with burning, which this application does not offer.
    if (allowBurn()) {
        // When this block is skipped, the key has no entry in m_pullDowns and showValues() never
        // touches it.
        const QString dvdLabel = tr_("Load contents in a DVD:");
        addLabelled(grid, dvdLabel, addPullDown(Model::kExportContent, dvdLabel, page));
        fillPullDown(Model::kExportContent, {{tr_("Main Movies Only"), 0}, {tr_("All Movies"), 1}});
    }
    const QString tasksLabel = tr_("Maximum convert tasks:");
    addLabelled(grid, tasksLabel, addPullDown(Model::kTaskNumber, tasksLabel, page));
    fillPullDown(Model::kTaskNumber, numberItems());
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

QWidget *PreferenceWndCtr::buildDownload()
{
    auto *page = new QWidget(this);
    QGridLayout *grid = pageGrid(page);
    const QString tasksLabel = tr_("The maximum number of downloading tasks:");
    addLabelled(grid, tasksLabel, addPullDown(Model::kDownloadTasks, tasksLabel, page));
    fillPullDown(Model::kDownloadTasks, numberItems());
    grid->addWidget(addCheckBox(Model::kOneClick, tr_("1-Click Download Mode for YouTube:"), page), grid->rowCount(), 0,
                    1, 3);

    const QString typeLabel = tr_("Download:");
    addLabelled(grid, typeLabel, addPullDown(Model::kDownloadFormat, typeLabel, page));
    fillPullDown(Model::kDownloadFormat, titleItems(Model::downloadFormatTitles()));
    const QString qualityLabel = tr_("Quality:");
    // Left without a menu on purpose of order: its titles depend on the chosen format, so
    // rebuildQualityMenu() fills it once the model has been loaded.
    addLabelled(grid, qualityLabel, addPullDown(Model::kQuality, qualityLabel, page));

    const QString languageLabel = tr_("Subtitles:");
    MGPullDownButton *language = addPullDown(Model::kLanguage, languageLabel, page);
    language->setToolTip(languageLabel);
    addLabelled(grid, languageLabel, language);
    QStringList languages;
    // Titles are gathered in the order of languageCodes(), so an item's position identifies its
    // code both in choose() and in showValues().
    for (const QString &code : Model::languageCodes())
        languages << Model::languageTitle(code);
    fillPullDown(Model::kLanguage, titleItems(languages));

    const QList<std::pair<QString, const char *>> boxes = {
        {Model::kPlaylistCaptions, "Auto download YouTube playlist Subtitles/CC"},
        {Model::kAutoResume, "Automatically resume unfinished tasks on startup"},
        {Model::kMergeSubtitle, "Merge the subtitle/CC to the output video"},
    };
    for (const auto &[key, title] : boxes)
        grid->addWidget(addCheckBox(key, tr_(title), page), grid->rowCount(), 0, 1, 3);
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

QWidget *PreferenceWndCtr::buildLocation()
{
    auto *page = new QWidget(this);
    QGridLayout *grid = pageGrid(page);
    // The read-only path field spans columns 0 and 1 and the buttons take 2 and 3, so the spare
    // width is moved from column 2 to the field.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 0);
    // Rows for recordings and burned discs are left out: this application makes neither. Hidden rows
    // take no room, so the shown ones close up from the top.
    addLocationRow(grid, tr_("Save Converted Files to:"), Model::kConvertedFolder, ChangeConverted, ResetConverted);
    if (allowDownload())
        addLocationRow(grid, tr_("Save Downloaded Files to:"), Model::kDownloadedFolder, ChangeDownloaded,
                       ResetDownloaded);
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

void PreferenceWndCtr::addLocationRow(QGridLayout *grid, const QString &title, const QString &key, int changeTag,
                                      int resetTag)
{
    QWidget *page = grid->parentWidget();
    // Read once, before anything is added, because rowCount() grows with the first widget. The
    // title takes this row; the field and both buttons take the next.
    const int row = grid->rowCount();
    auto *label = new QLabel(title, page);
    grid->addWidget(label, row, 0, 1, 4);
    auto *field = new QLineEdit(page);
    field->setReadOnly(true);
    QString name = title;
    field->setAccessibleName(name.remove(QLatin1Char(':')));
    label->setBuddy(field);
    // The path field is registered only here, so without the Download row its key is missing from
    // m_paths, which the folder actions check.
    m_paths.insert(key, field);
    grid->addWidget(field, row + 1, 0, 1, 2);
    for (int tag : {changeTag, resetTag}) {
        auto *button = new MGHoverButton(page);
        button->setButtonDisplayType(1);
        // Odd tags change the folder, even ones reset it.
        button->setTitle(tr_(tag % 2 ? "Change" : "Reset"));
        button->setAccessibleName(button->title() + QLatin1Char(' ') + field->accessibleName());
        button->setMinimumSize(80, 24);
        m_locationButtons.insert(tag, button);
        // The tag's parity picks the action as well as the title and the column, so new location
        // tags must keep Change odd and Reset even.
        connect(button, &QAbstractButton::clicked, this,
                [this, tag] { tag % 2 ? clickLocationBtnChange(tag) : clickLocationBtnReset(tag); });
        grid->addWidget(button, row + 1, tag % 2 ? 2 : 3);
    }
}

// Runs once while the window is built and again on each theme change. The colours are copied into
// the widgets, so they have to be fetched and set anew each time.
void PreferenceWndCtr::theme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::windowBackgroundColor());
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    setPalette(palette);
    // The bar's own background colour would also paint a selection stripe in the colour of the selected
    // label; the view holding the bar takes the window's colour instead.
    WidgetHelpers::fillBackground(*m_toolBar->parentWidget(), ThemeColor::windowBackgroundColor());
    for (ZQToolBarItem *item : m_toolBar->allBarItem()) {
        item->setLabelColor(ThemeColor::commonTextColor());
        item->setSelectedLabelColor(ThemeColor::controlTextHighlightColor());
    }
    // The cast holds because buildWindow() creates this view as an FSColorView.
    static_cast<FSColorView *>(m_lineView)->setColor(ThemeColor::lineIndicatorBG2());
    m_tabIndicator->setColor(ThemeColor::lineIndicatorBG2());
    m_tabIndicator->setIndicatorColor(ThemeColor::lineIndicatorColor2());
    for (MGCheckButton *box : std::as_const(m_checks))
        box->setTextColor(ColorRef::theme(QStringLiteral("commonTextColor")));
    update();
}

// --- Showing the values ------------------------------------------------------------------------------

void PreferenceWndCtr::setupViewDefault()
{
    m_model.load();
    showValues();
}

void PreferenceWndCtr::rebuildQualityMenu()
{
    // The key is absent when the Download page was not built, and fillPullDown() needs a
    // registered button.
    if (!m_pullDowns.contains(Model::kQuality))
        return;
    fillPullDown(Model::kQuality, titleItems(m_model.qualityTitles()));
    // The fresh menu carries no choice over from the old one, so the model's quality is selected
    // again by title.
    m_pullDowns.value(Model::kQuality)->selectItemWithTitle(m_model.value(Model::kQuality).toString());
}

void PreferenceWndCtr::showValues()
{
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        it.value()->setState(m_model.value(it.key()).toBool() ? 1 : 0);
    for (auto it = m_pullDowns.cbegin(); it != m_pullDowns.cend(); ++it) {
        const QVariant value = m_model.value(it.key());
        MGPullDownButton *button = it.value();
        bool shown = false;
        // The language is stored as a code but listed by title, so the code is turned back into
        // its position. An unlisted code gives -1, a tag none of these items has.
        if (it.key() == Model::kLanguage)
            shown = button->selectItemWithTag(int(Model::languageCodes().indexOf(value.toString())));
        else if (value.typeId() == QMetaType::QString)
            shown = button->selectItemWithTitle(value.toString());
        else if (value.isValid())
            shown = button->selectItemWithTag(value.toInt());
        // A value no item stands for shows as no choice rather than as a choice that is not stored.
        if (!shown)
            button->setSelectedItem(nullptr);
    }
    // Has to follow the loop, which could only match the quality against the previous menu, or
    // against none on the first showing. Here the list is rebuilt for the format the model now
    // holds.
    rebuildQualityMenu();
    // The encoding menu ticks the encoding it shows.
    if (MGPullDownButton *encoding = m_pullDowns.value(Model::kSubtitleEncoding)) {
        // There may be no selected item, as the loop clears the selection for a value that is not
        // in the menu.
        if (CMMenuItem *item = encoding->selectedItem())
            LoadSubtitleManager::clickChangeSubtitleEcodeEx(item);
    }
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it)
        it.value()->setText(m_model.value(it.key()).toString());
}

void PreferenceWndCtr::showWindow()
{
    WidgetHelpers::showOverMainWindow(this);
}

// Looks the tag up from the page on show, and answers GeneralTab if that widget is not in the map.
int PreferenceWndCtr::currentTab() const
{
    return m_tabPages.key(m_tabs->currentWidget(), GeneralTab);
}

// --- Actions --------------------------------------------------------------------------------------

void PreferenceWndCtr::toolBarItemChanged(ZQToolBarItem *item)
{
    if (!item)
        return;
    const int tag = item->tag();
    // The item's tag as the slot: with Download absent, Location's tag is past the end and so takes the
    // last slot.
    m_tabIndicator->moveToIndex(tag, true);
    // Reset is shown just for the two tabs that clickBtnReset() handles.
    m_btnReset->setVisible(tag == ConvertTab || tag == DownloadTab);
    if (QWidget *page = m_tabPages.value(tag))
        m_tabs->setCurrentWidget(page);
    // Selects only when the bar shows another item, which is the case when this was not started by
    // a click that already moved the selection.
    if (m_toolBar->selectedItem() != item)
        m_toolBar->selectItemWithTag(tag);
}

void PreferenceWndCtr::clickBtnOk()
{
    // Must come before close(), because closeEvent() cancels whatever the model still holds as
    // unconfirmed.
    m_model.ok(this);
    showValues();
    close();
}

void PreferenceWndCtr::clickBtnCancel()
{
    // No cancelling is needed here: closeEvent() does it, so this button and the window's own
    // close button behave the same.
    close();
}

void PreferenceWndCtr::closeEvent(QCloseEvent *event)
{
    // What was not confirmed with OK is dropped: the next showing starts from the stored values.
    m_model.cancel();
    // Refreshes the controls after the cancel; otherwise the dropped edits would still be seen
    // when the window is shown again.
    showValues();
    QWidget::closeEvent(event);
}

void PreferenceWndCtr::clickBtnReset()
{
    // The page on show decides what is reset. On General and Location nothing happens and the
    // controls are not refreshed.
    const int tab = currentTab();
    if (tab == ConvertTab)
        m_model.resetConvert();
    else if (tab == DownloadTab)
        m_model.resetDownload();
    else
        return;
    showValues();
}

void PreferenceWndCtr::resetWarningChange()
{
    m_model.requestResetWarnings();
}

void PreferenceWndCtr::clickLocationBtnReset(int tag)
{
    // Any tag other than ResetConverted is taken as the downloads folder, so a third location
    // would need its own case here and in clickLocationBtnChange().
    const QString key = tag == ResetConverted ? Model::kConvertedFolder : Model::kDownloadedFolder;
    if (QLineEdit *field = m_paths.value(key)) {
        // The model and the field are set together, since showValues() is not run here and the
        // field would otherwise keep the old path.
        m_model.setValue(key, Model::defaultFolder(key));
        field->setText(Model::defaultFolder(key));
    }
}

void PreferenceWndCtr::clickLocationBtnChange(int tag)
{
    chooseFolder(tag == ChangeConverted ? Model::kConvertedFolder : Model::kDownloadedFolder);
}

void PreferenceWndCtr::chooseFolder(const QString &key)
{
    // Does nothing for a key without a field, without a chooser, or while a choice is still in
    // progress, so repeated clicks cannot open a second panel.
    if (!m_paths.contains(key) || !m_chooseFolder || m_choosingFolder)
        return;
    m_choosingFolder = true;
    // The answer may come after the window is gone, so the callbacks hold a guarded pointer that
    // turns null and is tested before use.
    QPointer<PreferenceWndCtr> self(this);
    m_chooseFolder(this, [self, key](const QString &folder) {
        if (!self)
            return;
        // Cleared before the empty check, so that cancelling the panel, which gives an empty
        // folder, leaves the Change buttons working.
        self->m_choosingFolder = false;
        if (folder.isEmpty())
            return;
        if (!Model::isWritableFolder(folder)) {
            // Refused: the user is told why and chooses again (or cancels).
            self->m_choosingFolder = true;
            // The flag is set again while this message is up, so no other panel can be opened
            // behind it.
            MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(
                tr_("It seems that you do not have enough privilege to save output files here, please select "
                    "another one."),
                tr_("OK"), QImage(), QSize(), self, [self, key](int) {
                    if (!self)
                        return;
                    // Must be cleared before the call below, which would otherwise return at its
                    // own guard and never reopen the panel.
                    self->m_choosingFolder = false;
                    self->chooseFolder(key);
                });
            return;
        }
        // The field is known to exist, as the key was checked on entry. The new folder is still
        // dropped if the window is closed without OK.
        self->m_model.setValue(key, folder);
        self->m_paths.value(key)->setText(folder);
    });
}
