/*
 * Runs the batch converter dialog: it collects images, lets the user set format, options, crop and
 * effects, and hands the checked ones to a shared conversion manager. Paths from the panel or a
 * drop go through loadPaths to a worker and an image loader, then endLoad and addImageItems to
 * setContents, which rebuilds the grid. Cell i shows item i, and selection is kept as indexes into
 * that same list. Slow work runs off the main thread and returns to it before touching widgets.
 * Questions and nested dialogs go through the replaceable functions in m_prompts.
 */
#include "ImageConverterWndCtrl.h"

#include "CommonFunUI.h"
#include "CustomizeScroller.h"
#include "GlobalQueue.h"
#include "ICCollectionViewItem.h"
#include "ImageAttributeWndCtrl.h"
#include "ImageConverterManager.h"
#include "ImageIOHelper.h"
#include "ImageOutputNaming.h"
#include "ImagePreviewWndCtrl.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "MediaLoaderCtr.h"
#include "MediaLoaderSheetPresenter.h"
#include "PhotoEditWindowCtl.h"
#include "QualitySettingWndCtrl.h"
#include "ThemeColor.h"
#include "UserDefaults.h"
#include "WidgetHelpers.h"
#include "ZQImageLoader.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The import front end's type for images chosen in its panel.
constexpr int kImageImportType = 13;

// The user's choice is stored under this key, so renaming it would lose the remembered format.
const QString kOutputFormatKey = QStringLiteral("kICOutputFormat");
const QString kImagePathKey = QStringLiteral("imagePath");
// Serves both as the grid's spacing and in the column count of relayoutGrid, which must agree.
constexpr int kCellSpacing = 8;

// The English text is itself the key for the translation, so rewording a call also changes the
// lookup. It is read as UTF-8 because the question about deleting a task ends in a full-width
// question mark, which Latin-1 would garble.
QString converterText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

// Gives an empty rectangle when there is no main window.
QRect mainWindowFrame()
{
    QWidget *main = WidgetHelpers::applicationMainWindow();
    return main ? main->frameGeometry() : QRect();
}

MGHoverButton *barButton(QWidget *parent, const char *title, int displayType)
{
    auto *button = new MGHoverButton(parent);
    button->setButtonDisplayType(displayType);
    button->setTitle(converterText(title));
    button->setMinimumSize(96, 28);
    return button;
}

// Judges by the file name alone, so it is cheap enough for a drag. The last suffix counts and its
// case does not: holiday.old.JPG is tested as jpg.
bool isReadableImagePath(const QString &path)
{
    return ImageIOHelper::readableExts().contains(QFileInfo(path).suffix().toLower());
}

// Builds the dialogs used in normal running. chooseImages is missing here because it needs a
// presenter tied to the window; the constructor adds it.
ImageConverterWndCtrl::Prompts defaultConverterPrompts()
{
    ImageConverterWndCtrl::Prompts p;
    // Anything but the Yes button counts as a refusal.
    p.confirm = [](QWidget *, const QString &question) {
        return MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
                   question, QString(), converterText("Yes"), converterText("No"), true, mainWindowFrame())
            == MGMessageBox::DefaultButton;
    };
    p.warn = [](QWidget *, const QString &message) {
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(message, QString(), QString(), converterText("OK"),
                                                                   QImage(), mainWindowFrame());
    };
    p.warnList = [](QWidget *, const QString &message, const QStringList &lines) {
        MGMessageBox box;
        box.setMessage(message);
        box.setDetails(lines);
        box.setDefaultButton(converterText("OK"));
        box.setHiddenOtherButton();
        box.setFrameOriginWithParentRect(mainWindowFrame());
        box.runModal();
    };
    p.chooseFolder = [](QWidget *parent) {
        // Cancelling gives an empty string, which otherConvertPathSelect takes as no change.
        return QFileDialog::getExistingDirectory(parent, converterText("Output:"), QString(),
                                                 QFileDialog::ShowDirsOnly);
    };
    p.reveal = [](const QString &path, bool isFolder) {
        if (isFolder)
            CommonFunUI::showDirectoryInFinder(path);
        else
            CommonFunUI::showFileInFinder(path);
    };
    // Returns the dialog's result code; the settings and edit commands take 1 as accepted and undo
    // their changes on any other value.
    p.runModal = [](QDialog &dialog) {
        // A sheet placed by the window keeps its place.
        if (!dialog.testAttribute(Qt::WA_Moved))
            WidgetHelpers::moveWindowToCenter(&dialog, mainWindowFrame());
        return dialog.exec();
    };
    return p;
}

} // namespace

ImageConverterWndCtrl::ImageConverterWndCtrl(QWidget *parent)
    : QDialog(parent)
    , m_prompts(defaultConverterPrompts())
{
    // The import front end's panel for images: it remembers its folder and takes folders.
    m_prompts.chooseImages = [this](QWidget *, std::function<void(const QStringList &)> done) {
        // The presenter is made at the first import and then kept for later ones.
        if (!m_importPresenter)
            m_importPresenter = std::make_unique<MediaLoaderSheetPresenter>(this);
        MediaLoaderCtr::runImportPanel(kImageImportType, *m_importPresenter,
                                       [done = std::move(done)](const QStringList &chosen, int) { done(chosen); });
    };
    setWindowTitle(converterText("Image Converter"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setAcceptDrops(true);
    WidgetHelpers::fillBackground(*this, ThemeColor::imageConverterBGColor());
    resize(820, 600);
    // Options for all images while the list is empty; the first images added replace them in
    // addImageItems.
    m_convertOpts[IM_ImageItemCtrl::kQualityKey] = 1;

    // Top: the output type for all images.
    auto *top = new QHBoxLayout;
    auto *typeLabel = new QLabel(converterText("Convert all images to"), this);
    typeLabel->setToolTip(typeLabel->text());
    m_btnOutputFormats = new QComboBox(this);
    m_btnOutputFormats->setAccessibleName(typeLabel->text());
    top->addWidget(typeLabel);
    top->addWidget(m_btnOutputFormats);
    top->addStretch();
    m_btnSettings = new MGHoverButton(this);
    m_btnSettings->setImageName(QStringLiteral("TBFuctions"));
    m_btnSettings->setDrawMode(0);
    m_btnSettings->setNormalSliceName(QStringLiteral("SettingsN"));
    m_btnSettings->setHoverSliceName(QStringLiteral("SettingsH"));
    m_btnSettings->setDownSliceName(QStringLiteral("SettingsP"));
    m_btnSettings->setDisableSliceName(QStringLiteral("SettingsD"));
    m_btnSettings->setToolTip(converterText("Settings"));
    m_btnSettings->setAccessibleName(m_btnSettings->toolTip());
    m_btnSettings->setFixedSize(28, 28);
    top->addWidget(m_btnSettings);

    // The content: the start view or the grid.
    m_contentBox = new QStackedWidget(this);
    m_startView = new QWidget(m_contentBox);
    auto *start = new QVBoxLayout(m_startView);
    auto *startText = new QLabel(converterText("Add or Drag files here to start conversion."), m_startView);
    startText->setAlignment(Qt::AlignCenter);
    MGHoverButton *startButton = barButton(m_startView, "Add Images", 5);
    start->addStretch();
    start->addWidget(startText);
    start->addWidget(startButton, 0, Qt::AlignHCenter);
    start->addStretch();
    m_containerView = new QScrollArea(m_contentBox);
    CustomizeScroller::installOn(m_containerView);
    // The host widget follows the viewport's width, which is also the width relayoutGrid divides
    // into columns.
    m_containerView->setWidgetResizable(true);
    m_gridHost = new QWidget(m_containerView);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setSpacing(kCellSpacing);
    // Keeps the cells packed in the top left corner when they don't fill the view; otherwise the
    // grid would spread them over the spare room.
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_containerView->setWidget(m_gridHost);
    m_contentBox->addWidget(m_startView);
    m_contentBox->addWidget(m_containerView);

    // Bottom: list commands, the output folder and Convert All.
    auto *bottom = new QHBoxLayout;
    m_btnAddImages = barButton(this, "Add Images", 4);
    m_btnDeleteAll = barButton(this, "Delete All", 4);
    m_btnSelectAll = new MGCheckButton(converterText("Select All"), this);
    m_btnSelectAll->setTextColor(ThemeColor::commonTextColor());
    bottom->addWidget(m_btnAddImages);
    bottom->addWidget(m_btnDeleteAll);
    bottom->addWidget(m_btnSelectAll);
    bottom->addStretch();
    bottom->addWidget(new QLabel(converterText("Output:"), this));
    m_btnOutputPaths = new QComboBox(this);
    m_btnOutputPaths->setAccessibleName(converterText("Output:"));
    bottom->addWidget(m_btnOutputPaths);
    MGHoverButton *openOutput = new MGHoverButton(this);
    openOutput->setImageName(QStringLiteral("MainSlice"));
    openOutput->setDrawMode(0);
    openOutput->setNormalSliceName(QStringLiteral("Slice-picture-467_"));
    openOutput->setHoverSliceName(QStringLiteral("Slice-picture-469_"));
    openOutput->setDownSliceName(QStringLiteral("Slice-picture-471_"));
    openOutput->setToolTip(converterText("Open output folder"));
    openOutput->setAccessibleName(openOutput->toolTip());
    openOutput->setFixedSize(28, 28);
    bottom->addWidget(openOutput);
    m_btnConvertAll = barButton(this, "Convert All", 5);
    bottom->addWidget(m_btnConvertAll);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_contentBox, 1);
    layout->addLayout(bottom);

    connect(startButton, &QAbstractButton::clicked, this, [this] { loadFiles(); });
    connect(m_btnAddImages, &QAbstractButton::clicked, this, [this] { loadFiles(); });
    connect(m_btnDeleteAll, &QAbstractButton::clicked, this, [this] { clickBtnDeleteAll(); });
    // The button's state is read after the click has changed it, so the new state is what every
    // image receives.
    connect(m_btnSelectAll, &QAbstractButton::clicked, this,
            [this] { clickBtnCheckAll(m_btnSelectAll->state() == 1); });
    // A null item means the options of all images.
    connect(m_btnSettings, &QAbstractButton::clicked, this, [this] { clickBtnSettings(nullptr); });
    connect(m_btnConvertAll, &QAbstractButton::clicked, this, [this] { clickBtnConvertAll(); });
    connect(openOutput, &QAbstractButton::clicked, this, [this] { location(false); });

    setupOutputFormats();
    setupOutputPaths();
    // activated comes from a user's choice and not from setCurrentIndex, so the code can move
    // either combo box without setting off its handler again.
    connect(m_btnOutputFormats, &QComboBox::activated, this,
            [this](int index) { selectOutputFormat(m_btnOutputFormats->itemData(index).toString()); });
    connect(m_btnOutputPaths, &QComboBox::activated, this, [this](int index) {
        if (m_btnOutputPaths->itemData(index).toString() == QLatin1String("other"))
            otherConvertPathSelect();
    });

    // The progress sheet of a batch.
    m_wndIndicator = new QDialog(this);
    // The sheet blocks this window and not the whole program.
    m_wndIndicator->setWindowModality(Qt::WindowModal);
    WidgetHelpers::fillBackground(*m_wndIndicator, Qt::white);
    auto *sheet = new QVBoxLayout(m_wndIndicator);
    m_lblIndicatorTitle = new QLabel(m_wndIndicator);
    m_lblIndicatorValue = new QLabel(m_wndIndicator);
    m_progressIndicator = new QProgressBar(m_wndIndicator);
    MGHoverButton *cancel = barButton(m_wndIndicator, "Cancel", 4);
    sheet->addWidget(m_lblIndicatorTitle);
    sheet->addWidget(m_progressIndicator);
    sheet->addWidget(m_lblIndicatorValue);
    sheet->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QAbstractButton::clicked, this, [this] { clickBtnCancel(); });
    // Closing the sheet while images convert cancels the rest.
    connect(m_wndIndicator, &QDialog::rejected, this, [this] {
        if (m_converting)
            clickBtnCancel();
    });

    // Comes last because it reaches reload and flushButtons, which use the grid, the content stack
    // and the bar buttons made above.
    setContents({});
}

ImageConverterWndCtrl::~ImageConverterWndCtrl()
{
    *m_alive = false;
    // The manager is shared and outlives the window, so it must not keep a pointer to it. Another
    // delegate's batch is left alone: cancelling and clearing happen just when this window is the
    // delegate.
    ImageConverterManager &manager = ImageConverterManager::sharedManager();
    if (manager.delegate() == this) {
        manager.cancelConvert();
        manager.setDelegate(nullptr);
    }
}

// Replaces the whole set, including the chooseImages made by the constructor. An empty
// chooseImages or chooseFolder is tolerated, and an empty warnList falls back to warn; confirm,
// reveal and runModal are called without a test and must be set.
void ImageConverterWndCtrl::setPrompts(Prompts prompts)
{
    m_prompts = std::move(prompts);
}

// Centres a sheet on its owner and then clamps it to the screen. With an owner at x 1000 and 820
// wide, a 400 wide sheet is centred at 1210; on a screen 1600 wide starting at 0 it moves to 1200.
// The + 1 is needed because right() and bottom() name the last pixel inside. The outer max decides
// last, so a sheet larger than the screen keeps its top left corner visible.
QPoint ImageConverterWndCtrl::sheetOrigin(const QSize &sheet, const QRect &owner, const QRect &screen)
{
    QPoint origin(owner.x() + (owner.width() - sheet.width()) / 2, owner.y() + (owner.height() - sheet.height()) / 2);
    if (screen.isEmpty())
        return origin;
    // Shifted left (or up) when it would end past the screen, but never past its left (top) edge.
    origin.setX(std::max(screen.left(), std::min(origin.x(), screen.right() + 1 - sheet.width())));
    origin.setY(std::max(screen.top(), std::min(origin.y(), screen.bottom() + 1 - sheet.height())));
    return origin;
}

int ImageConverterWndCtrl::runModal()
{
    WidgetHelpers::moveWindowToCenter(this, mainWindowFrame());
    return exec();
}

// --- Output type and folder -----------------------------------------------------------------------------

QStringList ImageConverterWndCtrl::offeredOutputFormats() const
{
    // Keeps the order of writableTypes, which becomes the order of the combo box; its first entry
    // is the default.
    QStringList types;
    for (const QString &type : ImageIOHelper::writableTypes()) {
        if (!ImageIOHelper::unsupportedTypes().contains(type))
            types << type;
    }
    return types;
}

void ImageConverterWndCtrl::setupOutputFormats()
{
    m_btnOutputFormats->clear();
    for (const QString &type : offeredOutputFormats())
        m_btnOutputFormats->addItem(ImageIOHelper::ImageIOLocalizedString(type), type);
    // findData gives -1 when nothing is stored or the stored type is no longer offered; the first
    // entry is taken then.
    const int stored = m_btnOutputFormats->findData(UserDefaults::standard().stringForKey(kOutputFormatKey));
    m_btnOutputFormats->setCurrentIndex(stored >= 0 ? stored : 0);
    // selectOutputFormat compares against this member to notice a change, so it has to match the
    // combo box from the start.
    m_outputFormat = selectedOutputFormat();
}

QString ImageConverterWndCtrl::selectedOutputFormat() const
{
    const QString type = m_btnOutputFormats->currentData().toString();
    // With no entry in the combo box the current data is empty, and JPEG stands in so that the
    // output type is never blank.
    return type.isEmpty() ? QStringLiteral("public.jpeg") : type;
}

void ImageConverterWndCtrl::selectOutputFormat(const QString &type)
{
    const int index = m_btnOutputFormats->findData(type);
    // A type that is not offered changes nothing.
    if (index < 0)
        return;
    m_btnOutputFormats->setCurrentIndex(index);
    // When the user picks an entry the combo box has already moved, so its index can't reveal a
    // change. The remembered m_outputFormat does, and choosing the same type again leaves finished
    // items as they are.
    if (selectedOutputFormat() == m_outputFormat)
        return;
    m_outputFormat = selectedOutputFormat();
    UserDefaults::standard().setObject(kOutputFormatKey, m_outputFormat);
    // Earlier results were made in the old type, so each item goes back to Ready, which also takes
    // away its badge at the reload below.
    for (const IM_ImageItemCtrlPtr &item : std::as_const(m_imgItems)) {
        item->setOutputFormat(m_outputFormat);
        item->setStatus(IM_ImageItemCtrl::Ready);
    }
    reload();
}

// Prefers the remembered folder and otherwise builds a default one under Pictures. The path need
// not exist yet, since clickBtnConvertAll creates it. The three parts go into one arg call, so a
// percent sign in the Pictures path is not mistaken for a placeholder.
QString ImageConverterWndCtrl::outputPath() const
{
    const QString remembered = CommonFunUI::dirForPreferencesKey(kImagePathKey);
    if (!remembered.isEmpty())
        return remembered;
    return QStringLiteral("%1/%2 %3")
        .arg(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QStringLiteral("Pelliqo"),
             QStringLiteral("Vantiqa"));
}

QString ImageConverterWndCtrl::outputExt() const
{
    return ImageIOHelper::preferredExtension(m_outputFormat);
}

// Entry 0 is the current folder, 1 the separator and 2 the way to another folder. The handlers
// tell them apart by item data, while index 0 is used to go back to the folder.
void ImageConverterWndCtrl::setupOutputPaths()
{
    m_btnOutputPaths->clear();
    m_btnOutputPaths->addItem(QFileInfo(outputPath()).fileName(), QStringLiteral("folder"));
    // The entry shows just the last part of the path, so the full path is given as its tooltip.
    m_btnOutputPaths->setItemData(0, outputPath(), Qt::ToolTipRole);
    m_btnOutputPaths->insertSeparator(1);
    m_btnOutputPaths->addItem(converterText("Other..."), QStringLiteral("other"));
    m_btnOutputPaths->setCurrentIndex(0);
}

// Runs when the entry for another folder is already the current one, so every way out has to put
// index 0 back: setupOutputPaths does so after a good choice, the last line after a cancel or a
// warning.
void ImageConverterWndCtrl::otherConvertPathSelect()
{
    const QString folder = m_prompts.chooseFolder ? m_prompts.chooseFolder(this) : QString();
    if (!folder.isEmpty()) {
        const QFileInfo info(folder);
        // The folder is tested before it is stored, so a refused choice leaves the remembered one
        // in force.
        if (info.isDir() && info.isWritable()) {
            UserDefaults::standard().setObject(QStringLiteral("ConvertSameAsSource"), false);
            CommonFunUI::setDir(folder, kImagePathKey);
            setupOutputPaths();
            return;
        }
        m_prompts.warn(this,
                       converterText("No write privilege for the target directory, please specify a new "
                                     "directory."));
    }
    m_btnOutputPaths->setCurrentIndex(0);
}

// --- The list ------------------------------------------------------------------------------------------

void ImageConverterWndCtrl::setContents(const QList<IM_ImageItemCtrlPtr> &items)
{
    m_imgItems = items;
    // The selection holds positions, and those may mean other images in the new list.
    m_selected.clear();
    for (int i = 0; i < m_imgItems.size(); ++i)
        m_imgItems[i]->setIsFirstColumn(i == 0);
    m_contentBox->setCurrentWidget(m_imgItems.isEmpty() ? m_startView : static_cast<QWidget *>(m_containerView));
    reload();
}

void ImageConverterWndCtrl::addImageItems(const QList<IM_ImageItemCtrlPtr> &items)
{
    if (items.isEmpty())
        return;
    // Images entering an empty list bring their options with them: the first one's become the
    // starting point for the settings of all. Later additions leave m_convertOpts alone and keep
    // their own options.
    if (m_imgItems.isEmpty())
        m_convertOpts = items.first()->convertOpts();
    // New items take on the type already chosen in the combo box, whatever they were created with.
    for (const IM_ImageItemCtrlPtr &item : items)
        item->setOutputFormat(m_outputFormat);
    setContents(m_imgItems + items);
}

// Matches by the shared item and not by position, so callers may gather items first and ask the
// user afterwards. The remaining images keep their order.
void ImageConverterWndCtrl::removeImageItems(const QList<IM_ImageItemCtrlPtr> &items)
{
    QList<IM_ImageItemCtrlPtr> kept;
    for (const IM_ImageItemCtrlPtr &item : std::as_const(m_imgItems)) {
        if (!items.contains(item))
            kept << item;
    }
    setContents(kept);
}

// Makes the number of cells equal to the number of items and refills all of them. With 5 cells and
// 3 items the last 2 cells are deleted and the first 3 are given their items anew. After this a
// cell's position in m_cells is its item's position in m_imgItems, which the click and command
// handlers depend on.
void ImageConverterWndCtrl::reload()
{
    while (m_cells.size() > m_imgItems.size())
        delete m_cells.takeLast();
    while (m_cells.size() < m_imgItems.size()) {
        auto *cell = new ICCollectionViewItem(m_gridHost);
        // The position is looked up when the command arrives. An unknown cell gives -1, which
        // collectionViewDidSendCommand ignores.
        cell->setCommandHandler([this](int command, ICCollectionViewItem &c) {
            collectionViewDidSendCommand(command, int(m_cells.indexOf(&c)));
        });
        cell->setClickHandler([this](ICCollectionViewItem &c, Qt::KeyboardModifiers modifiers, int clicks) {
            cellClicked(c, modifiers, clicks);
        });
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cell, &QWidget::customContextMenuRequested, this, [this, cell](const QPoint &pos) {
            showContextMenu(int(m_cells.indexOf(cell)), cell->mapToGlobal(pos));
        });
        m_cells << cell;
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        m_cells[i]->setRepresentedObject(m_imgItems[i]);
        // The cells carry over from the previous list, so each one's selected look is set again
        // from m_selected.
        m_cells[i]->setSelected(m_selected.contains(i));
    }
    relayoutGrid();
    flushButtons();
}

// Refreshes one cell without touching the buttons or the layout. It accepts the -1 that indexOf
// gives for an item no longer in the list.
void ImageConverterWndCtrl::reloadItemAtIndex(int index)
{
    if (index >= 0 && index < m_cells.size())
        m_cells[index]->flush();
}

ICCollectionViewItem *ImageConverterWndCtrl::cellAt(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index] : nullptr;
}

// Takes the cells out of the layout, which does not delete them, and places them again row by row.
// A viewport 800 wide gives (800 - 8) / 184 = 4 columns, so cell 5 lands in row 1, column 1.
void ImageConverterWndCtrl::relayoutGrid()
{
    for (ICCollectionViewItem *cell : std::as_const(m_cells))
        m_grid->removeWidget(cell);
    const int cellWidth = 176 + kCellSpacing;
    // A view narrower than one cell would give 0 columns and a division by zero below; one column
    // is the least.
    const int columns = std::max(1, (m_containerView->viewport()->width() - kCellSpacing) / cellWidth);
    for (int i = 0; i < m_cells.size(); ++i)
        m_grid->addWidget(m_cells[i], i / columns, i % columns);
}

// A new width can change the number of columns.
void ImageConverterWndCtrl::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    relayoutGrid();
}

// Derives the buttons from the items alone, so it has to run after any change to the list or to a
// check mark.
void ImageConverterWndCtrl::flushButtons()
{
    const bool any = !m_imgItems.isEmpty();
    m_btnDeleteAll->setEnabled(any);
    m_btnSettings->setEnabled(any);
    m_btnSelectAll->setVisible(any);
    // all_of is true for an empty list; the test of any keeps Select All off in that case.
    const bool allChecked
        = any && std::all_of(m_imgItems.begin(), m_imgItems.end(), [](const auto &item) { return item->checked(); });
    const bool anyChecked
        = std::any_of(m_imgItems.begin(), m_imgItems.end(), [](const auto &item) { return item->checked(); });
    m_btnSelectAll->setState(allChecked ? 1 : 0);
    m_btnConvertAll->setEnabled(anyChecked);
}

bool ImageConverterWndCtrl::isStartViewShown() const
{
    return m_contentBox->currentWidget() == m_startView;
}

bool ImageConverterWndCtrl::convertAllEnabled() const
{
    return m_btnConvertAll->isEnabled();
}

bool ImageConverterWndCtrl::deleteAllEnabled() const
{
    return m_btnDeleteAll->isEnabled();
}

bool ImageConverterWndCtrl::settingsEnabled() const
{
    return m_btnSettings->isEnabled();
}

bool ImageConverterWndCtrl::selectAllVisible() const
{
    // isHidden reports what flushButtons asked for even before the window is on screen, when
    // isVisible would still be false.
    return !m_btnSelectAll->isHidden();
}

bool ImageConverterWndCtrl::selectAllOn() const
{
    return m_btnSelectAll->state() == 1;
}

// Returns -1 for an item that has left the list, which can happen while its thumbnail is being
// made.
int ImageConverterWndCtrl::indexOf(const IM_ImageItemCtrl *item) const
{
    for (int i = 0; i < m_imgItems.size(); ++i) {
        if (m_imgItems[i].get() == item)
            return i;
    }
    return -1;
}

// --- Selection and menus ---------------------------------------------------------------------------------

QList<int> ImageConverterWndCtrl::selectedIndexes() const
{
    QList<int> indexes(m_selected.begin(), m_selected.end());
    // Sorted so that first() is the topmost selected image; preview, attributes and file location
    // act on that one.
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

// Replaces the selection. Positions outside the list are dropped and repeated ones count once, so
// callers need not check them.
void ImageConverterWndCtrl::selectIndexes(const QList<int> &indexes)
{
    m_selected.clear();
    for (int index : indexes) {
        if (index >= 0 && index < m_imgItems.size())
            m_selected.insert(index);
    }
    for (int i = 0; i < m_cells.size(); ++i)
        m_cells[i]->setSelected(m_selected.contains(i));
}

// A plain click selects one cell; Ctrl or Shift toggles the clicked one and leaves the others.
// With 0 and 2 selected, Ctrl on 2 leaves 0, and a plain click on 1 leaves just 1. Shift does not
// select a range.
void ImageConverterWndCtrl::cellClicked(ICCollectionViewItem &cell, Qt::KeyboardModifiers modifiers, int clicks)
{
    const int index = int(m_cells.indexOf(&cell));
    if (index < 0)
        return;
    // The first press of a double click has come here already with a count of 1 and set the
    // selection, so this step just opens the preview.
    if (clicks >= 2) {
        previewImageItemCtrl(m_imgItems[index]);
        return;
    }
    QList<int> selection = selectedIndexes();
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (selection.contains(index))
            selection.removeAll(index);
        else
            selection << index;
    } else {
        selection = {index};
    }
    selectIndexes(selection);
}

void ImageConverterWndCtrl::showContextMenu(int index, const QPoint &globalPos)
{
    if (index < 0 || index >= m_imgItems.size())
        return;
    // The menu's actions read the selection and not the index, so an image outside the selection
    // has to be selected before the menu opens.
    if (!m_selected.contains(index))
        selectIndexes({index});
    QMenu menu(this);
    menu.addAction(converterText("Preview"), this, [this] {
        const QList<int> selection = selectedIndexes();
        if (!selection.isEmpty())
            previewImageItemCtrl(m_imgItems[selection.first()]);
    });
    menu.addAction(converterText("Open File Location"), this, [this] { location(true); });
    menu.addSeparator();
    menu.addAction(converterText("Delete"), this, [this] { deleteSelected(); });
    menu.addAction(converterText("Clear converted task"), this, [this] { clearConvertedTask(); });
    menu.addSeparator();
    menu.addAction(converterText("Attribute"), this, [this] { showAttribute(); });
    menu.exec(globalPos);
}

// From the menu it reveals the source file of the topmost selected image; otherwise it opens the
// output folder. The output button and the end of a batch use the second way.
void ImageConverterWndCtrl::location(bool fromMenu)
{
    if (fromMenu) {
        const QList<int> selection = selectedIndexes();
        if (!selection.isEmpty())
            m_prompts.reveal(m_imgItems[selection.first()]->imageItem()->imagePath(), false);
        return;
    }
    m_prompts.reveal(outputPath(), true);
}

void ImageConverterWndCtrl::showAttribute()
{
    const QList<int> selection = selectedIndexes();
    if (selection.isEmpty())
        return;
    // The sheet lives on the stack, which works because runModal returns after it has closed.
    ImageAttributeWndCtrl sheet(this);
    sheet.setImageItem(m_imgItems[selection.first()]->imageItem());
    m_prompts.runModal(sheet);
}

void ImageConverterWndCtrl::previewImageItemCtrl(const IM_ImageItemCtrlPtr &item)
{
    if (!item)
        return;
    ImagePreviewWndCtrl preview(this);
    preview.setImageItemCtrl(item);
    m_prompts.runModal(preview);
}

// --- Commands ----------------------------------------------------------------------------------------------

void ImageConverterWndCtrl::clickBtnCheckAll(bool on)
{
    for (const IM_ImageItemCtrlPtr &item : std::as_const(m_imgItems))
        item->setChecked(on);
    // The check marks in the cells and the state of Convert All both follow from the items, so a
    // full reload brings them up to date.
    reload();
}

void ImageConverterWndCtrl::clickBtnDeleteAll()
{
    if (m_imgItems.isEmpty())
        return;
    if (m_prompts.confirm(this, converterText("Are you sure you want to delete all the tasks?")))
        setContents({});
}

void ImageConverterWndCtrl::deleteSelected()
{
    // Items are collected before the question is asked, so the answer applies to the images
    // selected at that moment.
    QList<IM_ImageItemCtrlPtr> items;
    for (int index : selectedIndexes())
        items << m_imgItems[index];
    if (items.isEmpty())
        return;
    if (m_prompts.confirm(this, converterText("Are you sure you want to delete this task？")))
        removeImageItems(items);
}

void ImageConverterWndCtrl::clearConvertedTask()
{
    QList<IM_ImageItemCtrlPtr> done;
    for (const IM_ImageItemCtrlPtr &item : std::as_const(m_imgItems)) {
        // Relies on the order of the status values: whatever ranks at Converted or above counts as
        // finished.
        if (item->status() >= IM_ImageItemCtrl::Converted)
            done << item;
    }
    if (done.isEmpty())
        return;
    if (m_prompts.confirm(this, converterText("Are you sure you want to delete this task？")))
        removeImageItems(done);
}

// Receives the commands of the cells by number, together with the cell's position.
void ImageConverterWndCtrl::collectionViewDidSendCommand(int command, int index)
{
    if (index < 0 || index >= m_imgItems.size())
        return;
    // A copy and not a reference, since deleting replaces m_imgItems and the item must outlast
    // that.
    const IM_ImageItemCtrlPtr item = m_imgItems[index];
    switch (command) {
    case 0:
        if (m_prompts.confirm(this, converterText("Are you sure you want to delete this task？")))
            removeImageItems({item});
        break;
    case 1:
        clickBtnSettings(item);
        break;
    case 2:
    // Crop and effect open the same editor; the number decides which page it starts on.
    case 3:
        editImage(index, command);
        break;
    case 4:
        // The cell has already written the check mark into its item, so just the buttons are left
        // to update.
        flushButtons();
        break;
    default:
        break;
    }
}

// Applying a crop to all copies the rectangle unchanged, which fits images of the same size. Two
// images of 4000 by 3000 qualify; adding one of 3000 by 4000 rules it out. A single image has no
// others to apply it to.
bool ImageConverterWndCtrl::supportCropApplyAll() const
{
    if (m_imgItems.size() < 2)
        return false;
    const QSizeF size = m_imgItems.first()->orignalRect().size();
    return std::all_of(m_imgItems.begin(), m_imgItems.end(),
                       [&](const auto &item) { return item->orignalRect().size() == size; });
}

bool ImageConverterWndCtrl::supportEffectApplyAll() const
{
    // Effects are copied as brightness, contrast and saturation values, so the sizes need not
    // match.
    return m_imgItems.size() >= 2;
}

void ImageConverterWndCtrl::editImage(int index, int command)
{
    if (index < 0 || index >= m_imgItems.size())
        return;
    const IM_ImageItemCtrlPtr item = m_imgItems[index];
    // Pairs with restore() below: the editor works on the item itself, so its former state is kept
    // before the editor opens and put back unless the result is 1.
    item->save();
    PhotoEditWindowCtl editor(this);
    editor.setImageItemCtrl(item);
    editor.setSupportCropApplyToAll(supportCropApplyAll());
    editor.setSupportEffectApplyToAll(supportEffectApplyAll());
    editor.setBeginIndex(command == 3 ? 1 : 0);
    if (m_prompts.runModal(editor) != 1) {
        item->restore();
        return;
    }
    // The output size depends on the crop, so it is worked out again after an accepted edit, here
    // and for each image that receives the crop.
    item->resetOutputSizeWithCropRect();
    QList<IM_ImageItemCtrlPtr> changed {item};
    if (editor.isCropApplyToAll() || editor.isEffectApplyToAll()) {
        for (const IM_ImageItemCtrlPtr &other : std::as_const(m_imgItems)) {
            if (other == item)
                continue;
            // Crop and effect can be applied to all independently. The orientation travels with
            // the crop rectangle, while the output size is recomputed for each image and not
            // copied.
            if (editor.isCropApplyToAll()) {
                other->setCropRect(item->cropRect());
                other->setImageOrientation(item->imageOrientation());
                other->resetOutputSizeWithCropRect();
            }
            if (editor.isEffectApplyToAll()) {
                other->setBrightness(item->brightness());
                other->setContrast(item->contrast());
                other->setSaturation(item->saturation());
            }
            changed << other;
        }
        reload();
    } else {
        reloadItemAtIndex(index);
    }
    // The cells have shown the new state with their old pictures so far; the new thumbnails follow
    // one by one as they are finished.
    remakeThumbnails(changed);
}

void ImageConverterWndCtrl::remakeThumbnails(const QList<IM_ImageItemCtrlPtr> &items)
{
    // Thumbnails come from the files, so they are made off the main thread; one that arrives after a
    // newer edit is dropped.
    QPointer<ImageConverterWndCtrl> self(this);
    for (const IM_ImageItemCtrlPtr &item : items) {
        // The edit is copied here on the main thread. The worker uses this copy, and it is later
        // compared with the item's edit to see whether the thumbnail is still current.
        const IM_ImageItemCtrl::EditParams edit = item->currentEdit();
        const IM_ImageItemPtr image = item->imageItem();
        GlobalQueue::async([self, item, image, edit] {
            const QImage thumbnail = IM_ImageItemCtrl::createThumbnail(image, edit);
            dispatchOnMainThread([self, item, edit, thumbnail] {
                // A failed thumbnail is dropped too, so the cell keeps the picture it had.
                if (thumbnail.isNull() || !(item->currentEdit() == edit))
                    return;
                // The captured pointer keeps the item alive, so the thumbnail can be stored even
                // after the window has gone. self guards just the refresh of the cell.
                item->setThumbnail(thumbnail);
                if (self)
                    self->reloadItemAtIndex(self->indexOf(item.get()));
            });
        });
    }
}

// Edits the options of one image, or of all when item is null. Both ways share the sheet and
// differ in where the options come from and where they are written.
void ImageConverterWndCtrl::clickBtnSettings(const IM_ImageItemCtrlPtr &item)
{
    if (m_imgItems.isEmpty())
        return;
    const QVariantMap options = item ? item->convertOpts() : m_convertOpts;
    // For all images the first one supplies the size the sheet works with. The conversions to int
    // below drop any fraction.
    const QSizeF reference = (item ? item : m_imgItems.first())->cropSizeTransformed();
    QualitySettingWndCtrl sheet(this);
    sheet.setMetadata(options);
    sheet.setSrcPixelWidth(int(reference.width()));
    sheet.setSrcPixelHeight(int(reference.height()));
    sheet.setKeepOriginalSize(options.value(IM_ImageItemCtrl::kKeepOriginalSizeKey).toBool());
    // Taken after the sheet has been filled, so restore() goes back to these starting values.
    sheet.save();
    // Over this window and inside the screen, even when the window reaches past the screen's edge.
    sheet.adjustSize();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // move also marks the dialog as placed, which makes the default runModal leave it here instead
    // of centring it on the main window.
    sheet.move(
        sheetOrigin(sheet.frameGeometry().size(), frameGeometry(), screen ? screen->availableGeometry() : QRect()));
    if (m_prompts.runModal(sheet) != 1) {
        sheet.restore();
        return;
    }
    QVariantMap edited = sheet.metadata();
    // The sheet holds this setting apart from its metadata, so it has to be merged in before the
    // options are stored.
    edited[IM_ImageItemCtrl::kKeepOriginalSizeKey] = sheet.keepOriginalSize();
    if (item) {
        item->setConvertOpts(edited);
        // New options make an earlier result out of date, so the image counts as not yet
        // converted.
        item->setStatus(IM_ImageItemCtrl::Ready);
        reloadItemAtIndex(indexOf(item.get()));
        return;
    }
    // The accepted options replace those of every image, including ones set for a single image,
    // and are where the next edit of all starts.
    m_convertOpts = edited;
    for (const IM_ImageItemCtrlPtr &each : std::as_const(m_imgItems)) {
        each->setConvertOpts(m_convertOpts);
        each->setStatus(IM_ImageItemCtrl::Ready);
    }
    reload();
}

// --- Import -------------------------------------------------------------------------------------------------

QString ImageConverterWndCtrl::loadFailureMessage(qsizetype count)
{
    return converterText("Loading completed. %1 %2 failed to load! The failed %3:")
        .arg(count)
        .arg(converterText(count > 1 ? "files" : "file"), converterText(count > 1 ? "files are" : "file is"));
}

QStringList ImageConverterWndCtrl::loadFailureLines(const QList<ZQImageLoadResult::Failure> &failures)
{
    QStringList lines;
    for (const ZQImageLoadResult::Failure &failure : failures) {
        // The folder is left out, so a line reads like photo.png: reason, or just photo.png when
        // no reason is known.
        const QString name = QFileInfo(failure.name).fileName();
        lines << (failure.reason.isEmpty() ? name
                                           : QStringLiteral("%1: %2").arg(name, Localizer::string(failure.reason)));
    }
    return lines;
}

void ImageConverterWndCtrl::loadFiles()
{
    // A second import is ignored while one is running; loadPaths makes the same test for drops and
    // for a panel that answers late.
    if (!m_prompts.chooseImages || isLoading())
        return;
    // The panel may answer after the window has closed. The weak pointer expires with the window,
    // and the callback tests it before using this.
    std::weak_ptr<bool> alive = m_alive;
    m_prompts.chooseImages(this, [this, alive](const QStringList &chosen) {
        if (alive.lock() && !chosen.isEmpty())
            loadPaths(chosen);
    });
}

// Loading has two stages: listing folders on a worker, then reading by the loader. The flag covers
// the first, when no new loader exists yet.
bool ImageConverterWndCtrl::isLoading() const
{
    return m_listingFolders || (m_mediaLoader && m_mediaLoader->mediaLoadState() == ZQImageLoader::Loading);
}

void ImageConverterWndCtrl::loadPaths(const QStringList &paths)
{
    if (isLoading())
        return;
    // Set before the work is queued, so that another drop arriving meanwhile is turned away.
    // endLoad enables the button again.
    m_listingFolders = true;
    m_btnAddImages->setEnabled(false);
    std::weak_ptr<bool> alive = m_alive;
    // A folder on a slow or network disk takes its time to list: off the main thread.
    GlobalQueue::async([this, alive, paths] {
        const QStringList files = MediaLoaderCtr::imageFilesOf(paths);
        // A file chosen by name that the reader is not given (no image by its name, or gone since it
        // was chosen) failed as much as one the reader cannot decode: it is named with those.
        QList<ZQImageLoadResult::Failure> refused;
        for (const QString &path : paths) {
            const QFileInfo file(path);
            // Folders are left out here because the list holds the images inside them and not the
            // folder's own path.
            if (!files.contains(path) && !file.isDir()) {
                refused << ZQImageLoadResult::Failure {path, 0,
                                                       file.exists()
                                                           ? QStringLiteral("it is no image of a kind that can be read")
                                                           : QStringLiteral("the file is no longer there")};
            }
        }
        dispatchOnMainThread([this, alive, files, refused] {
            // The worker never uses this; it is first used here, on the main thread, once the
            // window is known to exist.
            if (!alive.lock())
                return;
            m_listingFolders = false;
            // Kept until endLoad, which reports these together with the files the reader fails on.
            m_refusedFiles = refused;
            // With nothing to read no loader is started, so endLoad is called directly to report
            // the refused files and enable the button.
            if (files.isEmpty()) {
                endLoad({});
                return;
            }
            // Each import gets a loader of its own, replacing the finished one. Its result comes
            // back through mediaLoaderDidEndLoad.
            m_mediaLoader = std::make_unique<ZQImageLoader>();
            m_mediaLoader->loadFiles(files, 1, this);
        });
    });
}

void ImageConverterWndCtrl::mediaLoaderDidEndLoad(ZQImageLoader &, const ZQImageLoadResult &result)
{
    endLoad(result);
}

// Both ways out of loadPaths end here, with or without a loader. Failures are reported first, then
// whatever did load is added, so one bad file does not hold back the rest.
void ImageConverterWndCtrl::endLoad(const ZQImageLoadResult &result)
{
    m_btnAddImages->setEnabled(true);
    // The exchange empties the member, so these refusals are not reported again after the next
    // import.
    QList<ZQImageLoadResult::Failure> failed = std::exchange(m_refusedFiles, {});
    failed << result.failedFiles;
    // One dialog names all failed files. Without warnList the same lines go through warn, joined
    // by line breaks.
    if (!failed.isEmpty() && m_prompts.warnList)
        m_prompts.warnList(this, loadFailureMessage(failed.size()), loadFailureLines(failed));
    else if (!failed.isEmpty() && m_prompts.warn)
        m_prompts.warn(this,
                       loadFailureMessage(failed.size()) + QLatin1Char('\n')
                           + loadFailureLines(failed).join(QLatin1Char('\n')));
    QList<IM_ImageItemCtrlPtr> items;
    for (const IM_ImageItemPtr &image : result.loadedItems)
        items << IM_ImageItemCtrl::imageItemCtrl(image);
    addImageItems(items);
}

// One folder or one file with a readable suffix is enough to accept the whole drag; the rest is
// sorted out after the drop. Addresses that are not local give an empty path and don't count.
void ImageConverterWndCtrl::dragEnterEvent(QDragEnterEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && (QFileInfo(path).isDir() || isReadableImagePath(path))) {
            event->acceptProposedAction();
            return;
        }
    }
}

void ImageConverterWndCtrl::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        // Local files are passed on whether readable or not, so that loadPaths can name the
        // unsuitable ones to the user.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    loadPaths(paths);
    event->acceptProposedAction();
}

// --- Conversion ---------------------------------------------------------------------------------------------

void ImageConverterWndCtrl::clickBtnConvertAll()
{
    QList<IM_ImageItemCtrlPtr> checked;
    for (const IM_ImageItemCtrlPtr &item : std::as_const(m_imgItems)) {
        if (item->checked())
            checked << item;
    }
    // Needs at least one checked image and no batch already running.
    if (checked.isEmpty() || m_converting)
        return;
    // Every image would fail into a folder that is missing or closed: say so once instead.
    const QString folder = outputPath();
    // The result is not looked at here: whether the folder exists and can be written is tested
    // below, each with its own message.
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    if (!info.isDir()) {
        m_prompts.warn(this, converterText("The target directory does not exist, please specify a new directory."));
        return;
    }
    if (!info.isWritable()) {
        m_prompts.warn(this,
                       converterText("No write privilege for the target directory, please specify a new "
                                     "directory."));
        return;
    }
    // Output names are settled for this folder and extension before the batch starts, so they
    // reflect the type and folder chosen now.
    ImageOutputNaming::autoRenameAllItem(checked, m_imgItems, folder, outputExt());
    ImageConverterManager &manager = ImageConverterManager::sharedManager();
    // Set before the start, since m_converting and the progress sheet depend on the manager's
    // callbacks.
    manager.setDelegate(this);
    manager.startConvert(checked);
}

// Just asks the manager to stop. m_converting and the sheet stay as they are until the manager
// reports that all tasks are finished.
void ImageConverterWndCtrl::clickBtnCancel()
{
    ImageConverterManager::sharedManager().cancelConvert();
}

// From here until imageConverterManagerDidFinishAllTasks, m_converting blocks a second batch and
// makes closing the sheet or the window cancel this one.
void ImageConverterWndCtrl::imageConverterManagerWillStart()
{
    m_converting = true;
    beginProgressSheet();
    flushProgress(converterText("Waiting..."), ImageConverterManager::sharedManager().totalTasks(), 0);
}

// The title names the image just finished. Its cell is found through the item and not a stored
// position, and an item no longer in the list is skipped.
void ImageConverterWndCtrl::imageConverterManagerDidFinishOneTask(const IM_ImageItemCtrlPtr &item)
{
    const ImageConverterManager &manager = ImageConverterManager::sharedManager();
    flushProgress(converterText("Converting images:") + item->imageItem()->displayName(), manager.totalTasks(),
                  manager.finishedTasks());
    reloadItemAtIndex(indexOf(item.get()));
}

// The flag is cleared before the sheet goes away, so hiding it can't be taken for a cancel. The
// shared manager is then released for other users, and the output folder is opened.
void ImageConverterWndCtrl::imageConverterManagerDidFinishAllTasks()
{
    m_converting = false;
    endProgressSheet();
    ImageConverterManager::sharedManager().setDelegate(nullptr);
    location(false);
}

void ImageConverterWndCtrl::beginProgressSheet()
{
    // open() returns at once, unlike exec(), so the callback that called it can go on.
    m_wndIndicator->open();
}

// With 3 of 10 done the label reads 3/10 and the bar stands at 3 in a range of 0 to 10. The counts
// are narrowed to int because the progress bar takes no wider type.
void ImageConverterWndCtrl::flushProgress(const QString &title, quint64 total, quint64 finished)
{
    m_lblIndicatorTitle->setText(title);
    m_lblIndicatorValue->setText(QStringLiteral("%1/%2").arg(finished).arg(total));
    m_progressIndicator->setRange(0, int(total));
    m_progressIndicator->setValue(int(finished));
}

void ImageConverterWndCtrl::endProgressSheet()
{
    // Hiding does not send rejected, which is reserved for the user closing the sheet.
    m_wndIndicator->hide();
}

bool ImageConverterWndCtrl::isProgressShown() const
{
    return m_wndIndicator->isVisible();
}

QString ImageConverterWndCtrl::progressTitle() const
{
    return m_lblIndicatorTitle->text();
}

QString ImageConverterWndCtrl::progressCount() const
{
    return m_lblIndicatorValue->text();
}

void ImageConverterWndCtrl::reject()
{
    // Closing the window while a batch runs cancels what has not started; the list goes with it.
    if (m_converting)
        clickBtnCancel();
    // Escape and the window's close button both arrive at reject, so one override covers them.
    QDialog::reject();
}
