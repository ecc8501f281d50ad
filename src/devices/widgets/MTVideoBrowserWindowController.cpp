/*
 * Keeps a camcorder menu, a clip grid and a check box in step with the camera manager, and ends
 * the sheet with a return code. The manager's add and delete reports lead to
 * initCameraParameter(), which rereads the list, prunes the kept clip dictionaries and refills the
 * menu; selecting a camcorder then gives the grid that camcorder's dictionary. m_sourceDict holds
 * one dictionary per serial number and shares it with the grid, so switching camcorders and back
 * finds the same entries again. The widgets must exist before the list is read, and endSheet()
 * must stop the reports before the owner hears of the close.
 */
#include "MTVideoBrowserWindowController.h"

#include "BundleImages.h"
#include "CMMenuItem.h"
#include "CameraDeviceManager.h"
#include "CustomPopUpButton.h"
#include "ImageBackgroundView.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MTMediaBrowserView.h"
#include "MTMediaBrowserViewController.h"
#include "MTPlayerViewController.h"
#include "MTVIdeoBrowserWindowContentView.h"
#include "MTVideoBrowserWindowControllerProtocal.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int FooterHeight = 53;

// Looks the title up itself, so callers pass the untranslated text.
MGHoverButton *makeSheetButton(QWidget *parent, const QString &title)
{
    auto *button = new MGHoverButton(parent);
    button->setTitle(Localizer::string(title));
    button->setTextColor(QColor(Qt::white));
    button->setBgColor(ThemeColor::accentColor());
    button->setFixedSize(96, 30);
    return button;
}

} // namespace

// The window is built first because filling the menu already uses the pop-up button, the grid and
// the check box. An empty camera list does not end the sheet here, since the window is not visible
// yet; showCustomDialog() deals with that case.
MTVideoBrowserWindowController::MTVideoBrowserWindowController(CameraDeviceManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager ? manager : &CameraDeviceManager::sharedCameraDeviceManager())
{
    buildWindow();
    initCameraParameter();
}

MTVideoBrowserWindowController::~MTVideoBrowserWindowController()
{
    // Reports stop first, and both delegates are cleared before their controllers go, so nothing
    // calls back into a half-destroyed object.
    followManager(false);
    if (m_playerViewController)
        m_playerViewController->setDelegate(nullptr);
    if (m_mediaBrowserViewController)
        m_mediaBrowserViewController->setDelegate(nullptr);
    // The player and the grid own their views; take them out of the window before it goes.
    m_playerViewController.reset();
    m_mediaBrowserViewController.reset();
    // The pointer is null if a parent widget has already destroyed the window, and deleting null
    // does nothing.
    delete m_window.data();
}

void MTVideoBrowserWindowController::followManager(bool follow)
{
    // Pairs each registration with one removal: initCameraParameter() asks to follow on every
    // camera report, yet the manager gets this delegate once.
    if (follow == m_following)
        return;
    m_following = follow;
    if (follow)
        m_manager->addDelegate(this);
    else
        m_manager->deleteDelegate(this);
}

void MTVideoBrowserWindowController::buildWindow()
{
    m_window = new QDialog;
    m_window->setObjectName(QStringLiteral("MTVideoBrowserWindow"));
    m_window->setWindowTitle(Localizer::string(QStringLiteral("Load Camcorder Files")));
    m_window->resize(800, 560);
    auto *background = new MTVIdeoBrowserWindowContentView(m_window);
    auto *windowLayout = new QVBoxLayout(m_window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(background);
    // Shows one page at a time: the browsing page is added below, and playMediaItem() adds the
    // player's view on first use.
    m_content = new QStackedLayout(background);

    m_videoBrowserView = new QWidget;
    m_videoBrowserView->setObjectName(QStringLiteral("VideoBrowserView"));
    auto *browse = new QVBoxLayout(m_videoBrowserView);
    browse->setContentsMargins(0, 0, 0, 0);
    browse->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(12, 8, 12, 8);
    m_cameraListPopUpButton = new CustomPopUpButton(m_videoBrowserView);
    m_cameraListPopUpButton->setAccessibleName(Localizer::string(QStringLiteral("Camcorder")));
    m_cameraListPopUpButton->setLeftImage(BundleImages::imageNamed(QStringLiteral("larger_output_leftPart")));
    m_cameraListPopUpButton->setMiddleImage(BundleImages::imageNamed(QStringLiteral("larger_output_middlePart")));
    m_cameraListPopUpButton->setRightImage(BundleImages::imageNamed(QStringLiteral("larger_output_rightPart")));
    m_cameraListPopUpButton->setFixedSize(280, 28);
    top->addStretch(1);
    top->addWidget(m_cameraListPopUpButton);
    top->addStretch(1);
    browse->addLayout(top);

    m_videoView = new QWidget(m_videoBrowserView);
    auto *grid = new QVBoxLayout(m_videoView);
    grid->setContentsMargins(0, 0, 0, 0);
    m_mediaBrowserViewController = std::make_unique<MTMediaBrowserViewController>();
    m_mediaBrowserViewController->setDelegate(this);
    grid->addWidget(m_mediaBrowserViewController->view());
    browse->addWidget(m_videoView, 1);

    m_imageBackGroundView = new ImageBackgroundView(m_videoBrowserView);
    m_imageBackGroundView->setFixedHeight(FooterHeight);
    // A missing footer picture falls back on a plain background colour.
    const QImage footer = BundleImages::imageNamed(QStringLiteral("footer_bg"));
    if (!footer.isNull())
        m_imageBackGroundView->setBackgroundImage(footer);
    else
        m_imageBackGroundView->setBackgroundColor(QColor(ThemeColor::backgroundColor()));
    auto *footerLayout = new QHBoxLayout(m_imageBackGroundView);
    footerLayout->setContentsMargins(16, 0, 16, 0);
    m_checkBox = new MGCheckButton(Localizer::string(QStringLiteral("Select All")), m_imageBackGroundView);
    m_checkBox->setTextColor(QColor(Qt::white));
    m_checkBox->setState(1);
    connect(m_checkBox, &QAbstractButton::clicked, this, [this] { selectAll(); });
    m_cancleButton = makeSheetButton(m_imageBackGroundView, QStringLiteral("Cancel"));
    m_loadButton = makeSheetButton(m_imageBackGroundView, QStringLiteral("Load"));
    connect(m_cancleButton, &QAbstractButton::clicked, this, [this] { cancle(); });
    connect(m_loadButton, &QAbstractButton::clicked, this, [this] { loadAll(); });
    footerLayout->addWidget(m_checkBox);
    footerLayout->addStretch(1);
    footerLayout->addWidget(m_cancleButton);
    footerLayout->addWidget(m_loadButton);
    browse->addWidget(m_imageBackGroundView);

    m_content->addWidget(m_videoBrowserView);
    m_content->setCurrentWidget(m_videoBrowserView);
    // Escape and the window's close box are a Cancel.
    connect(m_window, &QDialog::rejected, this, [this] { endSheet(0); });
}

// Does not wait for the user: open() returns at once, and the outcome arrives through the delegate
// and returnCode(). A controller whose sheet has ended cannot show it again, because m_ended is
// not reset.
int MTVideoBrowserWindowController::showCustomDialog(QWidget *parent)
{
    if (m_ended)
        return 0;
    if (parent) {
        // setParent() hides the widget as it moves it, so this has to come before open().
        m_window->setParent(parent, Qt::Sheet);
        m_window->setWindowModality(Qt::WindowModal);
    }
    if (m_cameraList.isEmpty()) {
        // The owner's windowDidClose() runs inside this call, before showCustomDialog() returns,
        // so the delegate must be set beforehand.
        endSheet(0);
        return 0;
    }
    m_window->open();
    m_window->raise();
    m_window->activateWindow();
    return 0;
}

QDialog *MTVideoBrowserWindowController::window() const
{
    return m_window;
}

// The order matters to the owner: the notification goes out first, then the clips are handed over,
// and windowDidClose() comes last. An empty selection is handed over too.
void MTVideoBrowserWindowController::loadAll()
{
    NotificationCenter::defaultCenter().post(QStringLiteral("LoadAVCHDToConverterNotification"), nullptr);
    const IM_MediaItemList items = getSelectedMediaItems();
    if (m_delegate)
        m_delegate->loadItemsWithThumbmail(items);
    endSheet(1);
}

void MTVideoBrowserWindowController::cancle()
{
    endSheet(0);
}

// The first call decides the return code. After Load has called endSheet(1), a late rejected
// signal calls endSheet(0) and stops at the flag, so the code stays 1 and the owner is told once.
void MTVideoBrowserWindowController::endSheet(int code)
{
    if (m_ended)
        return;
    m_ended = true;
    m_returnCode = code;
    // The player needs closing only while its page is on show; after playDidStop() the browsing
    // page is current again.
    if (m_playerViewController && m_content->currentWidget() != m_videoBrowserView)
        m_playerViewController->close();
    if (m_window)
        m_window->hide();
    windowShouldClose();
}

void MTVideoBrowserWindowController::windowShouldClose()
{
    // Unfollowing comes before the delegate call, so no camera report can arrive while the owner
    // handles the close. The delegate call stays the last step.
    followManager(false);
    if (m_delegate)
        m_delegate->windowDidClose();
}

void MTVideoBrowserWindowController::selectAll()
{
    if (m_checkBox->state() != 0)
        m_mediaBrowserViewController->selectAllVideos();
    else
        m_mediaBrowserViewController->unSelectAllVideos();
}

// Copies each clip, so the owner's list does not share its items with the grid.
IM_MediaItemList MTVideoBrowserWindowController::getSelectedMediaItems() const
{
    IM_MediaItemList copies;
    for (const IM_MediaItemPtr &item : m_mediaBrowserViewController->getSelectedItems())
        copies << item->copy();
    return copies;
}

// Hands out the shared clips themselves, ticked or not, in contrast to getSelectedMediaItems().
// The list is empty with no camcorder selected or before a dictionary has been built for it.
IM_MediaItemList MTVideoBrowserWindowController::getMediaItems() const
{
    IM_MediaItemList items;
    if (!m_selectedItem)
        return items;
    const MTMediaItemsByDatePtr dict = m_sourceDict.value(m_selectedItem->serialNumberID());
    if (!dict)
        return items;
    // The grid's order, so that next and previous in the player walk the clips as the grid shows them.
    for (const QString &key : MTMediaBrowserViewController::sortedDateKeys(dict->keys())) {
        for (const MTMediaItemPtr &entry : dict->value(key))
            items << entry->mediaItem();
    }
    return items;
}

// Searches the manager's present list rather than m_cameraList. An unknown serial number leaves
// the selection as it was.
void MTVideoBrowserWindowController::setSelectedCameraID(const QString &serial)
{
    for (int i = 0; i < m_manager->cameraMediaItemCount(); ++i) {
        const CameraMediaItemPtr camera = m_manager->cameraMediaItemAtIndex(i);
        if (camera && camera->serialNumberID() == serial) {
            setSelectedCameraMediaItem(camera);
            return;
        }
    }
}

// Compares pointers, not serial numbers, and returns early for the camcorder already selected.
// Null clears the selection but leaves the menu and grid as they are until the next reload, which
// notifyMediaVideoDeleteItem() relies on.
void MTVideoBrowserWindowController::setSelectedCameraMediaItem(const CameraMediaItemPtr &camera)
{
    if (camera == m_selectedItem)
        return;
    // Set before updateCameraItemMenu() runs, because that method picks the last camcorder when
    // nothing is selected and would call back here.
    m_selectedItem = camera;
    if (m_selectedItem && m_mediaBrowserViewController) {
        updateCameraItemMenu();
        updateSelectedCameraView();
    }
}

// The result is the key under which updateSelectedCameraView() groups clips and by which
// notifyUpdataThumbnail() finds their section, so both must keep going through this method.
QString MTVideoBrowserWindowController::getFileCreateStr(const IM_MediaItem &item)
{
    return item.createAt().toString(QStringLiteral("yyyy-MM-dd"));
}

void MTVideoBrowserWindowController::centerToMainWindow(QWidget *window)
{
    if (!window)
        return;
    QWidget *main = QApplication::activeWindow();
    // If the window to be centred is itself the active one, its parent's top-level window serves
    // as the reference, since centring a window on itself would not move it.
    if (main == window)
        main = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QRect frame = main ? main->frameGeometry() : QRect();
    QRect target = window->frameGeometry();
    // For a main frame at (100, 100) of 1000 x 700 the centre is (599, 449), and a window frame of
    // 800 x 560 lands with its top left at (200, 170).
    target.moveCenter(frame.center());
    window->move(target.topLeft());
}

CustomPopUpButton *MTVideoBrowserWindowController::cameraListPopUpButton() const
{
    return m_cameraListPopUpButton;
}

MGCheckButton *MTVideoBrowserWindowController::selectAllCheckBox() const
{
    return m_checkBox;
}

MGHoverButton *MTVideoBrowserWindowController::loadButton() const
{
    return m_loadButton;
}

MGHoverButton *MTVideoBrowserWindowController::cancelButton() const
{
    return m_cancleButton;
}

QWidget *MTVideoBrowserWindowController::videoBrowserView() const
{
    return m_videoBrowserView;
}

QWidget *MTVideoBrowserWindowController::currentContentView() const
{
    return m_content ? m_content->currentWidget() : nullptr;
}

void MTVideoBrowserWindowController::initCameraParameter()
{
    m_cameraList.clear();
    for (int i = 0; i < m_manager->cameraMediaItemCount(); ++i) {
        // Null entries are left out here, so the loops over m_cameraList can use each camcorder
        // without a check.
        if (const CameraMediaItemPtr camera = m_manager->cameraMediaItemAtIndex(i))
            m_cameraList << camera;
    }
    // Once the sheet has ended, rereading the list must not register with the manager again.
    if (!m_ended)
        followManager(true);
    clearSourceDict();
    reloadPopupButtonMune();
}

void MTVideoBrowserWindowController::clearSourceDict()
{
    QSet<QString> present;
    for (const CameraMediaItemPtr &camera : std::as_const(m_cameraList))
        present.insert(camera->serialNumberID());
    // erase() returns the iterator of the next entry, so the loop advances by itself only when it
    // keeps one.
    for (auto it = m_sourceDict.begin(); it != m_sourceDict.end();) {
        if (!present.contains(it.key()))
            it = m_sourceDict.erase(it);
        else
            ++it;
    }
}

void MTVideoBrowserWindowController::reloadPopupButtonMune()
{
    m_cameraListPopUpButton->removeAllItems();
    for (const CameraMediaItemPtr &camera : std::as_const(m_cameraList)) {
        // Without a vendor name the product name stands alone, which avoids a leading blank.
        const QString title = !camera->vendorName().isEmpty()
            ? QStringLiteral("%1 %2").arg(camera->vendorName(), camera->productName())
            : camera->productName();
        const QString serial = camera->serialNumberID();
        // The action holds the serial number instead of the camcorder, so a click is looked up in
        // the current list and does nothing if that camcorder has gone.
        CMMenuItem *item = m_cameraListPopUpButton->addItemWithTitle(
            title, [this, serial](CMMenuItem *) { cameraItemChanged(serial); });
        item->setRepresentedObject(serial);
    }
    m_cameraListPopUpButton->setTitleAttribute({std::nullopt, QColor(Qt::white)});

    // A selection that left the list is dropped with it.
    if (m_selectedItem && !m_cameraList.contains(m_selectedItem))
        m_selectedItem.reset();
    if (!m_selectedItem) {
        // With no camcorder left the grid is emptied, and a sheet on show ends as a Cancel. The
        // visibility test spares the call made from the constructor.
        if (m_cameraList.isEmpty()) {
            m_mediaBrowserViewController->changedDataSource(nullptr);
            if (m_window && m_window->isVisible())
                cancle();
            return;
        }
        // The last camcorder in the list is the default. This call refreshes the menu and the grid
        // itself, hence the return.
        setSelectedCameraMediaItem(m_cameraList.last());
        return;
    }
    // The selection survived, but the menu was emptied and refilled above, so its entry has to be
    // selected again.
    updateCameraItemMenu();
    updateSelectedCameraView();
}

void MTVideoBrowserWindowController::cameraItemChanged(const QString &serial)
{
    for (const CameraMediaItemPtr &camera : std::as_const(m_cameraList)) {
        if (camera->serialNumberID() == serial) {
            setSelectedCameraMediaItem(camera);
            return;
        }
    }
}

void MTVideoBrowserWindowController::updateCameraItemMenu()
{
    if (!m_selectedItem) {
        if (!m_cameraList.isEmpty())
            setSelectedCameraMediaItem(m_cameraList.last());
        return;
    }
    // Finds the entry by the serial number stored in it, as titles can be alike when two
    // camcorders are the same model. An entry already selected is not selected again.
    for (int i = 0; i < m_cameraListPopUpButton->numberOfItems(); ++i) {
        if (m_cameraListPopUpButton->itemAtIndex(i)->representedObject().toString()
            == m_selectedItem->serialNumberID()) {
            if (m_cameraListPopUpButton->indexOfSelectedItem() != i)
                m_cameraListPopUpButton->selectItemAtIndex(i);
            return;
        }
    }
}

// Builds a camcorder's dictionary on first show and reuses it afterwards; making it anew would
// replace the MTMediaItem entries and lose their ticks. Three clips, two of them from one day,
// give two keys with lists of two and one, each in the camcorder's own order.
void MTVideoBrowserWindowController::updateSelectedCameraView()
{
    if (!m_selectedItem) {
        m_mediaBrowserViewController->changedDataSource(nullptr);
        return;
    }
    const QString serial = m_selectedItem->serialNumberID();
    MTMediaItemsByDatePtr dict = m_sourceDict.value(serial);
    if (!dict) {
        dict = std::make_shared<MTMediaItemsByDate>();
        for (int i = 0; i < m_selectedItem->videoItemCount(); ++i) {
            const IM_MediaItemPtr clip = m_selectedItem->videoItemAtIndex(i);
            if (!clip)
                continue;
            (*dict)[getFileCreateStr(*clip)] << std::make_shared<MTMediaItem>(clip);
        }
        m_sourceDict.insert(serial, dict);
    }
    // The grid needs the new dictionary before the check box is set, because the unticked clips
    // are asked of the grid.
    m_mediaBrowserViewController->changedDataSource(dict);
    // "Select All" tells whether this camcorder's clips are all ticked.
    m_checkBox->setState(m_mediaBrowserViewController->notSelectedItems().isEmpty() ? 1 : 0);
}

void MTVideoBrowserWindowController::notifyMediaVideoAddItem(const CameraMediaItemPtr &source)
{
    // A camcorder shown while it was still loading had no clips then: what was kept for it is made
    // again from its clips now (ticks made on a complete list stay).
    bool stale = false;
    if (source) {
        const MTMediaItemsByDatePtr kept = m_sourceDict.value(source->serialNumberID());
        qsizetype keptCount = 0;
        if (kept) {
            for (const QList<MTMediaItemPtr> &day : std::as_const(*kept))
                keptCount += day.size();
        }
        // Only the counts are compared. A camcorder kept with 0 clips that now has 12 is stale and
        // is rebuilt; one kept with 12 that still has 12 keeps its dictionary.
        stale = kept && keptCount != source->videoItemCount();
        if (stale)
            m_sourceDict.remove(source->serialNumberID());
    }
    // The stale dictionary has to be gone by now, since the reload in this call reuses whatever is
    // still kept for the selected camcorder.
    initCameraParameter();
    if (stale && source == m_selectedItem)
        updateSelectedCameraView();
    else
        setSelectedCameraMediaItem(source);
}

// Clearing the selection first makes the reload choose the last camcorder in the list, whichever
// one was reported. Dictionaries of camcorders still in the list stay.
void MTVideoBrowserWindowController::notifyMediaVideoDeleteItem(const CameraMediaItemPtr &)
{
    setSelectedCameraMediaItem(nullptr);
    initCameraParameter();
}

// Refreshes a single cell. The clip is looked for in the selected camcorder's dictionary, so a
// clip that is not there changes nothing.
void MTVideoBrowserWindowController::notifyUpdataThumbnail(const CameraMediaItemPtr &, const IM_MediaItemPtr &item)
{
    if (!m_selectedItem || !item)
        return;
    const MTMediaItemsByDatePtr dict = m_sourceDict.value(m_selectedItem->serialNumberID());
    // Section and row are valid only for the dictionary the grid is showing, so any other one ends
    // the search.
    if (!dict || dict != m_mediaBrowserViewController->getDict())
        return;
    const QStringList keys = m_mediaBrowserViewController->getSortedKeys();
    const qsizetype section = keys.indexOf(getFileCreateStr(*item));
    if (section < 0)
        return;
    const QList<MTMediaItemPtr> day = dict->value(keys.at(section));
    for (int row = 0; row < day.size(); ++row) {
        if (day.at(row)->mediaItem() == item) {
            // The section is the day's place among the sorted keys and the row the clip's place
            // within that day: the second clip of the second day is section 1, row 1.
            m_mediaBrowserViewController->updateRowAtIndexPath(MTIndexPath::row(int(section), row));
            return;
        }
    }
}

void MTVideoBrowserWindowController::allVideoDidSelected()
{
    m_checkBox->setState(1);
}

void MTVideoBrowserWindowController::anyVideoDidDiselected()
{
    m_checkBox->setState(0);
}

// The player is made on the first play and kept for later ones. Its list is set before playback
// starts, so that next and previous have clips to walk through.
void MTVideoBrowserWindowController::playMediaItem(const IM_MediaItemPtr &item)
{
    if (!m_playerViewController) {
        m_playerViewController = std::make_unique<MTPlayerViewController>();
        m_playerViewController->setDelegate(this);
        m_content->addWidget(m_playerViewController->view());
    }
    m_content->setCurrentWidget(m_playerViewController->view());
    m_playerViewController->setMediaItems(getMediaItems());
    m_playerViewController->playMediaItem(item);
}

void MTVideoBrowserWindowController::playDidStop()
{
    m_content->setCurrentWidget(m_videoBrowserView);
}
