/*
 * Builds the convert page and passes what happens on it between its buttons, the stored settings
 * and the two lists, one of running conversions and one of finished files. Three stacks (the list,
 * the action box and the bottom bar) are always turned over together by switchDispalyContent.
 * Button clicks change a setting or call the conversion list; the list reports back through the
 * convertingView methods, which enable or swap buttons and hand finished tasks to the other list.
 * Looks are always redrawn from the stored settings, not from what a button happens to show.
 */
#include "ConvertViewCtrl.h"

#include "BXEditTitle.h"
#include "CMMenu.h"
#include "CMMenuItem.h"
#include "CameraDeviceManager.h"
#include "ColorRef.h"
#include "CommonFunUI.h"
#include "ConvertDialogs.h"
#include "ConvertPageDialogs.h"
#include "ConvertPageRowActions.h"
#include "ConvertPageSettings.h"
#include "ConverteredListView.h"
#include "ConverteredViewCtrl.h"
#include "ConvertingListView.h"
#include "ConvertingViewCtrl.h"
#include "EnCodecParamsManager.h"
#include "FormatSelector.h"
#include "IM_Logger.h"
#include "LoadDVDPreferencesWndCtrl.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGPopupButton.h"
#include "MGPullDownButton.h"
#include "MGSearchField.h"
#include "MediaItemView.h"
#include "MediaLoaderCtr.h"
#include "MediaLoaderSheetPresenter.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "TimeSchedulerModel.h"
#include "TurboAminWindowCtrl.h"
#include "UIManager.h"
#include "WidgetHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A bar of the page: a fill and an optional one-point border in the theme's named colours, read at
// paint time so that a theme change needs only a repaint.
class PageBox : public QWidget
{
public:
    // A null border becomes an empty name, which paintEvent takes as no border at all.
    PageBox(const char *fill, const char *border, QWidget *parent)
        : QWidget(parent)
        , m_fill(QString::fromLatin1(fill))
        , m_border(border ? QString::fromLatin1(border) : QString())
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(ThemeColor::colorWithSelector(m_fill)));
        if (!m_border.isEmpty()) {
            p.setPen(QColor(ThemeColor::colorWithSelector(m_border)));
            // A one-pixel pen draws the right and bottom edges just outside the rectangle's size,
            // so one is taken off each. For a box of 100 by 44 the rectangle is 99 by 43, and its
            // outline covers pixels 0 to 99 and 0 to 43.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QString m_fill;
    QString m_border;
};

// The English text is the key for the translation. It is looked up once, when the label is made,
// and the translated text also becomes the accessible name.
QLabel *pageLabel(const char *english, QWidget *parent)
{
    auto *label = new QLabel(Localizer::string(QString::fromUtf8(english)), parent);
    label->setAccessibleName(label->text());
    return label;
}

// Copies the colour's present value into the palette, so unlike the bars, which look it up while
// painting, a label has to be coloured again after every theme change. applyTheme does that.
void colourLabel(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::colorWithSelector(QStringLiteral("commonTextColor")));
    label->setPalette(palette);
}

// A button without a title shows only a picture, so its tool tip serves as the name that assistive
// tools read. At least one of the two texts should be given, or the button stays nameless.
MGHoverButton *pageButton(const QString &title, const QString &toolTip, QWidget *parent)
{
    auto *button = new MGHoverButton(parent);
    if (!title.isEmpty())
        button->setTitle(title);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    button->setAccessibleName(title.isEmpty() ? toolTip : title);
    return button;
}

void skinSwitch(MGHoverButton *button, bool on)
{
    // The same slice is used for the normal, hovered, pressed and disabled looks, so the picture
    // tells only on from off.
    const QString slice = on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_");
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setNormalSliceName(slice);
    button->setHoverSliceName(slice);
    button->setDownSliceName(slice);
    button->setDisableSliceName(slice);
    // Qt ignores setChecked on a button that is not checkable, so this comes first. A click flips
    // the check mark of a checkable button by itself; setting it here brings it back in line with
    // the stored setting.
    button->setCheckable(true);
    button->setChecked(on);
    button->update();
}

// Gives the whole look, title colours included. A caller that wants another title colour has to
// set it after this call, as applyTheme does for the output button.
void skinPullDown(MGPullDownButton *button)
{
    button->setIconStyle(0);
    button->setDrawMode(2);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setBackgroundSliceName(PullDownLook::Normal, QStringLiteral("Slice-picture-603_"));
    button->setBackgroundSliceName(PullDownLook::Disabled, QStringLiteral("Slice-picture-603_"));
    button->setBackgroundSliceName(PullDownLook::Hovered, QStringLiteral("Slice-PullDown-BG02"));
    button->setBackgroundSliceName(PullDownLook::Highlight, QStringLiteral("Slice-PullDown-BG02"));
    button->setArrowSliceName(PullDownLook::Normal, QStringLiteral("Slice-picture-296_"));
    button->setArrowSliceName(PullDownLook::Hovered, QStringLiteral("Slice-picture-296_"));
    button->setArrowSliceName(PullDownLook::Disabled, QStringLiteral("Slice-PullDownArrow03"));
    button->setArrowSliceName(PullDownLook::Highlight, QStringLiteral("Slice-PullDownArrow02"));
    button->setHighlightTitleColor(ColorRef::theme(QStringLiteral("hBStrokeDownTextColor")));
    button->setTitleColor(ColorRef::theme(QStringLiteral("hBStrokeNormalTextColor")));
    button->setDisabledTitleColor(ColorRef::theme(QStringLiteral("hBStrokeNormalTextColor")));
}

} // namespace

// The lists get their helpers first, then the widgets are built, and only then is anything shown
// or coloured. The page gives itself, its row actions and several callbacks to the conversion list
// as plain pointers or captures of this, so the destructor has to undo the links before the
// members go.
ConvertViewCtrl::ConvertViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_converting(std::make_unique<ConvertingViewCtrl>(0))
    , m_converted(std::make_unique<ConverteredViewCtrl>())
    , m_explainHighSpeed([](QWidget *page) {
        TurboAminWindowCtrl window(page);
        window.setAminType(1);
        // clickHighSpeedMode turns the mode on only when this answer is 1. The rectangle is empty
        // when there is no page to place the window over.
        return window.showTurboWindow(page && page->window() ? page->window()->frameGeometry() : QRect());
    })
    , m_chooseFolder(WidgetHelpers::runFolderPanel)
    , m_ownDialogs(std::make_unique<ConvertPageDialogs>(this))
    , m_rowActions(std::make_unique<ConvertPageRowActions>(this))
{
    setObjectName(QStringLiteral("ConvertViewCtrl"));
    m_converting->setDelegate(this);
    m_converting->setMedialistType(0);
    m_converting->setRowActionOpener(m_rowActions.get());
    m_rowActions->installConvertedListPlayer(*m_converted);
    m_rowActions->installConvertingListPlayer(*m_converting);
    // Called by the list when it needs a loader. Each call makes a new loader with a presenter of
    // its own, which the loader takes over, so nothing is shared between two imports.
    m_converting->setImportFrontEndFactory([this] {
        auto presenter = std::make_unique<MediaLoaderSheetPresenter>(this);
        presenter->setDVDChoiceRunner([](QWidget *parent, const QString &, std::function<void()> done) {
            // Allocated on the heap and set to delete itself on closing, because the sheet may
            // outlast this function. The choice made in it is not passed on: done only tells the
            // loader that the user has finished.
            auto *choice = new LoadDVDPreferencesWndCtrl(parent);
            choice->setAttribute(Qt::WA_DeleteOnClose);
            choice->beginSheet([done = std::move(done)](LoadDVDPreferences::Choice) { done(); });
        });
        auto loader = std::make_unique<MediaLoaderCtr>();
        loader->setPresenter(std::move(presenter));
        // The disc source is looked up at the time of the call, so one installed after
        // construction is used as well. With no source the list of discs is empty.
        loader->setDiscList([this] { return m_discs ? m_discs() : QStringList(); });
        return loader;
    });
    m_converting->setDropAcceptanceRule([](int importType, const QStringList &paths) {
        return MediaLoaderCtr::isShouldAcceptDragWithType(importType, paths);
    });
    m_converting->setFormatPickerOpener([this](int formatID, bool forRow) { openFormatPicker(formatID, forRow); });
    // Read in the background: a long list must not hold up the window.
    m_converted->loadFinishItemInBackground();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The handlers capture this and touch the page's widgets, so they may run only while those
    // exist. The returned registrations are kept in m_observers, and the destructor clears them
    // before anything else.
    m_observers.push_back(
        center.addObserver(QStringLiteral("ConvertAllFormatChanged"), nullptr, [this](const Notification &n) {
            // A notification without a format name leaves the present title in place instead of
            // blanking the button.
            const QString name = n.userInfo.value(QStringLiteral("FormatName")).toString();
            if (!name.isEmpty())
                m_seleteFormatBtn->setTitle(name);
        }));
    // A change of the preferences may alter which folders are offered, so the whole output menu is
    // built again, not just its check marks.
    m_observers.push_back(center.addObserver(QStringLiteral("Noticication-Named-Preferences-Update"), nullptr,
                                             [this](const Notification &) { setSaveConvertPathPopUpButton(); }));
    m_observers.push_back(center.addObserver(QString::fromLatin1(ThemeManager::kDidChange), nullptr,
                                             [this](const Notification &) { applyTheme(); }));

    // Everything after this line needs the widgets made here: setDialogs reaches the converted
    // list's view only if it exists, and switchDispalyContent, the output menu and applyTheme use
    // the widgets without checking for null.
    buildLayout();
    setDialogs(m_ownDialogs.get());

    // Loading, in the order the page's parts depend on each other.
    // The page offers no disc button of its own: discs come in through the import and the drive watcher.
    m_loadDVDBtn->setVisible(false);
    switchDispalyContent(false);
    // The button starts with the list's default format; later titles come from the
    // ConvertAllFormatChanged notification handled above.
    m_seleteFormatBtn->setTitle(m_converting->getDefaultFormatExt());
    const bool merge = ConvertPageSettings::mergeMode();
    // The stored choice is passed to the list here, while the switch itself gets its look later,
    // from applyTheme.
    m_converting->setMergerAll(merge);
    setSaveConvertPathPopUpButton();
    m_converting->setAutoTest(false);
    // From here on a change of the after-tasks choice reaches timeSchedulerValueDidChange. The
    // first look of the two buttons does not wait for a change: applyTheme calls that method
    // directly.
    TimeSchedulerModel::share().addDelegate(this);
    applyTheme();
}

ConvertViewCtrl::~ConvertViewCtrl()
{
    // Goes first, so that no notification can reach a handler while the widgets it uses are being
    // deleted.
    m_observers.clear();
    // The list views hold rows that report to the lists: they go before the lists do.
    delete m_body;
    m_body = nullptr;
    // The list reports to this page while it cancels its work.
    m_converting->setDelegate(nullptr);
    // The list holds this as a plain pointer to an object the page owns, so it is taken back
    // before the members are destroyed.
    m_converting->setRowActionOpener(nullptr);
    // The format picker is shared by the whole application and may still have this page as its
    // delegate from the last opening.
    FormatSelector::forgetDelegate(this);
}

// Takes one answerer for the page and both lists, and does not take it over: it has to live as
// long as it is installed. With null, the page's own questions in clickCancelAll and
// chooseOtherFolder use a plain ConvertDialogs instead.
void ConvertViewCtrl::setDialogs(ConvertDialogs *dialogs)
{
    m_dialogs = dialogs;
    m_converting->setDialogs(dialogs);
    m_converted->setDialogs(dialogs);
    if (m_convertedView)
        m_convertedView->setDialogs(dialogs);
}

// --- Layout --------------------------------------------------------------------------------------

void ConvertViewCtrl::buildLayout()
{
    // From top to bottom the column holds the tabs, the list, the action box and the bottom bar.
    // Only the list has a stretch factor, and the two boxes below it have fixed heights of 44 and
    // 46, so extra height goes to the list and switching tabs does not move anything.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab strip.
    auto *tabs = new PageBox("darkerBoxContentColor", nullptr, this);
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(8, 6, 8, 6);
    tabRow->setSpacing(0);
    m_converteringBtn = pageButton(Localizer::string(QStringLiteral("Converting")), QString(), tabs);
    m_converteredBtn = pageButton(Localizer::string(QStringLiteral("Converted")), QString(), tabs);
    for (MGHoverButton *tab : {m_converteringBtn, m_converteredBtn})
        tab->setMinimumSize(120, 28);
    // A stretch on either side keeps the two tabs together in the middle of the strip.
    tabRow->addStretch();
    tabRow->addWidget(m_converteringBtn);
    tabRow->addWidget(m_converteredBtn);
    tabRow->addStretch();
    connect(m_converteringBtn, &QAbstractButton::clicked, this, [this] { switchDispalyContent(false); });
    connect(m_converteredBtn, &QAbstractButton::clicked, this, [this] { switchDispalyContent(true); });
    column->addWidget(tabs);

    // The body: the shown list.
    m_body = new QStackedWidget(this);
    m_convertingView = new ConvertingListView(*m_converting, m_body);
    connect(m_convertingView, &ConvertingListView::addFilesRequested, this, &ConvertViewCtrl::loaderFiles);
    m_convertingView->setRowFactory(
        [](const MediaItemViewCtrPtr &row, QWidget *parent) { return new MediaItemView(row, parent); });
    // Puts another row into an existing row widget. The cast here and those in the callbacks below
    // hold because the factory above makes nothing but MediaItemView; a factory making another
    // class would break all of them.
    m_convertingView->setRowBinder(
        [](QWidget *widget, const MediaItemViewCtrPtr &row) { static_cast<MediaItemView *>(widget)->setRow(row); });
    ConverterTableView *table = m_convertingView->tableView();
    table->setRowSelector(
        [](QWidget *row, bool selected) { static_cast<MediaItemView *>(row)->setSelected(selected); });
    // Tells the table which controls inside a row the keyboard can reach; the row itself supplies
    // them.
    table->setRowControls([](QWidget *row) { return static_cast<MediaItemView *>(row)->keyboardControls(); });
    // "Rename" in the menu opens the row's title field for typing.
    table->setRowRenamer([](QWidget *row) {
        BXEditTitle *title = static_cast<MediaItemView *>(row)->titleField();
        // The field has to be editable before it is any use to give it the focus, and selecting
        // comes last so that the first key typed replaces the whole old title.
        title->setIsEditable(true);
        title->setFocus(Qt::OtherFocusReason);
        title->selectAll();
    });
    // The order of the two addWidget calls matters: this view gets index 0 and the converted list
    // index 1, and both switchDispalyContent and isShowingConverted use these numbers.
    m_body->addWidget(m_convertingView);
    m_convertedView = new ConverteredListView(*m_converted, m_body);
    m_body->addWidget(m_convertedView);
    column->addWidget(m_body, 1);

    // The action boxes above the bottom bar, one per list.
    auto *actions = new QStackedWidget(this);
    m_convertingActions = new PageBox("darkerBoxContentColor", "mediaInfoboxLineColor", actions);
    auto *actionRow = new QHBoxLayout(m_convertingActions);
    actionRow->setContentsMargins(10, 6, 10, 6);
    m_loadFileBtn = new MGPopupButton(m_convertingActions);
    m_loadFileBtn->setText(Localizer::string(QStringLiteral("Add Files")));
    m_loadFileBtn->setAccessibleName(m_loadFileBtn->text());
    m_loadDVDBtn = new MGPopupButton(m_convertingActions);
    m_loadDVDBtn->setText(Localizer::string(QStringLiteral("Load DVD")));
    m_loadDVDBtn->setAccessibleName(m_loadDVDBtn->text());
    m_seleteFormatLable = pageLabel("Convert all tasks to:", m_convertingActions);
    m_seleteFormatBtn = new MGPullDownButton(m_convertingActions);
    // The visible label beside the button is a separate widget, so the button needs the same words
    // as its own accessible name; its title shows only the format.
    m_seleteFormatBtn->setAccessibleName(Localizer::string(QStringLiteral("Convert all tasks to:")));
    m_seleteFormatBtn->setMinimumWidth(160);
    actionRow->addWidget(m_loadFileBtn);
    actionRow->addWidget(m_loadDVDBtn);
    actionRow->addStretch();
    actionRow->addWidget(m_seleteFormatLable);
    actionRow->addWidget(m_seleteFormatBtn);
    // Both the button and its arrow open the add menu: every choice there needs a panel first.
    const auto popAddMenu
        = [this] { loadFileMenu().popUpContextMenuAtLocation(QPoint(0, m_loadFileBtn->height()), m_loadFileBtn); };
    // Clicks on the button and on its arrow arrive as two different signals, so both are
    // connected.
    connect(m_loadFileBtn, &QAbstractButton::clicked, this, popAddMenu);
    connect(m_loadFileBtn, &MGPopupButton::popupClicked, this, popAddMenu);
    // Known to the button, so that assistive tools find the menu's rows under it.
    m_loadFileBtn->setPopupMenu(&loadFileMenu());
    const auto popDiscMenu
        = [this] { loadDVDMenu().popUpContextMenuAtLocation(QPoint(0, m_loadDVDBtn->height()), m_loadDVDBtn); };
    // loadDVDMenu builds its menu anew at each call, so the entries are the discs present at the
    // moment of the click.
    connect(m_loadDVDBtn, &QAbstractButton::clicked, this, popDiscMenu);
    connect(m_loadDVDBtn, &MGPopupButton::popupClicked, this, popDiscMenu);
    // The format button opens the format picker for every row rather than a menu of its own.
    m_seleteFormatBtn->setCmmenu(nullptr);
    connect(m_seleteFormatBtn, &QAbstractButton::clicked, this, &ConvertViewCtrl::seleteConverterFormat);
    // Stays without controls. It only fills the action stack's place on the Converted tab, so that
    // the list keeps the same height on both tabs.
    m_convertedActions = new PageBox("darkerBoxContentColor", "mediaInfoboxLineColor", actions);
    actions->addWidget(m_convertingActions);
    actions->addWidget(m_convertedActions);
    actions->setFixedHeight(44);
    column->addWidget(actions);

    // The bottom bar of the conversion list, and the Converted list's strip in its place.
    auto *bottom = new QStackedWidget(this);
    m_bottomBar = new PageBox("darkerBoxContentColor", "splitterLineColor", bottom);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(10, 6, 10, 6);
    bar->setSpacing(6);
    m_btnLightning = pageButton(QString(), Localizer::string(QStringLiteral("High Speed Conversion")), m_bottomBar);
    m_btnLightning->setFixedSize(18, 18);
    m_highSpeedLable = pageLabel("High Speed Conversion:", m_bottomBar);
    m_btnOpenHighSpeedMode
        = pageButton(QString(), Localizer::string(QStringLiteral("High Speed Conversion")), m_bottomBar);
    m_btnOpenHighSpeedMode->setFixedSize(38, 20);
    m_mergerLable = pageLabel("Merge All Videos:", m_bottomBar);
    m_isMergerBtn = pageButton(QString(), Localizer::string(QStringLiteral("Merge All Videos:")), m_bottomBar);
    m_isMergerBtn->setFixedSize(38, 20);
    m_outputTextField = pageLabel("Output:", m_bottomBar);
    m_outputBtn = new MGPullDownButton(m_bottomBar);
    m_outputBtn->setAccessibleName(Localizer::string(QStringLiteral("Output:")));
    m_outputBtn->setMinimumWidth(170);
    m_openOutputBtn = pageButton(QString(), Localizer::string(QStringLiteral("Open output folder")), m_bottomBar);
    m_openOutputBtn->setFixedSize(22, 22);
    m_converterAllBtn = pageButton(Localizer::string(QStringLiteral("Convert All")), QString(), m_bottomBar);
    m_cancelAllBtn = pageButton(Localizer::string(QStringLiteral("Cancel All")), QString(), m_bottomBar);
    for (MGHoverButton *button : {m_converterAllBtn, m_cancelAllBtn})
        button->setMinimumSize(110, 30);
    m_btnTimeSchedule = pageButton(QString(), Localizer::string(QStringLiteral("When task is complete")), m_bottomBar);
    m_btnTimeSchedule->setFixedSize(22, 22);
    bar->addWidget(m_btnTimeSchedule);
    bar->addSpacing(8);
    bar->addWidget(m_btnLightning);
    bar->addWidget(m_highSpeedLable);
    bar->addWidget(m_btnOpenHighSpeedMode);
    bar->addSpacing(14);
    bar->addWidget(m_mergerLable);
    bar->addWidget(m_isMergerBtn);
    bar->addSpacing(14);
    bar->addWidget(m_outputTextField);
    bar->addWidget(m_outputBtn);
    bar->addWidget(m_openOutputBtn);
    bar->addStretch();
    bar->addWidget(m_converterAllBtn);
    bar->addWidget(m_cancelAllBtn);
    // Convert All and Cancel All take turns in the same corner. The page starts with nothing
    // converting, and convertingViewChangeConvertState swaps the two from then on.
    m_cancelAllBtn->setVisible(false);
    // The bolt and the switch share one handler, so a click on either one flips the mode, and
    // setSpeedUPButton then redraws both.
    connect(m_btnOpenHighSpeedMode, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickHighSpeedMode);
    connect(m_btnLightning, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickHighSpeedMode);
    connect(m_btnTimeSchedule, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickTimerScheduler);
    connect(m_isMergerBtn, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickMergerAll);
    connect(m_openOutputBtn, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickOutput);
    connect(m_converterAllBtn, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickConverterAll);
    connect(m_cancelAllBtn, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickCancelAll);

    m_convertedStrip = new PageBox("darkerBoxContentColor", "splitterLineColor", bottom);
    auto *strip = new QHBoxLayout(m_convertedStrip);
    strip->setContentsMargins(10, 6, 10, 6);
    // Each bottom strip has its own after-tasks button, since only one strip is visible at a time.
    // timeSchedulerValueDidChange keeps both alike.
    m_btnCtdTimeSchedule
        = pageButton(QString(), Localizer::string(QStringLiteral("When task is complete")), m_convertedStrip);
    m_btnCtdTimeSchedule->setFixedSize(22, 22);
    connect(m_btnCtdTimeSchedule, &QAbstractButton::clicked, this, &ConvertViewCtrl::clickTimerScheduler);
    strip->addWidget(m_btnCtdTimeSchedule);
    m_stateInfoLable = new QLabel(m_convertedStrip);
    m_searchField = new MGSearchField(m_convertedStrip);
    m_searchField->setAccessibleName(Localizer::string(QStringLiteral("Search")));
    m_searchField->setFixedWidth(220);
    strip->addWidget(m_stateInfoLable);
    strip->addStretch();
    strip->addWidget(m_searchField);
    // The view was made with the list further up, but its search field and status label sit in
    // this strip, so they are handed over only now.
    m_convertedView->setSearchFeild(m_searchField);
    m_convertedView->setStateInfoLable(m_stateInfoLable);
    bottom->addWidget(m_bottomBar);
    bottom->addWidget(m_convertedStrip);
    bottom->setFixedHeight(46);
    column->addWidget(bottom);
    // Kept for switchDispalyContent, which has to turn these stacks together with the list.
    m_actionStack = actions;
    m_bottomStack = bottom;
}

// --- The after-tasks choice ----------------------------------------------------------------------

void ConvertViewCtrl::timeSchedulerValueDidChange(TimeSchedulerModel &scheduler)
{
    // The button on the hidden strip is brought up to date too, so it already looks right when the
    // user changes tabs.
    for (MGHoverButton *button : {m_btnTimeSchedule, m_btnCtdTimeSchedule}) {
        scheduler.setupTimeSchedulerUI(button);
        // The tool tip follows the choice; the name says what the button is for.
        button->setAccessibleName(Localizer::string(QStringLiteral("When task is complete")));
    }
}

void ConvertViewCtrl::clickTimerScheduler()
{
    MGHoverButton *button = isShowingConverted() ? m_btnCtdTimeSchedule : m_btnTimeSchedule;
    // The bottom centre of the button, in the window's coordinates.
    const QPoint point = button->mapTo(button->window(), QPoint(button->width() / 2, button->height()));
    TimeSchedulerModel::share().showTimeScheduler(point);
}

// --- Page life -----------------------------------------------------------------------------------

void ConvertViewCtrl::startShowView()
{
    // Without waiting files the tab is left alone, so coming back to the page does not throw the
    // user off the Converted list.
    if (m_waitLoadFileArray.isEmpty())
        return;
    switchDispalyContent(false);
    // The queue is emptied before loading begins. If loading leads back to this method, it finds
    // nothing waiting and the files are not added twice.
    const QStringList files = std::exchange(m_waitLoadFileArray, {});
    m_converting->loaderDragFiles(files);
}

void ConvertViewCtrl::addFilesFromOtherModel(const QStringList &paths)
{
    // Only queues the paths, behind those already waiting. Nothing is loaded and no tab changes
    // until startShowView runs.
    m_waitLoadFileArray += paths;
}

void ConvertViewCtrl::loadMediaFromMediaBrowers(const MediaAdderInfoList &medias)
{
    QStringList paths;
    for (const MediaAdderInfo &media : medias)
        paths << media.urlString;
    // An empty choice changes nothing, not even the shown tab.
    if (paths.isEmpty())
        return;
    switchDispalyContent(false);
    m_converting->loaderDragFiles(paths);
}

void ConvertViewCtrl::addMediaItemFormDevice(const IM_MediaItemList &items)
{
    switchDispalyContent(false);
    // The copies from a phone arrive loaded, without the pictures a loaded file gets: they are asked for
    // here, as for a camcorder's clips.
    m_converting->loadItemsWithThumbmail(items);
}

void ConvertViewCtrl::loaderDVDFilePath(const QString &path)
{
    switchDispalyContent(false);
    m_converting->loaderDVDFilePath(path);
}

bool ConvertViewCtrl::isHasTask() const
{
    return m_converting->isHasTask();
}

// The list stays owned by the page, so the pointer is valid only as long as the page is.
QObject *ConvertViewCtrl::mainMenuTarget() const
{
    return m_converting.get();
}

void ConvertViewCtrl::dataCollectConvertCount()
{
    m_converting->dataCollectConvertCount();
}

// --- Lists and tabs ------------------------------------------------------------------------------

void ConvertViewCtrl::switchDispalyContent(bool showConverted)
{
    if (showConverted) {
        // Opening the Converted tab counts as having seen the new files, so the flag and the red
        // mark on the tab are cleared together.
        m_badge = false;
        m_converteredBtn->setDrawRedOval(false);
        // A click on the tab that is already open must not start the list's showing again, so
        // startShowConvertedView runs only on a real change from index 0 to 1.
        if (m_body->currentIndex() != 1) {
            m_body->setCurrentIndex(1);
            m_converted->startShowConvertedView();
        }
        m_actionStack->setCurrentWidget(m_convertedActions);
        m_bottomStack->setCurrentWidget(m_convertedStrip);
    } else {
        m_body->setCurrentIndex(0);
        m_actionStack->setCurrentWidget(m_convertingActions);
        m_bottomStack->setCurrentWidget(m_bottomBar);
    }
    // Done even when the tab did not change. The tabs are checkable, so clicking the open tab
    // flips its check mark off, and this sets it back.
    setConverterChangedImage();
    m_converteringBtn->update();
    m_converteredBtn->update();
}

bool ConvertViewCtrl::isShowingConverted() const
{
    // Index 1 is the converted list's view, because buildLayout adds it second.
    return m_body->currentIndex() == 1;
}

// The flag goes along with the red mark on the Converted tab: both are set when a task finishes
// out of sight and cleared when the tab is opened.
bool ConvertViewCtrl::convertedBadgeShown() const
{
    return m_badge;
}

void ConvertViewCtrl::setConverterChangedImage()
{
    const bool converted = isShowingConverted();
    // Gives one tab the same slice in every state, so hovering and pressing do not change its
    // picture. The check mark is taken from the page's state and not from the click.
    const auto skin = [](MGHoverButton *tab, const QString &slice, bool selected) {
        tab->setDrawMode(1);
        tab->setImageName(QStringLiteral("window"));
        tab->setNormalSliceName(slice);
        tab->setHoverSliceName(slice);
        tab->setDownSliceName(slice);
        tab->setDisableSliceName(slice);
        tab->setTextColor(ColorRef::theme(QStringLiteral("color_CACACA")));
        tab->setCheckable(true);
        tab->setChecked(selected);
    };
    // Both tabs change picture together: with the conversion list open they use window-120_ and
    // window-129_, with the converted one window-118_ and window-128_.
    skin(m_converteringBtn, converted ? QStringLiteral("window-118_") : QStringLiteral("window-120_"), !converted);
    skin(m_converteredBtn, converted ? QStringLiteral("window-128_") : QStringLiteral("window-129_"), converted);
}

// --- Buttons -------------------------------------------------------------------------------------

void ConvertViewCtrl::openFormatPicker(int formatID, bool forRow)
{
    FormatSelector &picker = FormatSelector::sharedFormatSelector();
    // The picker is shared, so whatever an earlier opening left in it is replaced before it
    // appears: the delegate, the sender of usage events and the chosen format. Setting them after
    // popupAtLocation could show another user's state.
    picker.setDelegate(this);
    // A custom format chosen in the picker is a usage event of the list it is chosen for.
    picker.enCodecParamsManager().setAnalyticsSender(m_converting->analyticsSender());
    picker.setFormatID(formatID);
    QWidget *parentWindow = window();
    // The place is worked out from the window's frame, and forRow selects between the position for
    // a single row and the one for all rows.
    picker.popupAtLocation(FormatSelector::popupLocation(parentWindow->frameGeometry(), forRow), parentWindow);
}

// The picker reports to the page, its delegate since openFormatPicker, and the page passes each of
// the three reports on unchanged to the conversion list, which knows what the format was asked
// for.
void ConvertViewCtrl::formatSelectorDidSelectItem(int formatID)
{
    m_converting->formatSelectorDidSelectItem(formatID);
}

void ConvertViewCtrl::formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param)
{
    m_converting->formatSelectorDidChangeParam(formatID, param);
}

void ConvertViewCtrl::formatSelectorWillDismiss()
{
    m_converting->formatSelectorWillDismiss();
}

void ConvertViewCtrl::seleteConverterFormat()
{
    // The request goes through the list and not straight to openFormatPicker; the list was given
    // that method as its picker opener in the constructor.
    m_converting->changeAllItemFormat();
}

void ConvertViewCtrl::clickConverterAll()
{
    m_converting->startConverterAll();
}

void ConvertViewCtrl::clickCancelAll()
{
    // Used only if no dialogs are installed; it has to live to the end of the method because the
    // reference below may refer to it.
    ConvertDialogs fallback;
    ConvertDialogs &dialogs = m_dialogs ? *m_dialogs : fallback;
    const int answer = dialogs.question(
        Localizer::string(QStringLiteral("All tasks will be lost if you cancel the process right now, are you "
                                         "sure you want to cancel?")),
        Localizer::string(QStringLiteral("Cancel")), Localizer::string(QStringLiteral("No")));
    // Answer 1 belongs to the first button, Cancel, which here means cancelling the tasks. No, or
    // any other answer, leaves the conversion running.
    if (answer != 1)
        return;
    // Disabled before the call, to keep a second click out while the work is being stopped. The
    // next state report enables it again; if that report comes during the call, disabling
    // afterwards would leave the button grey.
    m_cancelAllBtn->setEnabled(false);
    m_converting->cancelConverterAll();
}

void ConvertViewCtrl::clickMergerAll()
{
    // The new value is the opposite of the stored one, not of the button's check mark, which the
    // click has already flipped. It is stored before setMergeSkin runs, because that reads the
    // setting back.
    const bool on = !ConvertPageSettings::mergeMode();
    ConvertPageSettings::setMergeMode(on);
    setMergeSkin();
    m_converting->setMergerAll(on);
}

void ConvertViewCtrl::setMergeSkin()
{
    skinSwitch(m_isMergerBtn, ConvertPageSettings::mergeMode());
}

void ConvertViewCtrl::clickHighSpeedMode()
{
    // Only turning the mode on asks first. Say it is off and the answer is 0: the setting stays
    // off, and the redraw takes back the check mark that the click has set. When the mode is on,
    // the question is skipped and it is simply turned off. With no explaining callback installed
    // it turns on at once.
    if (!ConvertPageSettings::highSpeed() && m_explainHighSpeed && m_explainHighSpeed(this) != 1) {
        setSpeedUPButton();
        return;
    }
    ConvertPageSettings::toggleHighSpeed();
    setSpeedUPButton();
}

void ConvertViewCtrl::setSpeedUPButton()
{
    // Does much the same as skinSwitch, but this switch has a pressed picture of its own while it
    // is off, Slice-picture-343_, so it is set up by hand.
    const bool on = ConvertPageSettings::highSpeed();
    MGHoverButton *toggle = m_btnOpenHighSpeedMode;
    toggle->setDrawMode(0);
    toggle->setImageName(QStringLiteral("MainSlice"));
    toggle->setNormalSliceName(on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_"));
    toggle->setHoverSliceName(on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_"));
    toggle->setDownSliceName(on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-343_"));
    toggle->setDisableSliceName(on ? QStringLiteral("Slice-picture-342_") : QStringLiteral("Slice-picture-340_"));
    toggle->setCheckable(true);
    toggle->setChecked(on);
    // The bolt has one picture for on and one for off, the same in every button state, and it is
    // not checkable.
    const QString bolt = on ? QStringLiteral("Slice-picture-197_") : QStringLiteral("Slice-picture-193_");
    m_btnLightning->setDrawMode(0);
    m_btnLightning->setImageName(QStringLiteral("MainSlice"));
    m_btnLightning->setNormalSliceName(bolt);
    m_btnLightning->setHoverSliceName(bolt);
    m_btnLightning->setDownSliceName(bolt);
    m_btnLightning->setDisableSliceName(bolt);
    toggle->update();
    m_btnLightning->update();
}

void ConvertViewCtrl::clickOutput()
{
    const QString folder = ConvertPageSettings::folderToReveal();
    // An empty path means there is no folder to reveal, and mkpath and the file manager are left
    // out.
    if (folder.isEmpty())
        return;
    // The default folder may not exist before the first conversion; the file manager needs it.
    QDir().mkpath(folder);
    CommonFunUI::showDirectoryInFinder(folder);
}

// --- Add and disc menus --------------------------------------------------------------------------

CMMenu &ConvertViewCtrl::loadFileMenu()
{
    // Built on first use, which is already in buildLayout, and then kept for the life of the page.
    // The button was given this very menu's address, so it must not be replaced without telling
    // the button.
    if (!m_loadFileMenu) {
        m_loadFileMenu = new CMMenu(this);
        m_loadFileMenu->addItemWithTitle(Localizer::string(QStringLiteral("Add Files")),
                                         [this](CMMenuItem *) { loaderFiles(); });
        m_loadFileMenu->addItemWithTitle(Localizer::string(QStringLiteral("Add Folder")),
                                         [this](CMMenuItem *) { loaderFolder(); });
        m_loadFileMenu->addSeparator();
        m_loadFileMenu->addItemWithTitle(Localizer::string(QStringLiteral("Add from Device")),
                                         [this](CMMenuItem *) { loaderMobileDevice(); });
        m_loadFileMenu->addItemWithTitle(Localizer::string(QStringLiteral("Add from Camcorder")),
                                         [this](CMMenuItem *) { loaderCameDevice(); });
    }
    return *m_loadFileMenu;
}

CMMenu &ConvertViewCtrl::loadDVDMenu()
{
    // The menu of the previous call is deleted, so a reference from an earlier call must not be
    // used after this. The guarded pointer is null the first time, and deleting null does nothing.
    delete m_loadDVDMenu.data();
    m_loadDVDMenu = new CMMenu(this);
    const QStringList discs = m_discs ? m_discs() : QStringList();
    for (const QString &disc : discs) {
        // The title is just the last part of the path, so a disc at /media/MOVIE is listed as
        // MOVIE. The full path travels as the represented object, and an entry without a title
        // does nothing when chosen.
        CMMenuItem *item = m_loadDVDMenu->addItemWithTitle(QFileInfo(disc).fileName(), [this](CMMenuItem *chosen) {
            if (!chosen->title().isEmpty())
                loaderDVDFilePath(chosen->representedObject().toString());
        });
        item->setRepresentedObject(disc);
    }
    // The separator divides discs from the fixed entries, so without discs it would stand alone at
    // the top.
    if (!discs.isEmpty())
        m_loadDVDMenu->addSeparator();
    // The number is the import type that loaderDVDWithType passes on to the list: 2 for a folder,
    // 3 for ISO and 4 for IFO files.
    m_loadDVDMenu->addItemWithTitle(Localizer::string(QStringLiteral("Load DVD Folder")),
                                    [this](CMMenuItem *) { loaderDVDWithType(2); });
    m_loadDVDMenu->addItemWithTitle(Localizer::string(QStringLiteral("Load ISO Files")),
                                    [this](CMMenuItem *) { loaderDVDWithType(3); });
    m_loadDVDMenu->addItemWithTitle(Localizer::string(QStringLiteral("Load IFO Files")),
                                    [this](CMMenuItem *) { loaderDVDWithType(4); });
    return *m_loadDVDMenu;
}

void ConvertViewCtrl::loaderFiles()
{
    switchDispalyContent(false);
    // Set before the import starts, so that it already holds while files are being loaded. Files
    // and folders use Mac, the phone route Device and the camcorder route Cam.
    m_converting->setStrLoadType(QStringLiteral("Mac"));
    m_converting->loaderFiles();
}

void ConvertViewCtrl::loaderFolder()
{
    switchDispalyContent(false);
    m_converting->setStrLoadType(QStringLiteral("Mac"));
    m_converting->loaderFolder();
}

void ConvertViewCtrl::loaderMobileDevice()
{
    // The tab is not changed yet, because nothing has been added: addMediaItemFormDevice turns to
    // the conversion list when the items arrive.
    m_converting->setStrLoadType(QStringLiteral("Device"));
    NotificationCenter::defaultCenter().post(QStringLiteral("AddMediaItemFromMobileDevicesNotification"), nullptr);
}

void ConvertViewCtrl::loaderCameDevice()
{
    m_converting->setStrLoadType(QStringLiteral("Cam"));
    // With a camcorder at hand its clips are shown by recording day; without one the device window
    // says how to connect one.
    if (CameraDeviceManager::sharedExists()
        && CameraDeviceManager::sharedCameraDeviceManager().cameraMediaItemCount() > 0 && m_openCamcorderBrowser) {
        // Reached only if the camera manager already exists, has at least one clip and a browser
        // has been installed. The existence test comes first, so the count is never asked for
        // without a manager.
        m_openCamcorderBrowser({});
        return;
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("AddMediaItemFromCamerDevicesNotification"), nullptr);
}

void ConvertViewCtrl::loaderDVDWithType(int importType)
{
    switchDispalyContent(false);
    m_converting->loaderDVDWithType(importType);
}

// --- Output folder -------------------------------------------------------------------------------

void ConvertViewCtrl::setSaveConvertPathPopUpButton()
{
    // The new menu belongs to the output button and is filled completely before it takes the old
    // one's place. The tags set on the entries are how updateDefaultSaveConvertPath finds them
    // afterwards.
    auto *menu = new CMMenu(QStringLiteral("ConvertPathMenu"), m_outputBtn);
    CMMenuItem *same = menu->addItemWithTitle(Localizer::string(QStringLiteral("Same As Source Folder")),
                                              [this](CMMenuItem *) { sameAsSourceFolderSelect(); });
    same->setTag(ConvertPageSettings::SameAsSourceItem);
    menu->addSeparator();
    // The default folder stays offered when another one was chosen.
    const ConvertPageSettings::OutputMenuState state = ConvertPageSettings::outputMenuState();
    if (state.convertedFolderShown) {
        CMMenuItem *converted
            = menu->addItemWithTitle(state.convertedFolderTitle, [this](CMMenuItem *) { convertedFolderSelect(); });
        converted->setTag(ConvertPageSettings::ConvertedFolderItem);
    }
    // The title is left empty on purpose: the call at the end of this method finds the entry by
    // its tag and gives it the present folder's name and tool tip.
    CMMenuItem *folder = menu->addItemWithTitle(QString(), [this](CMMenuItem *) { saveConvertPathSelect(); });
    folder->setTag(ConvertPageSettings::DefaultFolderItem);
    menu->addSeparator();
    CMMenuItem *other = menu->addItemWithTitle(Localizer::string(QStringLiteral("Other...")),
                                               [this](CMMenuItem *) { otherConvertPathSelect(); });
    other->setTag(ConvertPageSettings::OtherFolderItem);
    CMMenu *old = m_outputBtn->cmmenu();
    m_outputBtn->setCmmenu(menu);
    // The old menu goes only after the button has the new one, and with deleteLater, so that it
    // survives any event it may still be handling.
    if (old && old != menu)
        old->deleteLater();
    updateDefaultSaveConvertPath();
}

void ConvertViewCtrl::updateDefaultSaveConvertPath()
{
    CMMenu *menu = m_outputBtn->cmmenu();
    if (!menu)
        return;
    const ConvertPageSettings::OutputMenuState state = ConvertPageSettings::outputMenuState();
    // Both entries are used below without a null check, so every menu given to the output button
    // has to contain these two tags.
    CMMenuItem *folder = menu->itemWithTag(ConvertPageSettings::DefaultFolderItem);
    CMMenuItem *same = menu->itemWithTag(ConvertPageSettings::SameAsSourceItem);
    folder->setTitle(state.folderTitle);
    folder->setToolTip(ConvertPageSettings::outputFolder());
    m_openOutputBtn->setVisible(!state.openButtonHidden);
    // The mark follows the stored choice, not the last click. If the checked tag is
    // SameAsSourceItem, this entry gets 1 and the folder entry 0.
    same->setState(state.checkedTag == ConvertPageSettings::SameAsSourceItem ? 1 : 0);
    folder->setState(state.checkedTag == ConvertPageSettings::DefaultFolderItem ? 1 : 0);
    // Re-selecting the same item would not refresh a title that changed under it.
    m_outputBtn->setSelectedItem(nullptr);
    m_outputBtn->selectItemWithTag(state.checkedTag);
    m_outputBtn->setToolTip(ConvertPageSettings::outputFolder());
}

// The pop-up selects the chosen item after its action has run: the menu is brought back to the
// setting's state once that has happened.
void ConvertViewCtrl::sameAsSourceFolderSelect()
{
    ConvertPageSettings::setSameAsSource(true);
    QTimer::singleShot(0, this, &ConvertViewCtrl::updateDefaultSaveConvertPath);
}

void ConvertViewCtrl::saveConvertPathSelect()
{
    // Choosing the folder entry only switches off saving beside the source; the folder itself is
    // not changed.
    ConvertPageSettings::setSameAsSource(false);
    QTimer::singleShot(0, this, &ConvertViewCtrl::updateDefaultSaveConvertPath);
}

void ConvertViewCtrl::convertedFolderSelect()
{
    // Here the change of the setting waits as well, because a successful choice rebuilds the menu,
    // which should not happen while that menu is still running the action. If the choice fails,
    // only the marks and the title are put back.
    QTimer::singleShot(0, this, [this] {
        if (ConvertPageSettings::chooseDefaultOutputFolder())
            setSaveConvertPathPopUpButton();
        else
            updateDefaultSaveConvertPath();
    });
}

void ConvertViewCtrl::otherConvertPathSelect()
{
    // Opened from the event loop, after the button has finished selecting Other...; otherwise that
    // selection would come after the correction at the start of chooseOtherFolder and stay
    // visible.
    QTimer::singleShot(0, this, &ConvertViewCtrl::chooseOtherFolder);
}

void ConvertViewCtrl::chooseOtherFolder()
{
    // "Other..." is not a folder: show the real choice until the user has chosen.
    updateDefaultSaveConvertPath();
    if (!m_chooseFolder)
        return;
    // The answer may come after this method has returned, when the page may be gone. The guarded
    // pointer turns null in that case and the answer is dropped.
    QPointer<ConvertViewCtrl> self(this);
    m_chooseFolder(this, [self](const QString &folder) {
        if (!self)
            return;
        // An empty folder means that none was chosen: the setting stays and the button goes back
        // to showing it.
        if (folder.isEmpty()) {
            self->updateDefaultSaveConvertPath();
            return;
        }
        // On success the menu is rebuilt and not just refreshed, because the default folder may
        // now need an entry of its own beside the chosen one.
        if (ConvertPageSettings::chooseOutputFolder(folder)) {
            self->setSaveConvertPathPopUpButton();
            return;
        }
        IM_Logger::error(QStringLiteral("Output folder not writable: %1").arg(folder));
        // A failed choice is logged, told to the user and followed by a refresh, so the button
        // again shows the folder that is really in use.
        ConvertDialogs fallback;
        ConvertDialogs &dialogs = self->m_dialogs ? *self->m_dialogs : fallback;
        dialogs.showWarning(Localizer::string(QStringLiteral(
                                "No write privilege for the target directory, please specify a new directory.")),
                            QString());
        self->updateDefaultSaveConvertPath();
    });
}

// --- The conversion list's reports ---------------------------------------------------------------

void ConvertViewCtrl::convertingViewChangeConvertState(ConvertingViewCtrl &list, bool converting)
{
    // Any state report ends the waiting that clickCancelAll began when it disabled the button, so
    // the button can be used for the next run.
    if (!m_cancelAllBtn->isEnabled())
        m_cancelAllBtn->setEnabled(true);
    // Exactly one of the two buttons is visible after each report. While converting, the ways to
    // add files and the common format are locked too, and the list itself stops taking drops.
    m_converterAllBtn->setVisible(!converting);
    m_cancelAllBtn->setVisible(converting);
    m_loadFileBtn->setEnabled(!converting);
    m_loadDVDBtn->setEnabled(!converting);
    m_seleteFormatBtn->setEnabled(!converting);
    list.setCanDrog(!converting);
}

void ConvertViewCtrl::convertingViewChangeMergeEnabled(ConvertingViewCtrl &, bool enabled)
{
    m_isMergerBtn->setEnabled(enabled);
}

void ConvertViewCtrl::convertingViewConverterFinish(ConvertingViewCtrl &, IM_ConvertTask &task)
{
    // The mark announces a finished file that the user cannot see yet, so it is not needed while
    // the Converted tab is open. The task is handed to the converted list in either case.
    if (!isShowingConverted()) {
        m_badge = true;
        m_converteredBtn->setDrawRedOval(true);
    }
    m_converted->addConvertedMediaTask(task);
}

void ConvertViewCtrl::convertingViewConvertSameAsSource(ConvertingViewCtrl &)
{
    // The same menu entries stay on offer, so refreshing the marks and titles is enough and no
    // rebuild is needed.
    updateDefaultSaveConvertPath();
}

// --- Theme ---------------------------------------------------------------------------------------

void ConvertViewCtrl::applyTheme()
{
    // These labels and the two pop-up buttons below hold plain colour values, which would stay
    // those of the old theme, so they are handed new ones here.
    for (QLabel *label : {m_stateInfoLable, m_seleteFormatLable, m_highSpeedLable, m_mergerLable, m_outputTextField})
        colourLabel(label);
    for (MGPopupButton *button : {m_loadFileBtn, m_loadDVDBtn}) {
        button->changeShowArrow(true);
        button->changeTextColor(ThemeColor::colorWithSelector(QStringLiteral("commonTextColor")));
    }
    m_seleteFormatBtn->setTitleColor(ColorRef::theme(QStringLiteral("commonTextColor")));
    skinPullDown(m_outputBtn);
    // Has to follow skinPullDown, which sets another title colour that this one replaces.
    m_outputBtn->setTitleColor(ColorRef::theme(QStringLiteral("commonTextColor")));
    m_converterAllBtn->setButtonDisplayType(5);
    m_cancelAllBtn->setButtonDisplayType(5);
    m_openOutputBtn->setDrawMode(0);
    m_openOutputBtn->setImageName(QStringLiteral("MainSlice"));
    m_openOutputBtn->setNormalSliceName(QStringLiteral("Slice-picture-467_"));
    m_openOutputBtn->setHoverSliceName(QStringLiteral("Slice-picture-469_"));
    m_openOutputBtn->setDownSliceName(QStringLiteral("Slice-picture-471_"));
    m_searchField->theme();
    // The remaining calls read the stored settings, the shown tab and the scheduler again. That is
    // also how these controls get their first look, when the constructor ends with applyTheme.
    setMergeSkin();
    setSpeedUPButton();
    setConverterChangedImage();
    timeSchedulerValueDidChange(TimeSchedulerModel::share());
    update();
}
