/*
 * Runs the modal edit dialog: two previews, five tab pages and a floating rectangle editor, all
 * working on the one item held by the player controller. Loading hands the item to the player
 * first, then lets the pages read it, and finally shows a tab. Edits go into the item as they are
 * made, so saving means listing the item as changed, while discarding means having the pages write
 * their backups back. Closing and switching items both pass through a question when a page reports
 * changes. Three flags steer the end: m_bPlayerInited holds off closing and player keys during a
 * load, m_bSaved stops a second question after Save, and m_closingAnswered lets an already
 * answered close through.
 */
#include "EffectWindowController.h"

#include "AudioViewController.h"
#include "BundleImages.h"
#include "CropViewController.h"
#include "CropWindow.h"
#include "CustomBox.h"
#include "EditBackgroundView.h"
#include "EditTabParts.h"
#include "EditorQuestion.h"
#include "EffectPlayerHost.h"
#include "EffectViewController.h"
#include "FSColorView.h"
#include "FSTabIndicator.h"
#include "HighLevelSubWindow.h"
#include "IM_EffectPlayer.h"
#include "IM_Logger.h"
#include "MGHoverButton.h"
#include "MusicCoverImageView.h"
#include "PlayerBackgroundView.h"
#include "PlayerControlStrip.h"
#include "PlayerViewController.h"
#include "SubtitleViewController.h"
#include "ThemeColor.h"
#include "TrimSection.h"
#include "ViewDrawing.h"
#include "WatermarkViewController.h"
#include "ZQToolBar.h"
#include "ZQToolBarItem.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using EditTabParts::localized;

namespace {
// Both previews have this fixed size, and the output view is laid over its host with the same
// size, so the three must change together.
constexpr QSize kPreviewSize(480, 270);
// Height of the control strip under the output preview, and of the gap left under the source
// preview to match it.
constexpr int kStripHeight = 30;

// Returns the player together with the object that has to be kept for it. The pointer is fetched
// before the host is moved into the pair, because the local host is empty afterwards.
std::pair<IM_EffectPlayer *, std::unique_ptr<QObject>> makeRealPlayer(QWidget *outputHost, QWidget *sourceHost)
{
    auto host = std::make_unique<EffectPlayerHost>(QRect(QPoint(), outputHost->size()), outputHost,
                                                   QRect(QPoint(), sourceHost->size()), sourceHost);
    IM_EffectPlayer *player = host->effectPlayer();
    return {player, std::move(host)};
}

// The cover of an item without a picture of its own: a note on a dark square.
QImage plainAudioCover()
{
    // The bundled picture wins; the drawing below is the fallback for when it cannot be loaded.
    QImage cover = BundleImages::imageNamed(QStringLiteral("AudioCover"));
    if (!cover.isNull())
        return cover;
    cover = QImage(120, 120, QImage::Format_ARGB32_Premultiplied);
    cover.fill(QColor(58, 58, 62));
    QPainter p(&cover);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 205));
    p.drawEllipse(QRectF(34, 72, 26, 20));
    p.drawEllipse(QRectF(70, 64, 26, 20));
    p.drawRect(QRectF(54, 28, 6, 54));
    p.drawRect(QRectF(90, 20, 6, 54));
    // The beam joins the tops of the two stems: it starts at 28 above the left one and at 20 above
    // the right one, and is 12 high at both ends.
    p.drawPolygon(QPolygonF({QPointF(54, 28), QPointF(96, 20), QPointF(96, 32), QPointF(54, 40)}));
    return cover;
}

// A black, fixed-size view that serves as the parent for a picture and as the area the rectangle
// editor is laid over.
QWidget *previewHost(QWidget *parent, const QString &name)
{
    auto *view = new EditBackgroundView(parent);
    view->setBackgroundColor(Qt::black);
    view->setFixedSize(kPreviewSize);
    view->setAccessibleName(name);
    return view;
}
} // namespace

EffectWindowController::EffectWindowController(int type, QWidget *parent, PlayerFactory factory)
    : QDialog(parent)
    , m_playerViewCtrl(std::make_unique<PlayerViewController>())
    , m_eInitEditType(type)
{
    // Has to come first, since it creates the preview hosts, the strip, the tab bar and the page
    // stack used below. The controller is made even earlier, in the initialiser list, because the
    // strip takes a pointer to it.
    buildWindow();
    // The output preview proper sits in its host and goes full screen on its own.
    m_outputPreview = new PlayerBackgroundView(m_playerViewCtrl.get(), m_effectPlayerView);
    m_outputPreview->setGeometry(QRect(QPoint(), kPreviewSize));
    m_outputPreview->setNeedFullScreenMode(true);
    m_outputPreview->setAccessibleName(localized("Output Preview"));
    // A factory stands in for the real player and gets the same two views in the same order,
    // output first and source second.
    auto [player, owner]
        = factory ? factory(m_outputPreview, m_sourcePlayerView) : makeRealPlayer(m_outputPreview, m_sourcePlayerView);
    m_coverView = new MusicCoverImageView(m_outputPreview);
    m_coverView->setGeometry(m_outputPreview->rect());
    m_coverView->hide();
    // An owner that came from a factory may be some other object; the cast then gives null and the
    // cover view is driven by the signal below alone.
    if (auto *host = qobject_cast<EffectPlayerHost *>(owner.get()))
        host->setEffectPlayerCoverView(m_coverView);
    m_playerViewCtrl->setFallbackCoverImage(plainAudioCover());
    m_playerViewCtrl->initPlayer(player, std::move(owner), false);
    m_playerViewCtrl->setDelegate(this);
    // A null picture hides the cover. Any other picture shows it and raises it above its siblings,
    // so that it is not hidden behind the video view.
    connect(m_playerViewCtrl.get(), &PlayerViewController::coverChanged, this, [this](const QImage &cover) {
        m_coverView->setMediaItem(m_playerViewCtrl->mediaItem());
        m_coverView->setMusicCoverImg(cover);
        m_coverView->setShouldDisplay(!cover.isNull());
        m_coverView->setVisible(!cover.isNull());
        if (!cover.isNull())
            m_coverView->raise();
    });
    connect(m_strip, &PlayerControlStrip::fullScreenClicked, m_outputPreview,
            &PlayerBackgroundView::playerEnterFullScreenMode);
    connect(m_outputPreview, &PlayerBackgroundView::fullScreenChanged, this, [this](bool fullScreen) {
        // Back in the window: the rectangle editor lies over its preview again.
        if (!fullScreen && m_cropWindow->isVisible())
            m_cropWindow->placeOver(editBoxContentView() == m_watermarkViewCtrl ? m_effectPlayerView
                                                                                : m_sourcePlayerView);
    });

    m_cropViewCtrl = new CropViewController(m_editStack);
    m_effectViewCtrl = new EffectViewController(m_editStack);
    m_watermarkViewCtrl = new WatermarkViewController(m_editStack);
    m_subtitleViewCtrl = new SubtitleViewController(m_editStack);
    m_audioViewCtrl = new AudioViewController(m_editStack);
    m_cropViewCtrl->setDelegate(this);
    m_effectViewCtrl->setDelegate(this);
    m_watermarkViewCtrl->setDelegate(this);
    m_subtitleViewCtrl->setDelegate(this);
    m_audioViewCtrl->setDelegate(this);
    // The pages must go in by tab number, because the constructor looks its first page up with
    // widget(tag). Inserting a page in the middle means renumbering the tool bar tags as well.
    for (QWidget *tab : std::initializer_list<QWidget *> {m_cropViewCtrl, m_effectViewCtrl, m_watermarkViewCtrl,
                                                          m_subtitleViewCtrl, m_audioViewCtrl})
        m_editStack->addWidget(tab);
    m_cropViewCtrl->setPlayerViewCtrl(m_playerViewCtrl.get());
    m_effectViewCtrl->setPlayerViewCtrl(m_playerViewCtrl.get());
    m_watermarkViewCtrl->setPlayerViewCtrl(m_playerViewCtrl.get());
    m_subtitleViewCtrl->setPlayerViewCtrl(m_playerViewCtrl.get());
    m_audioViewCtrl->setPlayerViewCtrl(m_playerViewCtrl.get());

    m_cropWindow = new CropWindow(this);
    m_cropWindow->setCropDelegate(this);

    // A type that matches none of the four named ones opens the Effect tab.
    const int tag = type == CropType ? CropTab
        : type == WatermarkType      ? WatermarkTab
        : type == SubtitleType       ? SubtitleTab
        : type == AudioType          ? AudioTab
                                     : EffectTab;
    // The tab is set directly and not through selectTab, because there is no item yet to place
    // rectangles for. loadMediaItem goes through the full switch later.
    m_effectToolBar->selectItemWithTag(tag);
    m_lineTabView->moveToIndex(tag, false);
    setEditBoxContentView(m_editStack->widget(tag));
}

EffectWindowController::~EffectWindowController()
{
    // Leaving full screen first puts the picture back where its owner expects it.
    if (m_outputPreview)
        m_outputPreview->playerExitFullScreenMode();
    // The crop window is a child and is deleted by the base class, after this class's own members
    // are gone. A late callback would reach a half-destroyed window.
    if (m_cropWindow)
        m_cropWindow->setCropDelegate(nullptr);
    // The controller is destroyed along with the members, so it must not call back into this
    // object while that happens.
    m_playerViewCtrl->setDelegate(nullptr);
}

// Lays out the window from top to bottom: captions, previews, tab bar, indicator line, page box
// and buttons. It leaves the page stack empty; the constructor fills it once the player exists.
void EffectWindowController::buildWindow()
{
    setModal(true);
    setAccessibleName(localized("Edit"));
    setWindowTitle(localized("Edit"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ThemeColor::backgroundColor());
    setPalette(p);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 0);
    column->setSpacing(6);

    auto *captions = new QHBoxLayout;
    QLabel *source = EditTabParts::label(localized("Original Preview"), this);
    QLabel *output = EditTabParts::label(localized("Output Preview"), this);
    captions->addWidget(source, 1);
    captions->addSpacing(16);
    captions->addWidget(output, 1);
    column->addLayout(captions);

    auto *previews = new QHBoxLayout;
    m_sourcePlayerView = previewHost(this, localized("Original Preview"));
    m_effectPlayerView = previewHost(this, localized("Output Preview"));
    auto *outputColumn = new QVBoxLayout;
    outputColumn->setSpacing(0);
    outputColumn->addWidget(m_effectPlayerView);
    auto *sourceColumn = new QVBoxLayout;
    sourceColumn->setSpacing(0);
    sourceColumn->addWidget(m_sourcePlayerView);
    // Keeps the two pictures level: 270 plus a 30 gap on this side, 270 plus the 30 high strip on
    // the other.
    sourceColumn->addSpacing(kStripHeight);
    previews->addLayout(sourceColumn);
    previews->addSpacing(16);
    previews->addLayout(outputColumn);
    column->addLayout(previews);
    // The controller has no player at this point; it gets one later in the constructor through
    // initPlayer.
    m_strip = new PlayerControlStrip(m_playerViewCtrl.get(), kStripHeight, this);
    outputColumn->addWidget(m_strip);

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    m_effectToolBar = new ZQToolBar(bar);
    m_effectToolBar->setAccessibleName(localized("Edit"));
    m_effectToolBar->setDrawSeparateLine(false);
    m_effectToolBar->setDirectionMode(1);
    m_effectToolBar->setIsShowTip(false);
    m_effectToolBar->setItemSpace(0);
    m_effectToolBar->setDelegate(this);
    // The position in this list becomes the tag, which toolBarItemChanged switches on and which
    // has to agree with the order of the pages in the stack.
    const char *titles[] = {"Crop", "Effect", "Watermark", "Subtitle", "Audio"};
    for (int tag = 0; tag < 5; ++tag) {
        const QString title = localized(titles[tag]);
        auto *item = new ZQToolBarItem(title, m_effectToolBar);
        item->setLabel(title);
        item->setTag(tag);
        item->setImagePosition(0);
        item->setImageHorMargin(2);
        item->setLabelColor(ThemeColor::textFieldColor());
        item->setLabelFont(ViewDrawing::systemFont(13));
        item->setSelectedFont(ViewDrawing::systemFont(13));
        item->setSelectedLabelColor(ThemeColor::textFieldHighlightColor());
        // Choosing a tab takes two steps: the bar consults its delegate through
        // toolBarShouldSelectItem, and this signal then changes the page. selectTab goes through
        // both for a change made by code.
        connect(item, &ZQToolBarItem::triggered, this, &EffectWindowController::toolBarItemChanged);
        m_effectToolBar->addItem(item);
    }
    m_effectToolBar->setItemSize(QSizeF(120, 48));
    // Five items of 120 make 600. The indicator below has the same width and five segments, so its
    // line sits under the chosen button; a sixth tab would change all of these numbers.
    m_effectToolBar->setFixedSize(600, 48);
    barRow->addStretch();
    barRow->addWidget(m_effectToolBar);
    barRow->addStretch();
    column->addWidget(bar);

    auto *lineView = new FSColorView(this);
    lineView->setFixedHeight(2);
    m_lineTabView = new FSTabIndicator(5, 0, lineView);
    m_lineTabView->setFixedSize(600, 2);
    m_lineTabView->setIndicatorColor(ThemeColor::colorWithSelector(QStringLiteral("lineIndicatorColor2")));
    auto *lineRow = new QHBoxLayout(lineView);
    lineRow->setContentsMargins(0, 0, 0, 0);
    lineRow->addStretch();
    lineRow->addWidget(m_lineTabView);
    lineRow->addStretch();
    column->addWidget(lineView);

    m_editBox = new CustomBox(this);
    m_editBox->setBackgroundColor(ThemeColor::boxContentColor());
    m_editBox->setCornerRadius(2);
    m_editBox->setMinimumHeight(230);
    auto *boxLayout = new QVBoxLayout(m_editBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_editStack = new QStackedWidget(m_editBox);
    boxLayout->addWidget(m_editStack);
    // The page box is the one row with a stretch factor, so it takes up the spare height when the
    // window grows.
    column->addWidget(m_editBox, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 8, 0, 12);
    m_cancelBtn = EditTabParts::textButton(localized("Cancel"), 2, this);
    m_OKBtn = EditTabParts::textButton(localized("Save"), 3, this);
    connect(m_cancelBtn, &QAbstractButton::clicked, this, &EffectWindowController::clickCancelBtn);
    connect(m_OKBtn, &QAbstractButton::clicked, this, &EffectWindowController::clickOKBtn);
    bottom->addStretch();
    bottom->addWidget(m_cancelBtn);
    bottom->addWidget(m_OKBtn);
    column->addLayout(bottom);
}

// May be null, which is why callers test the result before using it.
IM_EffectPlayer *EffectWindowController::effectPlayer() const
{
    return m_playerViewCtrl->effectPlayer();
}

void EffectWindowController::resetMediaItemArray(const IM_MediaItemList &items)
{
    m_playerViewCtrl->resetMediaItemArray(items);
}

// Blocks in exec until the window closes. The return value is 0 however the user left; what was
// changed is recorded in m_changedItemArray.
int EffectWindowController::runModalWithMediaItem(const IM_MediaItemPtr &item, int type, const QRect &parentRect,
                                                  bool isEditList)
{
    (void)isEditList;
    beginWithMediaItem(item, type, parentRect);
    exec();
    // The panels are hidden, not deleted, so showFontPanelWithFont can use them again the next
    // time.
    if (m_colorPanel)
        m_colorPanel->hide();
    if (m_fontPanel)
        m_fontPanel->hide();
    return 0;
}

void EffectWindowController::beginWithMediaItem(const IM_MediaItemPtr &item, int type, const QRect &parentRect)
{
    // The size must be settled before the window is centred, since both branches below work with
    // width() and height().
    adjustSize();
    if (parentRect.isNull() || parentRect == QRect(0, 0, 0, 0)) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    } else {
        // Centres on the parent: with a parent at x 100 that is 1400 wide and a window 1000 wide,
        // x becomes 100 + 400 / 2 = 300.
        move(parentRect.x() + (parentRect.width() - width()) / 2,
             parentRect.y() + (parentRect.height() - height()) / 2);
    }
    // An item without trim sections gets one that spans its whole length, so the player and the
    // pages find at least one section when the item is loaded.
    if (item && item->trimSections().isEmpty())
        item->addTrimSection(TrimSection::create(0, item->length()));
    m_changedItemArray.clear();
    m_subtitleViewCtrl->initWhenWindowShow();
    // Shown before the item is loaded, so the previews have their place on screen when the
    // rectangle editor is laid over them.
    show();
    if (item)
        loadMediaItem(item, type);
    // Lays the crop editor over its preview once more after the window has settled. The tab is
    // tested when the timer fires, as the user may have moved on within the 800 ms.
    if (type == CropType)
        QTimer::singleShot(800, this, [this] {
            if (selectedTab() == CropTab)
                clickAdjustBtn();
        });
}

void EffectWindowController::loadMediaItem(const IM_MediaItemPtr &item, int type)
{
    if (!item)
        return;
    // Must come before the page calls below: the Effect page, for one, asks the controller for its
    // item and would otherwise back up the previous one.
    m_playerViewCtrl->resetMediaItem(item);
    m_subtitleViewCtrl->initExternalSubtitleFromMediaItem();
    if (m_fontPanel)
        m_fontPanel->hide();
    if (m_colorPanel)
        m_colorPanel->hide();
    // From here the pages read the new item. The Effect page also takes its backup and clears its
    // changed flag, so no edit may be made to the item between the reset above and this point.
    m_cropViewCtrl->initAdjustFromMediaItem();
    m_effectViewCtrl->initEffectFromMediaItem();
    m_watermarkViewCtrl->initWaterMarkFromMediaItem();
    m_audioViewCtrl->initAudioParam();
    setWindowTitle(QStringLiteral("%1 - %2").arg(localized("Edit"), item->dstTitle()));
    m_cropWindow->setOriginVideoSize(QSizeF(item->width(), item->height()));
    // An automatic output size (0) is the cropped and turned source's: the player knows it.
    if (IM_EffectPlayer *player = effectPlayer())
        m_cropWindow->setDesVideoSize(player->outputPictureSize());
    HighLevelSubWindow::window().reFresh();

    // Until the timer below fires, Cancel, Save, closing and the player keys are held off.
    m_bPlayerInited = false;
    m_bSaved = false;
    // The number makes timers of earlier loads harmless. If a second item is loaded 400 ms after
    // the first, the first timer finds 1 against 2 and does nothing, and the window is released
    // 1000 ms after the second load.
    const quint64 generation = ++m_loadGeneration;
    QTimer::singleShot(1000, this, [this, generation] {
        if (generation == m_loadGeneration)
            playerDidFinishInit();
    });
    // Comes last because showing a tab may place a rectangle, which needs the item and the picture
    // sizes set above.
    changeViewByEditType(type);
}

void EffectWindowController::playerDidFinishInit()
{
    IM_Logger::info(QStringLiteral("%1 Enter").arg(QLatin1String(Q_FUNC_INFO)));
    // playOrPause is a toggle, so a second call for the same load would stop playback again. The
    // generation test in loadMediaItem prevents that.
    if (!m_audioViewCtrl->isAsyncPlay())
        m_playerViewCtrl->playOrPause();
    m_bPlayerInited = true;
}

// --- Tabs --------------------------------------------------------------------------------------------

int EffectWindowController::selectedTab() const
{
    // Gives -1 when nothing is selected, a value that matches none of the tabs.
    const ZQToolBarItem *item = m_effectToolBar->selectedItem();
    return item ? item->tag() : -1;
}

QWidget *EffectWindowController::editBoxContentView() const
{
    return m_editStack->currentWidget();
}

void EffectWindowController::changeViewByEditType(int type)
{
    // Types 1 to 4 stand for tags 0 to 3, so type 3 opens tag 2. Any other type keeps the tab that
    // is already selected.
    if (type < 1 || type > 4)
        return;
    selectTab(type - 1);
}

void EffectWindowController::selectTab(int tag)
{
    // Does in code what a click does, in the same order. The delegate must be asked before the
    // selection moves, because it looks at the tab being left.
    ZQToolBarItem *item = m_effectToolBar->toolBarItemWithTag(tag);
    if (!item || !toolBarShouldSelectItem(m_effectToolBar, item))
        return;
    m_effectToolBar->selectItemWithTag(tag);
    toolBarItemChanged(item);
}

bool EffectWindowController::toolBarShouldSelectItem(ZQToolBar *, ZQToolBarItem *)
{
    // The selection has not moved yet, so this is the tab being left. The answer is yes in every
    // case; the call serves to clear the rectangle editor away.
    const int leaving = selectedTab();
    if (leaving == CropTab || leaving == EffectTab || leaving == SubtitleTab || leaving == AudioTab) {
        if (IM_EffectPlayer *player = effectPlayer())
            player->setWatermarkRectViewMode(false);
        // After the Watermark tab the editor is not hidden here. The handler of the next page does
        // it, or the Crop page lays the editor over the source preview instead.
        m_cropWindow->hide();
    }
    return true;
}

void EffectWindowController::toolBarItemChanged(ZQToolBarItem *item)
{
    if (!item)
        return;
    // The line follows the tag, so it relies on the tabs being numbered from left to right.
    m_lineTabView->moveToIndex(item->tag(), true);
    switch (item->tag()) {
    case CropTab:
        clickAdjustBtn();
        break;
    case EffectTab:
        clickEffectBtn();
        break;
    case WatermarkTab:
        clickWaterMarkBtn();
        break;
    case SubtitleTab:
        clickSubtitleBtn();
        break;
    case AudioTab:
        clickAudioBtn();
        break;
    default:
        break;
    }
}

void EffectWindowController::setEditBoxContentView(QWidget *view)
{
    if (view)
        m_editStack->setCurrentWidget(view);
}

void EffectWindowController::clickAdjustBtn()
{
    // The editor is a single window shared by the Crop and Watermark pages, so it is moved to the
    // right preview and given its mode each time. Mode 0 belongs to cropping, mode 1 to the
    // watermark.
    m_cropWindow->placeOver(m_sourcePlayerView);
    setEditBoxContentView(m_cropViewCtrl);
    m_cropWindow->show();
    m_cropWindow->setCropMode(0);
    IM_EffectPlayer *player = effectPlayer();
    if (!player)
        return;
    player->setCropRectViewMode(true);
    // The area the picture covers within the preview is set before the rectangle, so the editor
    // already has its bounds when the rectangle arrives.
    m_cropWindow->setCropRestrationRect(player->getImageDisplayRegion(IM_EffectPlayer::SourcePicture));
    if (const IM_MediaItemPtr item = player->mediaItem()) {
        // An item that was never cropped may carry an empty rectangle: that is the whole picture.
        const tagRECT &crop = item->cropRect();
        // For a 1920 by 1080 item, a crop of 0, 0, 0, 0 fails both tests and the editor gets 0, 0,
        // 1920, 1080.
        m_cropWindow->setCropRect(
            crop.right > crop.left && crop.bottom > crop.top ? crop : tagRECT {0, 0, item->width(), item->height()});
    }
}

void EffectWindowController::clickEffectBtn()
{
    setEditBoxContentView(m_effectViewCtrl);
    m_cropWindow->hide();
}

void EffectWindowController::clickSubtitleBtn()
{
    setEditBoxContentView(m_subtitleViewCtrl);
    m_cropWindow->hide();
}

void EffectWindowController::clickAudioBtn()
{
    setEditBoxContentView(m_audioViewCtrl);
    m_cropWindow->hide();
}

void EffectWindowController::clickWaterMarkBtn()
{
    // This moves the editor to the output preview but does not show it; WatermarkSetCropWindow is
    // what makes it visible for this page.
    m_cropWindow->placeOver(m_effectPlayerView);
    setEditBoxContentView(m_watermarkViewCtrl);
    m_watermarkViewCtrl->selectWaterMarkType();
}

void EffectWindowController::WatermarkSetCropWindow(bool hide)
{
    // Only the Watermark tab places the editor; an item shown under another tab leaves it alone.
    if (selectedTab() != WatermarkTab)
        return;
    IM_EffectPlayer *player = effectPlayer();
    if (!hide && player) {
        m_cropWindow->placeOver(m_effectPlayerView);
        m_cropWindow->setCropMode(1);
        // The output size is read afresh, because a crop made since the item was loaded can have
        // changed it.
        m_cropWindow->setDesVideoSize(player->outputPictureSize());
        m_cropWindow->setCropRestrationRect(player->getImageDisplayRegion(IM_EffectPlayer::OutputPicture));
        m_cropWindow->setCropRect(player->rcWatermarkRealRect());
    }
    // Runs without a player too; the editor then keeps its earlier size and rectangle.
    m_cropWindow->setVisible(!hide);
}

// --- Rectangles --------------------------------------------------------------------------------------

void EffectWindowController::CropRectDidChange(const tagRECT &rect)
{
    IM_EffectPlayer *player = effectPlayer();
    if (!player)
        return;
    // The editor reports both kinds of rectangle through this one call, and the page on display
    // decides which is meant. With a crop of left 100, top 50, right 740, bottom 410 the Crop page
    // is told 640 by 360.
    if (editBoxContentView() == m_cropViewCtrl) {
        m_cropViewCtrl->cropRectDidChangeSize(rect.right - rect.left, rect.bottom - rect.top);
        player->setCropRect(rect);
    } else if (editBoxContentView() == m_watermarkViewCtrl) {
        player->setWatermarkRect(rect);
    }
}

void EffectWindowController::cropWindowDidChangeSize(double width, double height)
{
    IM_EffectPlayer *player = effectPlayer();
    if (!player || !player->mediaItem())
        return;
    // The top left corner stays and the other two edges move. Fractions are cut off: with left
    // 100, a width of 640.7 gives right 740.
    tagRECT rect = player->mediaItem()->cropRect();
    rect.right = int(rect.left + width);
    rect.bottom = int(rect.top + height);
    player->setCropRect(rect);
    // Reads the rectangle back from the item, so the editor shows what was stored even if the
    // player adjusted it.
    m_cropWindow->setCropRect(player->mediaItem()->cropRect());
}

void EffectWindowController::cropWindowDidChangeRect(const tagRECT &rect)
{
    IM_EffectPlayer *player = effectPlayer();
    if (!player)
        return;
    player->setCropRect(rect);
    // As with a change of size, the stored rectangle is preferred; without an item the requested
    // one is shown.
    m_cropWindow->setCropRect(player->mediaItem() ? player->mediaItem()->cropRect() : rect);
}

// --- Changed items -----------------------------------------------------------------------------------

void EffectWindowController::addChanged(const IM_MediaItemPtr &item)
{
    // The test compares pointers, not contents. An item that was applied to and later edited
    // itself is therefore listed once, at its first position.
    if (!item || m_changedItemArray.contains(item))
        return;
    IM_Logger::info(
        QStringLiteral("%1 Save changed Item:%2").arg(QLatin1String(Q_FUNC_INFO)).arg(quintptr(item.get()), 0, 16));
    m_changedItemArray.append(item);
}

void EffectWindowController::applyEffectToMediaItem(const IM_MediaItemPtr &item)
{
    // Reached from the Effect page's Apply to All for items other than the one on display, whose
    // own edits are listed when they are saved.
    addChanged(item);
}
void EffectWindowController::applyWatermarkToMediaItem(const IM_MediaItemPtr &item)
{
    addChanged(item);
}

bool EffectWindowController::isTabsChanged() const
{
    // The flags speak for the item on display. Items altered by the Effect page's Apply to All
    // raise none of them, as they are listed at once.
    return m_cropViewCtrl->isChanged() || m_effectViewCtrl->isChanged() || m_watermarkViewCtrl->isChanged()
        || m_subtitleViewCtrl->isChanged() || m_audioViewCtrl->isChanged();
}

// Needs the edited item to be still in the player: the Effect page finds it through the controller
// and would write nothing back after stopAndClear.
void EffectWindowController::restoreBackups()
{
    m_cropViewCtrl->resetAdjustToMediaItem();
    m_effectViewCtrl->resetEffectToMediaItem();
    m_watermarkViewCtrl->resetWaterMarkToMediaItem();
    m_subtitleViewCtrl->resetExternalSubtitleToMediaItem();
    // The audio page first leaves its session without keeping the replacement sound, and then its
    // record is put back.
    m_audioViewCtrl->exitAudioParam(false);
    m_audioViewCtrl->resetAudioToMediaItem();
}

// The edits are already in the item, so saving means listing it and keeping the sound. Both have
// to happen before stopAndClear, while the player still has the item.
void EffectWindowController::saveExit()
{
    IM_EffectPlayer *player = effectPlayer();
    if (!player || !player->mediaItem())
        return;
    IM_Logger::info(QStringLiteral("%1 Enter").arg(QLatin1String(Q_FUNC_INFO)));
    if (isTabsChanged())
        addChanged(player->mediaItem());
    // The replacement sound is kept in the item only now, when the user keeps the edits.
    if (m_audioViewCtrl->isChanged())
        m_audioViewCtrl->exitAudioParam(true);
    m_playerViewCtrl->stopAndClear();
    IM_Logger::info(QStringLiteral("%1 Leave").arg(QLatin1String(Q_FUNC_INFO)));
}

bool EffectWindowController::isSwitchWithAskSaveChanged()
{
    if (!isTabsChanged())
        return true;
    // In full screen no box is shown and the edits are kept, as if Save had been pressed. Here
    // Save is the default button and therefore answer 1.
    const int answer = m_playerViewCtrl->isFullScreen()
        ? 1
        : EditorQuestion::ask(localized("Do you want to save the changes you have made?"), localized("Save"),
                              localized("No"), this);
    if (answer == 1) {
        addChanged(m_playerViewCtrl->mediaItem());
        if (m_audioViewCtrl->isChanged())
            m_audioViewCtrl->exitAudioParam(true);
        return true;
    }
    if (answer == 2) {
        restoreBackups();
        return true;
    }
    // The box was closed without a choice: the caller must stay with the current item, and nothing
    // has been saved or restored.
    return false;
}

bool EffectWindowController::isCloseWithAskSaveChanged()
{
    // After Save the window only waits to close: nothing is left to ask about, and restoring the
    // backups now would undo what was just saved.
    if (m_bSaved)
        return true;
    // Nothing to ask, but the player is still stopped, because the window closes on a true result.
    if (!isTabsChanged()) {
        m_playerViewCtrl->stopAndClear();
        return true;
    }
    // The buttons are the other way round from the question on switching items: No is the default
    // here, so 1 discards and 2 saves. Swapping the arguments without the tests below would
    // reverse the user's choice.
    const int answer = EditorQuestion::ask(localized("Do you want to save the changes before you cancel?"),
                                           localized("No"), localized("Save"), this);
    if (answer == 2) {
        saveExit();
        return true;
    }
    if (answer == 1) {
        restoreBackups();
        m_playerViewCtrl->stopAndClear();
        return true;
    }
    // The box was closed without a choice: the window stays open, with the player and the edits
    // untouched.
    return false;
}

// --- Buttons, keys and closing -----------------------------------------------------------------------

void EffectWindowController::clickCancelBtn()
{
    if (m_playerViewCtrl->isFullScreen() || !m_bPlayerInited)
        return;
    if (isCloseWithAskSaveChanged()) {
        // close() runs closeEvent, which would put the question a second time if this were not
        // set.
        m_closingAnswered = true;
        close();
    }
}

void EffectWindowController::clickOKBtn()
{
    if (m_playerViewCtrl->isFullScreen() || !m_bPlayerInited)
        return;
    saveExit();
    // Set after saveExit and before the wait, so a close during the next second goes through
    // without a question.
    m_bSaved = true;
    m_OKBtn->setEnabled(false);
    m_cancelBtn->setEnabled(false);
    // The window stays up for a second after saving, with both buttons disabled so that neither
    // can be pressed again.
    QTimer::singleShot(1000, this, [this] {
        m_closingAnswered = true;
        close();
        IM_Logger::info(QStringLiteral("%1 End").arg(QLatin1String(Q_FUNC_INFO)));
    });
}

void EffectWindowController::closeEvent(QCloseEvent *event)
{
    // A close that did not come from the buttons, such as one from the title bar, is checked here
    // under the same conditions as Cancel and is ignored if the user backs out.
    if (!m_closingAnswered) {
        if (m_playerViewCtrl->isFullScreen() || !m_bPlayerInited || !isCloseWithAskSaveChanged()) {
            event->ignore();
            return;
        }
    }
    // Cleared for the next time: the window can be shown again, and a leftover true would let it
    // close without the question.
    m_closingAnswered = false;
    QDialog::closeEvent(event);
}

void EffectWindowController::done(int result)
{
    (void)result;
    // QDialog ends through done() whether it is accepted, rejected or closed, so the subtitle page
    // is cleared here and not in the button handlers.
    m_subtitleViewCtrl->clearWhenWindowClose();
    QDialog::done(0);
}

void EffectWindowController::keyPressEvent(QKeyEvent *event)
{
    // Left to QDialog, Escape would reject the dialog at once, without the question about unsaved
    // changes.
    if (event->key() == Qt::Key_Escape) {
        clickCancelBtn();
        return;
    }
    // While a load is settling, the space and arrow keys do not reach the player and get the
    // dialog's normal handling.
    if (!m_bPlayerInited) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        m_playerViewCtrl->playOrPause();
        break;
    case Qt::Key_Left:
        m_playerViewCtrl->backFrame();
        break;
    case Qt::Key_Right:
        m_playerViewCtrl->nextFrame();
        break;
    default:
        QDialog::keyPressEvent(event);
        break;
    }
}

// --- Player ------------------------------------------------------------------------------------------

std::optional<bool> EffectWindowController::playerViewCtrlChangedMediaItem(PlayerViewController &,
                                                                           const IM_MediaItemPtr &item)
{
    // Asked while the old item is still in the player, because both saving and restoring look it
    // up there. A false result leaves that item loaded.
    if (!isSwitchWithAskSaveChanged())
        return false;
    m_playerViewCtrl->stopAndClear();
    // The new item opens on the Effect tab, whichever tab was in use before.
    loadMediaItem(item, EffectType);
    return true;
}

void EffectWindowController::playerViewCtrlDidStartPlay(PlayerViewController &)
{
    // The previews may have moved since the item was set: lay the editor over its preview again.
    if (!m_cropWindow->isVisible())
        return;
    // The Watermark page works on the output picture; the other user of the editor, the Crop page,
    // works on the source.
    m_cropWindow->placeOver(editBoxContentView() == m_watermarkViewCtrl ? m_effectPlayerView : m_sourcePlayerView);
}

// --- Font and colour panels --------------------------------------------------------------------------

void EffectWindowController::showFontPanelWithFont(const std::optional<QFont> &font, const std::optional<QColor> &color)
{
    QFont chosen = font.value_or(ViewDrawing::systemFont(48));
    // Made on first use and kept. The panel has no buttons and is not modal: a font takes effect
    // as soon as it is picked, through changeFont.
    if (!m_fontPanel) {
        m_fontPanel = new QFontDialog(this);
        m_fontPanel->setOption(QFontDialog::NoButtons);
        m_fontPanel->setModal(false);
        connect(m_fontPanel, &QFontDialog::currentFontChanged, this, &EffectWindowController::changeFont);
    }
    {
        // Presetting the font must not come back through changeFont as if the user had picked it.
        // The braces end the block before the panel is shown, so real choices get through.
        const QSignalBlocker quiet(m_fontPanel);
        m_fontPanel->setCurrentFont(chosen);
    }
    m_fontPanel->show();
    m_fontPanel->raise();
    // Without a colour the colour panel is left alone; one that is already open stays open.
    if (color) {
        if (!m_colorPanel) {
            m_colorPanel = new QColorDialog(this);
            m_colorPanel->setOption(QColorDialog::NoButtons);
            m_colorPanel->setModal(false);
            connect(m_colorPanel, &QColorDialog::currentColorChanged, this, &EffectWindowController::changeColor);
        }
        // This blocker lasts until the end of the block, so showing the panel is covered as well
        // as presetting its colour.
        const QSignalBlocker quiet(m_colorPanel);
        m_colorPanel->setCurrentColor(*color);
        m_colorPanel->show();
    }
}

void EffectWindowController::changeFont(const QFont &font)
{
    IM_EffectPlayer *player = effectPlayer();
    // The panels can outlast a session, so a choice is dropped when this window is hidden or the
    // player has no item.
    if (!isVisible() || !player || !player->mediaItem())
        return;
    // The tab selected at the moment of the choice receives the font, not the one that opened the
    // panel. On the other three tabs the choice has no effect.
    if (selectedTab() == SubtitleTab)
        m_subtitleViewCtrl->changeFont(font);
    else if (selectedTab() == WatermarkTab)
        m_watermarkViewCtrl->changeFont(font);
}

void EffectWindowController::changeColor(const QColor &color)
{
    IM_EffectPlayer *player = effectPlayer();
    if (!isVisible() || !player || !player->mediaItem())
        return;
    // Colours are routed by the same rule as fonts, so a text setting added for another tab needs
    // a branch in both methods.
    if (selectedTab() == SubtitleTab)
        m_subtitleViewCtrl->changeColor(color);
    else if (selectedTab() == WatermarkTab)
        m_watermarkViewCtrl->changeColor(color);
}
