#pragma once

#include "ConvertingViewCtrlDelegate.h"
#include "FormatSelectorDelegate.h"
#include "IM_MediaItem.h"
#include "MediaAdderInfo.h"
#include "ObserverToken.h"
#include "TimeSchedulerDelegate.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CMMenu;
class ConvertDialogs;
class ConvertPageDialogs;
class ConvertPageRowActions;
class ConverteredListView;
class ConverteredViewCtrl;
class ConvertingListView;
class ConvertingViewCtrl;
class MGHoverButton;
class MGPopupButton;
class MGPullDownButton;
class MGSearchField;
class QLabel;
class QStackedWidget;

// The Convert page: the conversion list and the Converted list under two tabs, and the page's bottom
// bar (add files, the format for every row, high-speed and merge switches, the output folder, Convert
// All / Cancel All). The page owns both lists and is the conversion list's delegate; the main window
// forwards its entry points here.
//
// What the page asks the user goes through ConvertDialogs: the page's own message boxes and replace
// dialog unless another answerer is installed (tests do). The high-speed explanation and the folder
// chooser can be replaced for tests.
class ConvertViewCtrl : public QWidget,
                        public ConvertingViewCtrlDelegate,
                        public FormatSelectorDelegate,
                        public TimeSchedulerDelegate
{
    Q_OBJECT
public:
    // Shows the high-speed explanation over the page; 1 when the user turned the mode on.
    using HighSpeedExplainer = std::function<int(QWidget *page)>;
    // Asks for an output folder and calls back with it (empty when cancelled).
    using FolderChooser = std::function<void(QWidget *page, std::function<void(const QString &)> done)>;
    // The mount points of the discs now in a drive.
    using DiscList = std::function<QStringList()>;

    explicit ConvertViewCtrl(QWidget *parent = nullptr);
    ~ConvertViewCtrl() override;

    ConvertingViewCtrl &convertingList() { return *m_converting; }
    ConverteredViewCtrl &convertedList() { return *m_converted; }
    ConvertingListView &convertingView() const { return *m_convertingView; }

    void setDialogs(ConvertDialogs *dialogs);
    void setHighSpeedExplainer(HighSpeedExplainer explainer) { m_explainHighSpeed = std::move(explainer); }
    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    void setDiscList(DiscList discs) { m_discs = std::move(discs); }

    // --- Page life and the main window's entry points ---------------------------------------------
    // The page is shown: files handed over while it was hidden are loaded now.
    void startShowView();
    // Files from another page; loaded the next time this page is shown.
    void addFilesFromOtherModel(const QStringList &paths);
    // Files picked in the media browser: the conversion list shows and loads them.
    void loadMediaFromMediaBrowers(const MediaAdderInfoList &medias);
    void addMediaItemFormDevice(const IM_MediaItemList &items);
    void loaderDVDFilePath(const QString &path);
    bool isHasTask() const;
    QObject *mainMenuTarget() const;
    void dataCollectConvertCount();

    // --- The page's actions (what its buttons and menu items do) ----------------------------------
    void switchDispalyContent(bool showConverted);
    bool isShowingConverted() const;
    bool convertedBadgeShown() const;
    void clickConverterAll();
    void clickCancelAll();
    void clickMergerAll();
    void clickHighSpeedMode();
    void clickOutput();
    void seleteConverterFormat();
    void loaderFiles();
    void loaderFolder();
    void loaderMobileDevice();
    void loaderCameDevice();
    // What opens the camcorder sheet (the device import side's window, which this page does not know):
    // given the serial of the camcorder to show, or an empty text for the first. Its Load adds the
    // ticked clips to the conversion list. Set by the main window.
    using CamcorderBrowserOpener = std::function<void(const QString &serial)>;
    void setCamcorderBrowserOpener(CamcorderBrowserOpener opener) { m_openCamcorderBrowser = std::move(opener); }
    void loaderDVDWithType(int importType);
    // Opens the after-tasks menu under the schedule button of the list on show.
    void clickTimerScheduler();
    void sameAsSourceFolderSelect();
    void saveConvertPathSelect();
    void otherConvertPathSelect();
    // Back to the default folder, offered while another one is chosen.
    void convertedFolderSelect();
    // The menus, rebuilt or reused as their buttons open them.
    CMMenu &loadFileMenu();
    CMMenu &loadDVDMenu();
    MGPullDownButton &outputButton() const { return *m_outputBtn; }
    // The after-tasks buttons of the conversion list's bar and of the Converted strip.
    MGHoverButton &timeScheduleButton() const { return *m_btnTimeSchedule; }
    MGHoverButton &convertedTimeScheduleButton() const { return *m_btnCtdTimeSchedule; }

    // --- TimeSchedulerDelegate: both schedule buttons show the new choice --------------------------
    void timeSchedulerValueDidChange(TimeSchedulerModel &scheduler) override;

    // --- ConvertingViewCtrlDelegate ------------------------------------------------------------------
    void convertingViewChangeConvertState(ConvertingViewCtrl &list, bool converting) override;
    void convertingViewChangeMergeEnabled(ConvertingViewCtrl &list, bool enabled) override;
    void convertingViewConverterFinish(ConvertingViewCtrl &list, IM_ConvertTask &task) override;
    void convertingViewConvertSameAsSource(ConvertingViewCtrl &list) override;

    // --- The format picker (shared; the page makes itself its delegate each time it opens it) ------
    // Opens it at a format, for every row or for the row the list marked.
    void openFormatPicker(int formatID, bool forRow);
    void formatSelectorDidSelectItem(int formatID) override;
    void formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param) override;
    void formatSelectorWillDismiss() override;

private:
    void buildLayout();
    void applyTheme();
    void setConverterChangedImage();
    void setMergeSkin();
    void setSpeedUPButton();
    void setSaveConvertPathPopUpButton();
    void updateDefaultSaveConvertPath();
    void chooseOtherFolder();

    std::unique_ptr<ConvertingViewCtrl> m_converting;
    std::unique_ptr<ConverteredViewCtrl> m_converted;
    CamcorderBrowserOpener m_openCamcorderBrowser;
    ConvertDialogs *m_dialogs = nullptr;
    HighSpeedExplainer m_explainHighSpeed;
    FolderChooser m_chooseFolder;
    DiscList m_discs;
    std::unique_ptr<ConvertPageDialogs> m_ownDialogs;
    std::unique_ptr<ConvertPageRowActions> m_rowActions;
    QStringList m_waitLoadFileArray;
    bool m_badge = false;

    MGHoverButton *m_converteringBtn = nullptr;
    MGHoverButton *m_converteredBtn = nullptr;
    QStackedWidget *m_body = nullptr;
    ConvertingListView *m_convertingView = nullptr;
    ConverteredListView *m_convertedView = nullptr;
    QStackedWidget *m_actionStack = nullptr;
    QStackedWidget *m_bottomStack = nullptr;
    QWidget *m_convertingActions = nullptr;
    QWidget *m_convertedActions = nullptr;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_convertedStrip = nullptr;
    MGPopupButton *m_loadFileBtn = nullptr;
    MGPopupButton *m_loadDVDBtn = nullptr;
    QLabel *m_seleteFormatLable = nullptr;
    MGPullDownButton *m_seleteFormatBtn = nullptr;
    QLabel *m_highSpeedLable = nullptr;
    MGHoverButton *m_btnLightning = nullptr;
    MGHoverButton *m_btnOpenHighSpeedMode = nullptr;
    QLabel *m_mergerLable = nullptr;
    MGHoverButton *m_isMergerBtn = nullptr;
    QLabel *m_outputTextField = nullptr;
    MGPullDownButton *m_outputBtn = nullptr;
    MGHoverButton *m_openOutputBtn = nullptr;
    MGHoverButton *m_converterAllBtn = nullptr;
    MGHoverButton *m_cancelAllBtn = nullptr;
    MGHoverButton *m_btnTimeSchedule = nullptr;
    MGHoverButton *m_btnCtdTimeSchedule = nullptr;
    MGSearchField *m_searchField = nullptr;
    QLabel *m_stateInfoLable = nullptr;
    QPointer<CMMenu> m_loadFileMenu;
    QPointer<CMMenu> m_loadDVDMenu;
    std::vector<ObserverToken> m_observers;
};
