#pragma once

#include "AFSwitchControlDelegate.h"
#include "DownloadedViewCtrlDelegate.h"
#include "DownloadingViewCtrDelegate.h"
#include "FormatSelectorDelegate.h"
#include "ObserverToken.h"
#include "TimeSchedulerDelegate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AFSwitchControl;
class CustomBox;
class DownloadedListView;
class DownloadedViewCtrl;
class DownloadingViewCtr;
class FormatItem;
class MGHoverButton;
class MGPopupButton;
class MGSearchField;
class MediaPlayerPathList;
class MessageBoxDialogs;
class QLabel;
class QStackedWidget;
struct tagEncodeParamEx;

// The Download page of the main window: the list of running downloads and the library of finished
// ones under two tabs, with "Paste URL" (and its "Download MP3"), "Resume All", "Pause All", delete
// all, the turbo switch, the download-then-convert switch with its target format, the schedule
// button, the item counter, and on the library's side its search field and item buttons. It turns
// pasted and dropped addresses into requests and hands finished downloads on to the library.
class DownloadViewCtrl : public QWidget,
                         public DownloadingViewCtrDelegate,
                         public DownloadedViewCtrlDelegate,
                         public FormatSelectorDelegate,
                         public TimeSchedulerDelegate,
                         public AFSwitchControlDelegate
{
    Q_OBJECT
public:
    explicit DownloadViewCtrl(QWidget *parent = nullptr);
    ~DownloadViewCtrl() override;

    DownloadingViewCtr *downloadingViewCtr() const { return m_downloading; }
    // What the main menu's Download commands go to while this page is on show.
    QObject *mainMenuTarget() const;
    DownloadedViewCtrl *downloadedViewCtrl() const { return m_library; }
    DownloadedListView *downloadedListView() const { return m_libraryView; }
    void changeToDownloadingView();
    void changeToDownloadedView();
    bool isShowingDownloadingView() const;
    bool isHasTask() const;
    bool isRecording() const { return false; }
    void startShowView();

    // Paste: 2 for a video, 4 for audio only ("Download MP3").
    void pasteUrl(int type);
    void downloadMP3() { pasteUrl(4); }
    void clickPopupButton();
    void clickSpeedUp();
    void dragURLtoApp(const QString &text);
    void setStateInfoLable(const QString &text);
    QString stateInfoText() const;
    // The line that says why the library cannot be saved (hidden while it can).
    QLabel *libraryWarning() const { return m_libraryWarning; }
    bool hasFinishedBadge() const { return m_finishedBadge; }

    // The address the paste dialog returns, or nothing when it was closed; the dialog by default.
    void setPasteDialogForTesting(std::function<std::optional<QString>()> dialog) { m_pasteDialog = std::move(dialog); }
    // What asks before turbo mode goes on (1: go on); the explanation window by default.
    void setTurboWindowForTesting(std::function<int()> window) { m_turboWindow = std::move(window); }
    // The milliseconds the paste button's guard against a double click reads; the page's own clock by default.
    void setPasteClockForTesting(std::function<qint64()> now) { m_pasteClock = std::move(now); }

    MGPopupButton *pasteButton() const { return m_pasteButton; }
    MGHoverButton *resumeAllButton() const { return m_startAllTaskBtn; }
    MGHoverButton *pauseAllButton() const { return m_pauseAllTaskBtn; }
    MGHoverButton *deleteAllButton() const { return m_deleteTaskBtn; }
    MGHoverButton *turboButton() const { return m_turboTaskBtn; }
    MGHoverButton *lightningButton() const { return m_btnLightning; }
    MGHoverButton *downloadingTab() const { return m_downloadingBtn; }
    MGHoverButton *finishedTab() const { return m_downloadedBtn; }
    AFSwitchControl *oneConverterSwitch() const { return m_oneConverterSwitchControl; }
    QLabel *oneConverterLabel() const { return m_lblConverted; }
    MGHoverButton *timeScheduleButton() const { return m_btnTimeSchedule; }
    MGSearchField *searchField() const { return m_searchField; }
    MGHoverButton *deleteItemButton() const { return m_deleteItemBtn; }
    MGHoverButton *openItemButton() const { return m_openItemPathBtn; }
    MGHoverButton *converterItemButton() const { return m_converterItemBtn; }
    MGHoverButton *transferItemButton() const { return m_transferItemBtn; }

    // Download then convert: choosing the target, and turning it off.
    void openOneClick();
    void closeOneClick();
    // The target chosen in the format picker: stored with its default settings (or the settings the
    // user confirmed for it in the settings sheet), the mode goes on.
    void formatSelectorDidSelectItem(int formatID) override;
    void formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param) override;
    void timeSchedulerValueDidChange(TimeSchedulerModel &scheduler) override;
    // The switch: turning it on asks for the target first; turning it off ends the mode.
    bool switchWillChangeStatus(AFSwitchControl &sender) override;
    void switchChangedStatus(AFSwitchControl &sender) override;
    void clickTimeShedule();
    // The library's count changed.
    void downloadedItemCountDidChange() override;
    // From the list.
    void downloadItemCountDidChanged() override;
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task) override;

private:
    void chooseTarget(const FormatItem &format, const tagEncodeParamEx &param);
    void switchDispalyContent(bool downloading);
    // The theme's colours and skins, again after every theme change.
    void theme();
    void skinTabs();
    void reSetTurboBtn();
    void resetOneConverterBtn();
    void updateButtons();

    QPointer<DownloadingViewCtr> m_downloading;
    QWidget *m_finishedView = nullptr;
    DownloadedViewCtrl *m_library = nullptr; // a child of the page
    DownloadedListView *m_libraryView = nullptr;
    std::unique_ptr<MessageBoxDialogs> m_dialogs;
    std::unique_ptr<MediaPlayerPathList> m_playList;
    CustomBox *m_headBox = nullptr;
    CustomBox *m_tabBox = nullptr;
    CustomBox *m_downloadedHeadBox = nullptr;
    MGSearchField *m_searchField = nullptr;
    MGHoverButton *m_deleteItemBtn = nullptr;
    MGHoverButton *m_openItemPathBtn = nullptr;
    MGHoverButton *m_converterItemBtn = nullptr;
    MGHoverButton *m_transferItemBtn = nullptr;
    AFSwitchControl *m_oneConverterSwitchControl = nullptr;
    QLabel *m_lblConverted = nullptr;
    MGHoverButton *m_btnTimeSchedule = nullptr;
    QStackedWidget *m_bodyBox = nullptr;
    MGPopupButton *m_pasteButton = nullptr;
    MGHoverButton *m_startAllTaskBtn = nullptr;
    MGHoverButton *m_pauseAllTaskBtn = nullptr;
    MGHoverButton *m_deleteTaskBtn = nullptr;
    QLabel *m_lblTurboTask = nullptr;
    MGHoverButton *m_turboTaskBtn = nullptr;
    MGHoverButton *m_btnLightning = nullptr;
    MGHoverButton *m_downloadingBtn = nullptr;
    MGHoverButton *m_downloadedBtn = nullptr;
    QLabel *m_stateInfoLable = nullptr;
    QLabel *m_libraryWarning = nullptr; // why the library cannot be saved, and what of its files was set aside
    QElapsedTimer m_clock;
    std::optional<qint64> m_pasteUrlTime;
    std::function<qint64()> m_pasteClock;
    bool m_finishedBadge = false;
    std::function<std::optional<QString>()> m_pasteDialog;
    std::function<int()> m_turboWindow;
    ObserverToken m_dragObservation;
    ObserverToken m_quitObservation;
    ObserverToken m_themeObservation;
};
