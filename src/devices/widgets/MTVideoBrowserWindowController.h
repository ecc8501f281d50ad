#pragma once

#include "CameraDeviceManagerDelegate.h"
#include "MTMediaBrowserViewControllerDelegate.h"
#include "MTMediaItem.h"
#include "MTPlayerViewControllerDelegate.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>

class CameraDeviceManager;
class CustomPopUpButton;
class ImageBackgroundView;
class MGCheckButton;
class MGHoverButton;
class MTMediaBrowserViewController;
class MTPlayerViewController;
class MTVideoBrowserWindowControllerProtocal;
class QDialog;
class QStackedLayout;
class QWidget;

// The "Load Camcorder Files" sheet: a menu of the camcorders the camera manager knows, the chosen
// camcorder's clips as a grid by recording day (all ticked at first), a preview player that takes the
// grid's place while a clip plays, and Load, which hands copies of the ticked clips to the owner.
//
// The ticks of each camcorder are kept while it stays plugged in. The controller follows the manager
// while the sheet is up and stops following it when the sheet ends or the controller goes, so no
// report of the manager reaches a closed or destroyed sheet. Main thread only.
class MTVideoBrowserWindowController : public QObject,
                                       private CameraDeviceManagerDelegate,
                                       private MTMediaBrowserViewControllerDelegate,
                                       private MTPlayerViewControllerDelegate
{
    Q_OBJECT
public:
    // manager: the camera manager to follow (the shared one when null).
    explicit MTVideoBrowserWindowController(CameraDeviceManager *manager = nullptr, QObject *parent = nullptr);
    ~MTVideoBrowserWindowController() override;

    MTVideoBrowserWindowControllerProtocal *delegate() const { return m_delegate; }
    // Not owned.
    void setDelegate(MTVideoBrowserWindowControllerProtocal *delegate) { m_delegate = delegate; }

    // Opens the sheet over the parent window (window-modal). Returns 0. With no camcorder the sheet
    // ends at once with code 0.
    int showCustomDialog(QWidget *parent);
    QDialog *window() const;
    // 1 after Load, 0 after Cancel or an empty camcorder list; -1 while the sheet is up or unopened.
    int returnCode() const { return m_returnCode; }

    // The buttons.
    void loadAll();
    void cancle();
    void selectAll();

    // Copies of the ticked clips, newest day first; empty when none is ticked.
    IM_MediaItemList getSelectedMediaItems() const;
    // Every clip of the selected camcorder in the grid's order (newest day first): the play list.
    IM_MediaItemList getMediaItems() const;
    void setSelectedCameraID(const QString &serial);
    void setSelectedCameraMediaItem(const CameraMediaItemPtr &camera);
    CameraMediaItemPtr selectedItem() const { return m_selectedItem; }
    QList<CameraMediaItemPtr> cameraList() const { return m_cameraList; }

    // "yyyy-MM-dd" of the clip's recording time.
    static QString getFileCreateStr(const IM_MediaItem &item);
    // Moves the window so that its centre is the centre of the application's main window.
    void centerToMainWindow(QWidget *window);

    // For the window layout and tests.
    CustomPopUpButton *cameraListPopUpButton() const;
    MGCheckButton *selectAllCheckBox() const;
    MGHoverButton *loadButton() const;
    MGHoverButton *cancelButton() const;
    MTMediaBrowserViewController *mediaBrowserViewController() const { return m_mediaBrowserViewController.get(); }
    MTPlayerViewController *playerViewController() const { return m_playerViewController.get(); }
    QWidget *videoBrowserView() const;
    // The view the sheet shows now: the browsing content or the player.
    QWidget *currentContentView() const;

private:
    // CameraDeviceManagerDelegate
    void notifyMediaVideoAddItem(const CameraMediaItemPtr &source) override;
    void notifyMediaVideoDeleteItem(const CameraMediaItemPtr &source) override;
    void notifyUpdataThumbnail(const CameraMediaItemPtr &source, const IM_MediaItemPtr &item) override;
    // MTMediaBrowserViewControllerDelegate
    void allVideoDidSelected() override;
    void anyVideoDidDiselected() override;
    void playMediaItem(const IM_MediaItemPtr &item) override;
    // MTPlayerViewControllerDelegate
    void playDidStop() override;

    void buildWindow();
    void initCameraParameter();
    void clearSourceDict();
    void reloadPopupButtonMune();
    void cameraItemChanged(const QString &serial);
    void updateCameraItemMenu();
    void updateSelectedCameraView();
    void endSheet(int code);
    void windowShouldClose();
    void followManager(bool follow);

    CameraDeviceManager *m_manager = nullptr;
    QPointer<QDialog> m_window;
    QPointer<QStackedLayout> m_content;
    QPointer<QWidget> m_videoBrowserView;
    QPointer<MGCheckButton> m_checkBox;
    QPointer<MGHoverButton> m_cancleButton;
    QPointer<MGHoverButton> m_loadButton;
    QPointer<QWidget> m_videoView;
    QPointer<CustomPopUpButton> m_cameraListPopUpButton;
    QPointer<ImageBackgroundView> m_imageBackGroundView;
    std::unique_ptr<MTMediaBrowserViewController> m_mediaBrowserViewController;
    QHash<QString, MTMediaItemsByDatePtr> m_sourceDict;
    QList<CameraMediaItemPtr> m_cameraList;
    CameraMediaItemPtr m_selectedItem;
    std::unique_ptr<MTPlayerViewController> m_playerViewController;
    MTVideoBrowserWindowControllerProtocal *m_delegate = nullptr;
    bool m_following = false;
    bool m_ended = false;
    int m_returnCode = -1;
};
