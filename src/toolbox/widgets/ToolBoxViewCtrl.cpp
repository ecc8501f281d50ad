/*
 * Builds the tool tiles once, places them, and opens the tool that a click or a posted request
 * names. Both ways in meet in toolItemNofityHandle(), which picks the tool by type number and runs
 * it through m_hooks, so the call returns only after a modal tool has closed. Visibility is
 * decided in setupToolItemViews(), which ends in layout(); layout() starts from the fixed slots in
 * m_slots and moves tiles, headings and background. Texts are set with the visibility, while icons
 * and colours come from theme().
 */
#include "ToolBoxViewCtrl.h"

#include "GifMakerWindowCtrl.h"
#include "ImageConverterWndCtrl.h"
#include "Localizer.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "MetaDataInfoWndCtrl.h"
#include "MetaDataInfoWndCtrlDelegate.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ToolBoxItemView.h"
#include "ToolBoxLayout.h"
#include "UIManager.h"
#include "VCompressToolWndCtrl.h"
#include "VRConverter.h"
#include "WidgetHelpers.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace {

// What a tile shows. A tile's type is its index in kTiles, so the order of the entries must match
// the type numbers used in the switch and in the visibility rules. The texts are English keys for
// the Localizer; icon and sheet go to UIManager::sliceNamed().
struct TileSpec
{
    const char *title;
    const char *subTitle;
    const char *icon;
    const char *sheet;
};

// By type.
constexpr TileSpec kTiles[ToolBoxViewCtrl::kTileCount] = {
    {"Image Converter", "Convert the format of your picture", "TBImageConverter", "TBFuctions"},
    {"GIF Maker", "Make GIFs from videos or pictures.", "Slice-picture-535_", "MainSlice"},
    {"Cast To TV", "Cast videos to TV as a media Server.", "Slice-picture-532_", "MainSlice"},
    {"Fix Video Metadata", "Auto-fix and edit video metadata information.", "Slice-picture-528_", "MainSlice"},
    {"Compress Video", "Compress video without lose of quality.", "x5207x56fe-1-10", "VCompress1"},
    {"VR Converter", "Convert videos to VR format and enjoy on your VR device.", "Slice-picture-530_", "MainSlice"},
    {"CD Burner", "Burn your music to CD", "TBCDBurner", "CDBurner"},
    {"DVD Copy", "Copy DVD to ISO and DVD folder directly.", "Slice-picture-537_", "MainSlice"},
    {"CD Ripper", "Rip your CD's audio files to the locality", "TBRipper", "TBFuctions"},
    {"Screen Recorder", "Record all desktop activities with audio simultaneously.", "Slice-picture-534_", "MainSlice"},
};

// The grid: three slots under the first heading, seven under the second.
constexpr int kTileWidth = 240, kTileHeight = 88, kGap = 20, kHeading = 36;
// 3 * 240 + 4 * 20 = 800 wide and 2 * 36 + 4 * 88 + 5 * 20 = 524 high: the full grid with every
// slot taken. layout() centres in this area first and then cuts the background down to what is
// shown.
constexpr int kBackgroundWidth = 3 * kTileWidth + 4 * kGap;
constexpr int kBackgroundHeight = 2 * kHeading + 4 * kTileHeight + 5 * kGap;
// Room around the shown block of headings and tiles inside the scrolled background.
constexpr int kBlockTop = 8;

// The place of a type in the full grid. Type 4 has index 1, so row 0 and column 1: x = 20 + 260 =
// 280, y = 72 + 88 + 40 = 200. Type 9 has index 6, so row 2 and column 0: x = 20, y = 200 + 2 *
// 108 = 416.
QRectF slotFrame(int type)
{
    const int index = type < 3 ? type : type - 3;
    const int row = index / 3, column = index % 3;
    const int top = type < 3 ? kHeading : 2 * kHeading + kTileHeight + 2 * kGap;
    return QRectF(kGap + column * (kTileWidth + kGap), top + row * (kTileHeight + kGap), kTileWidth, kTileHeight);
}

QString toolText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

} // namespace

ToolBoxViewCtrl::ToolBoxViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    // The default hooks look up the main window at each call, not here, since it may not exist yet
    // when the page is built; without one they pass an empty rectangle.
    m_hooks.runModal = [](QDialog &tool) {
        QWidget *main = WidgetHelpers::applicationMainWindow();
        WidgetHelpers::moveWindowToCenter(&tool, main ? main->frameGeometry() : QRect());
        return tool.exec();
    };
    m_hooks.remind = [](QWidget *, const QString &title, const QString &message) {
        QWidget *main = WidgetHelpers::applicationMainWindow();
        MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(message, title, QString(), toolText("OK"), QImage(),
                                                                   main ? main->frameGeometry() : QRect());
    };

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidgetResizable(false);
    // The tiles take the focus; the area itself is no stop of its own in the Tab chain.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_scroll);
    // Made without a parent: the scroll area takes ownership in setWidget() below.
    m_viewToolkitBg = new QWidget;
    m_viewToolkitBg->setFixedSize(kBackgroundWidth, kBackgroundHeight);
    m_lblMediaTools = new QLabel(toolText("Media Tools"), m_viewToolkitBg);
    m_lblOtherTools = new QLabel(toolText("Assistant Tools"), m_viewToolkitBg);
    m_lblMediaTools->setGeometry(kGap, 8, kBackgroundWidth - 2 * kGap, kHeading - 12);
    m_lblOtherTools->setGeometry(kGap, kHeading + kTileHeight + kGap + 8, kBackgroundWidth - 2 * kGap, kHeading - 12);
    // layout() moves the headings, so their first geometry is stored as a property; the gap to the
    // tiles is measured from it each time.
    for (QLabel *heading : {m_lblMediaTools, m_lblOtherTools})
        heading->setProperty("slot", heading->geometry());
    for (int type = 0; type < kTileCount; ++type) {
        auto *tile = new ToolBoxItemView(m_viewToolkitBg);
        tile->setGeometry(slotFrame(type).toRect());
        // The slot must be stored before setupToolItemViews() runs, which reads it back from
        // m_slots.
        m_slots.insert(type, slotFrame(type));
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { toolItemClick(tile); });
        tile->installEventFilter(this);
        m_toolboxItems.insert(type, tile);
    }
    setupToolItemViews();
    m_scroll->setWidget(m_viewToolkitBg);
    theme();

    // A request may come from any thread; it is handled on the main thread, and a poster that asked
    // for "sync" waits until the tool has closed.
    m_switchObserver = NotificationCenter::defaultCenter().addObserver(
        ToolBoxSwitchViewNotification, nullptr, [this](const Notification &note) {
            const QVariantMap info = note.userInfo;
            // The sender is carried as a bare pointer. A poster on another thread that doesn't ask
            // for "sync" goes on at once, so the object it names must stay alive until the request
            // has been handled.
            const void *sender = note.object;
            const auto handle = [this, info, sender] { toolItemNofityHandle(info, sender); };
            // On the main thread the tool runs inside the post itself, so such a poster waits for
            // it whether or not it set kSyncKey.
            if (isMainThread())
                handle();
            else if (info.value(kSyncKey).toBool())
                dispatchOnMainThreadBlocking(handle);
            else
                dispatchOnMainThread(handle);
        });
    m_themeObserver = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(ThemeManager::kDidChange),
                                                                      nullptr, [this](const Notification &) {
                                                                          // theme() touches widgets, which Qt allows on the
                                                                          // main thread only; a notification delivered on
                                                                          // another thread is passed over.
                                                                          if (isMainThread())
                                                                              theme();
                                                                      });
}

// Defined here because the unique_ptr needs the full MetaDataInfoWndCtrl to delete it, and the
// header only declares that class.
ToolBoxViewCtrl::~ToolBoxViewCtrl() = default;

// Replaces both hooks together. They are called without a check, so both must be set: an empty
// std::function throws when called.
void ToolBoxViewCtrl::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

void ToolBoxViewCtrl::setup()
{
    layout();
}

bool ToolBoxViewCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // Tab may come in from outside the area (the page tabs above it): the tile it lands on is shown.
    if (event->type() == QEvent::FocusIn) {
        if (auto *tile = qobject_cast<ToolBoxItemView *>(watched))
            m_scroll->ensureWidgetVisible(tile, 0, 0);
    }
    // The base filter doesn't consume the event, so the tile still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void ToolBoxViewCtrl::setRiskSwitchState(bool on)
{
    m_riskSwitchState = on;
    setupToolItemViews();
}

bool ToolBoxViewCtrl::isRecording() const
{
    // The recorder is not part of this build: its tile never runs.
    const ToolBoxItemView *recorder = m_toolboxItems.value(9);
    return recorder && !recorder->isEnabled();
}

// Can be run again at any time: each tile gets its texts, slot and visibility afresh, so nothing
// of an earlier switch state is left over.
void ToolBoxViewCtrl::setupToolItemViews()
{
    for (int type = 0; type < kTileCount; ++type) {
        ToolBoxItemView *tile = m_toolboxItems.value(type);
        if (!tile)
            continue;
        tile->setItemType(unsigned(type));
        tile->setTitle(toolText(kTiles[type].title));
        tile->setSubTitle(toolText(kTiles[type].subTitle));
        tile->setGeometry(m_slots.value(type).toRect());
        // With the switch off, types 0, 1, 3, 4, 5 and 6 are shown; with it on, 0, 1, 4 and 5.
        const bool serverHidden = (type == 3 || type == 6) && m_riskSwitchState;
        const bool neverShown = type == 2 || type == 7 || type == 8 || type == 9;
        tile->setVisible(!serverHidden && !neverShown);
    }
    layout();
}

// Every run starts from m_slots and the headings' stored geometry, not from where the widgets are
// now, so repeated calls don't add up their shifts.
void ToolBoxViewCtrl::layout()
{
    QList<std::optional<ToolBoxLayout::Tile>> tiles;
    for (int type = 0; type < kTileCount; ++type) {
        const ToolBoxItemView *tile = m_toolboxItems.value(type);
        // isHidden() tells whether the tile itself was hidden. isVisible() would be false for
        // every tile while the page isn't on screen, and the layout would come out empty.
        if (tile)
            tiles << ToolBoxLayout::Tile {m_slots.value(type), !tile->isHidden()};
        else
            tiles << std::nullopt;
    }
    const QRectF body(0, 0, kBackgroundWidth, kBackgroundHeight);
    const QList<std::optional<QRectF>> frames = ToolBoxLayout::layout(tiles, body);
    for (int type = 0; type < kTileCount; ++type) {
        if (frames[type])
            m_toolboxItems.value(type)->setGeometry(frames[type]->toRect());
    }
    // The tiles close up and are centred as a block: each heading goes with its group, at the gap
    // it has above the group's first row in the unmoved grid, so it never lies over a tile.
    const auto placeHeading = [&](QLabel *heading, int firstType, int lastType) {
        std::optional<QRectF> group;
        for (int type = firstType; type <= lastType; ++type) {
            if (frames[type] && !m_toolboxItems.value(type)->isHidden())
                group = group ? group->united(*frames[type]) : *frames[type];
        }
        // A group without a shown tile loses its heading too, which also keeps that heading out of
        // the block measured below.
        heading->setVisible(group.has_value());
        if (!group)
            return;
        const QRect unmoved = heading->property("slot").toRect();
        // For the first group this is 36 - 8 = 28, for the second 200 - 152 = 48.
        const double gap = slotFrame(firstType).top() - unmoved.top();
        heading->move(int(group->left()), int(group->top() - gap));
    };
    placeHeading(m_lblMediaTools, 0, 2);
    placeHeading(m_lblOtherTools, 3, kTileCount - 1);

    // The background holds the shown block and no more, so the area scrolls only when the block is
    // larger than the page.
    std::optional<QRect> block;
    QList<QWidget *> shown;
    for (QWidget *child : m_viewToolkitBg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        shown << child;
        block = block ? block->united(child->geometry()) : child->geometry();
    }
    if (!block)
        return;
    // With the switch off, the tiles span y 36 to 396 and are centred by 262 - 216 = 46. The first
    // heading then lies at 82 - 28 = 54 and the block is 442 - 54 = 388 high. The shift of 8 - 54
    // = -46 brings it to the top, and the background becomes 388 + 8 + 20 = 416 high.
    const QPoint shift = QPoint(kGap, kBlockTop) - block->topLeft();
    for (QWidget *child : shown)
        child->move(child->pos() + shift);
    m_viewToolkitBg->setFixedSize(block->width() + 2 * kGap, block->height() + kBlockTop + kGap);
}

// Also the place where tiles get their icons, so the constructor must call it once; after a theme
// change the images are fetched again.
void ToolBoxViewCtrl::theme()
{
    WidgetHelpers::fillBackground(*m_viewToolkitBg, ThemeColor::backgroundColor());
    WidgetHelpers::fillBackground(*m_scroll->viewport(), ThemeColor::backgroundColor());
    for (QLabel *heading : {m_lblMediaTools, m_lblOtherTools}) {
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
        heading->setPalette(palette);
    }
    for (int type = 0; type < kTileCount; ++type) {
        if (ToolBoxItemView *tile = m_toolboxItems.value(type)) {
            tile->setFavicon(
                UIManager::sliceNamed(QString::fromLatin1(kTiles[type].icon), QString::fromLatin1(kTiles[type].sheet)));
        }
    }
}

void ToolBoxViewCtrl::toolItemClick(ToolBoxItemView *tile)
{
    if (!tile)
        return;
    // Passing the page as sender marks the request as a tile click, which goToMediaInfoView()
    // tells apart from one by another page.
    toolItemNofityHandle({{kToolbarItemTypeKey, tile->itemType()}}, this);
}

// A request without a type is dropped silently. Types without a case of their own, such as the
// shown tile 6, end in the reminder and send no usage event.
void ToolBoxViewCtrl::toolItemNofityHandle(const QVariantMap &userInfo, const void *sender)
{
    if (!userInfo.contains(kToolbarItemTypeKey))
        return;
    const qint64 type = userInfo.value(kToolbarItemTypeKey).toLongLong();
    // Called before the tool opens, so an opening counts even if the user cancels the tool.
    const auto sendEvent = [this](const char *action) {
        if (m_analytics)
            m_analytics(QStringLiteral("Toolbox"), QString::fromLatin1(action));
    };
    switch (type) {
    case 0: {
        sendEvent("Toolbox_Image Converter");
        // The dialog lives on the stack: it is gone once closed, and the next opening starts with
        // a new one.
        ImageConverterWndCtrl converter(window());
        m_hooks.runModal(converter);
        break;
    }
    case 1: {
        sendEvent("Toolbox_GIF Maker");
        GifMakerWindowCtrl gifMaker(window());
        m_hooks.runModal(gifMaker);
        break;
    }
    case 3:
        if (!sender)
            return;
        sendEvent("Toolbox_FixVideoMetadata");
        goToMediaInfoView(userInfo, sender);
        break;
    case 4: {
        sendEvent("Toolbox_Compress");
        VCompressToolWndCtrl compressor(window());
        m_hooks.runModal(compressor);
        break;
    }
    case 5:
        // The converter belongs to the window it was made for. m_vrConverter is a QPointer, so it
        // turns null if that window deletes it, and the next request makes a new one.
        sendEvent("Toolbox_VR Converter");
        // Made on first use and kept: it remembers its last choices.
        if (!m_vrConverter)
            m_vrConverter = new VRConverter(window());
        m_hooks.runModal(*m_vrConverter);
        break;
    // No tile has this type; such a request ends here with neither event nor reminder.
    case 10:
        break;
    default:
        m_hooks.remind(this, toolText("Reminder"), toolText("Soon to come, please wait..."));
        break;
    }
}

void ToolBoxViewCtrl::goToMediaInfoView(const QVariantMap &userInfo, const void *sender)
{
    if (!sender)
        return;
    // A new editor for every opening: a tile click edits a file chosen in the editor (style 1), a
    // request from another page edits the item it names (style 0).
    m_metaDataInfoWndCtrl.reset();
    // Any other sender is cast straight from void to the delegate type, with no pointer
    // adjustment. A requester with several base classes must therefore pass its
    // MetaDataInfoWndCtrlDelegate pointer, not its own this.
    const bool fromTile = sender == this;
    m_metaDataInfoWndCtrl = std::make_unique<MetaDataInfoWndCtrl>(fromTile ? 1 : 0, this);
    if (!fromTile)
        m_metaDataInfoWndCtrl->setDelegate(static_cast<MetaDataInfoWndCtrlDelegate *>(const_cast<void *>(sender)));
    // A tile click carries neither key, so the editor gets an empty path and a default item.
    m_metaDataInfoWndCtrl->setOriginImage(userInfo.value(kOriginImageKey).toString());
    m_metaDataInfoWndCtrl->setMediaItem(userInfo.value(kMediaItemKey).value<IM_MediaItemPtr>());
    m_hooks.runModal(*m_metaDataInfoWndCtrl);
    // The requester waited for the editor and may be gone now; the kept editor must not call it.
    m_metaDataInfoWndCtrl->setDelegate(nullptr);
}
