#pragma once

#include "EditTabDelegates.h"
#include "IM_MediaItem.h"
#include "PlayerViewControllerDelegate.h"
#include "ZQToolBarDelegate.h"

#include <QDialog>
#include <QRect>

#include <functional>
#include <memory>

class AudioViewController;
class CropViewController;
class CropWindow;
class CustomBox;
class EffectViewController;
class FSTabIndicator;
class IM_EffectPlayer;
class MGHoverButton;
class MusicCoverImageView;
class PlayerBackgroundView;
class PlayerControlStrip;
class PlayerViewController;
class QColorDialog;
class QFontDialog;
class QStackedWidget;
class SubtitleViewController;
class WatermarkViewController;
class ZQToolBar;
class ZQToolBarItem;

// The modal edit window: the original and the output previews side by side, one player controller
// behind both, five tabs (Crop, Effect, Watermark, Subtitle, Audio) and Cancel / Save. The tabs and
// the effect player write the edits live into the shown item's records; Cancel (and "No" when
// switching items) restores each tab's backups. The result is the list of items that count as changed.
class EffectWindowController : public QDialog,
                               public CropViewControllerDelegate,
                               public EffectViewControllerDelegate,
                               public AudioViewControllerDelegate,
                               public WatermarkViewControllerDelegate,
                               public SubtitleViewControllerDelegate,
                               public CropWindowDelegate,
                               public PlayerViewControllerDelegate,
                               public ZQToolBarDelegate
{
    Q_OBJECT
public:
    // Edit types: the tab the window opens on.
    enum EditType { CropType = 1, EffectType = 2, WatermarkType = 3, SubtitleType = 4, AudioType = 5 };
    enum Tab { CropTab = 0, EffectTab = 1, WatermarkTab = 2, SubtitleTab = 3, AudioTab = 4 };

    // Makes the effect player inside the two preview hosts (output, source); returns the player and
    // the object that owns it. The default makes the real player with its views.
    using PlayerFactory = std::function<std::pair<IM_EffectPlayer *, std::unique_ptr<QObject>>(QWidget *outputHost,
                                                                                               QWidget *sourceHost)>;

    explicit EffectWindowController(int type = EffectType, QWidget *parent = nullptr, PlayerFactory factory = {});
    ~EffectWindowController() override;

    void resetMediaItemArray(const IM_MediaItemList &items);
    // Shows the window on the item (see begin) and runs it modally; returns 0.
    int runModalWithMediaItem(const IM_MediaItemPtr &item, int type, const QRect &parentRect, bool isEditList);
    // Everything the modal run does before it waits: places the window, gives an item without trim
    // sections one over its whole length, shows the item and the window.
    void beginWithMediaItem(const IM_MediaItemPtr &item, int type, const QRect &parentRect);
    const IM_MediaItemList &changedMediaItemArray() const { return m_changedItemArray; }
    void loadMediaItem(const IM_MediaItemPtr &item, int type);

    // --- Tabs
    void changeViewByEditType(int type);
    void toolBarItemChanged(ZQToolBarItem *item);
    void selectTab(int tag);
    int selectedTab() const;
    void clickAdjustBtn();
    void clickEffectBtn();
    void clickWaterMarkBtn();
    void clickSubtitleBtn();
    void clickAudioBtn();

    // --- Buttons and closing
    void clickCancelBtn();
    void clickOKBtn();
    bool isPlayerInited() const { return m_bPlayerInited; }
    bool isTabsChanged() const;
    bool isSwitchWithAskSaveChanged();
    bool isCloseWithAskSaveChanged();
    void saveExit();

    // --- Font and colour panels
    void changeFont(const QFont &font);
    void changeColor(const QColor &color);

    // --- Parts (tests, accessibility)
    PlayerViewController *playerViewCtrl() const { return m_playerViewCtrl.get(); }
    CropWindow *cropWindow() const { return m_cropWindow; }
    CropViewController *cropViewCtrl() const { return m_cropViewCtrl; }
    EffectViewController *effectViewCtrl() const { return m_effectViewCtrl; }
    WatermarkViewController *watermarkViewCtrl() const { return m_watermarkViewCtrl; }
    SubtitleViewController *subtitleViewCtrl() const { return m_subtitleViewCtrl; }
    AudioViewController *audioViewCtrl() const { return m_audioViewCtrl; }
    QWidget *sourcePlayerView() const { return m_sourcePlayerView; }
    QWidget *effectPlayerView() const { return m_effectPlayerView; }
    PlayerBackgroundView *outputPreview() const { return m_outputPreview; }
    MusicCoverImageView *coverView() const { return m_coverView; }
    PlayerControlStrip *controlStrip() const { return m_strip; }
    QWidget *editBoxContentView() const;
    MGHoverButton *cancelButton() const { return m_cancelBtn; }
    MGHoverButton *saveButton() const { return m_OKBtn; }

    // --- Delegates of the parts
    void applyEffectToMediaItem(const IM_MediaItemPtr &item) override;
    void applyWatermarkToMediaItem(const IM_MediaItemPtr &item) override;
    void WatermarkSetCropWindow(bool hide) override;
    void showFontPanelWithFont(const std::optional<QFont> &font, const std::optional<QColor> &color) override;
    void cropWindowDidChangeSize(double width, double height) override;
    void cropWindowDidChangeRect(const tagRECT &rect) override;
    void CropRectDidChange(const tagRECT &rect) override;
    std::optional<bool> playerViewCtrlChangedMediaItem(PlayerViewController &controller,
                                                       const IM_MediaItemPtr &item) override;
    void playerViewCtrlDidStartPlay(PlayerViewController &controller) override;
    bool toolBarShouldSelectItem(ZQToolBar *toolBar, ZQToolBarItem *item) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void buildWindow();
    void setEditBoxContentView(QWidget *view);
    void addChanged(const IM_MediaItemPtr &item);
    void restoreBackups();
    void playerDidFinishInit();
    IM_EffectPlayer *effectPlayer() const;

    std::unique_ptr<PlayerViewController> m_playerViewCtrl;
    int m_eInitEditType = EffectType;
    bool m_bPlayerInited = false;
    bool m_closingAnswered = false;
    bool m_bSaved = false; // Save was pressed: the window is closing with the edits kept

    IM_MediaItemList m_changedItemArray;
    QWidget *m_sourcePlayerView = nullptr;
    QWidget *m_effectPlayerView = nullptr;
    PlayerBackgroundView *m_outputPreview = nullptr; // inside m_effectPlayerView, or full screen
    MusicCoverImageView *m_coverView = nullptr;
    PlayerControlStrip *m_strip = nullptr;
    ZQToolBar *m_effectToolBar = nullptr;
    FSTabIndicator *m_lineTabView = nullptr;
    CustomBox *m_editBox = nullptr;
    QStackedWidget *m_editStack = nullptr;
    MGHoverButton *m_cancelBtn = nullptr;
    MGHoverButton *m_OKBtn = nullptr;
    CropWindow *m_cropWindow = nullptr; // child of the window
    CropViewController *m_cropViewCtrl = nullptr;
    EffectViewController *m_effectViewCtrl = nullptr;
    WatermarkViewController *m_watermarkViewCtrl = nullptr;
    SubtitleViewController *m_subtitleViewCtrl = nullptr;
    AudioViewController *m_audioViewCtrl = nullptr;
    QFontDialog *m_fontPanel = nullptr; // made on first use, child of the window
    QColorDialog *m_colorPanel = nullptr; // likewise
    quint64 m_loadGeneration = 0;
};
