#pragma once

#include "DownloadingViewCtrDelegate.h"
#include "ObserverToken.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DownloadingViewCtr;
class MGHoverButton;
class QLabel;
class QStackedWidget;

// The Download page of the main window: the list of running downloads and the finished side under
// two tabs, with "Paste URL" (and its "Download MP3"), "Resume All", "Pause All", delete all, the
// turbo switch and the item counter. It turns pasted and dropped addresses into requests and hands
// finished downloads on to the library.
class DownloadViewCtrl : public QWidget, public DownloadingViewCtrDelegate
{
    Q_OBJECT
public:
    explicit DownloadViewCtrl(QWidget *parent = nullptr);
    ~DownloadViewCtrl() override;

    DownloadingViewCtr *downloadingViewCtr() const { return m_downloading; }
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
    bool hasFinishedBadge() const { return m_finishedBadge; }

    // The address the paste dialog returns, or nothing when it was closed; the dialog by default.
    void setPasteDialogForTesting(std::function<std::optional<QString>()> dialog) { m_pasteDialog = std::move(dialog); }
    // What asks before turbo mode goes on (1: go on); the explanation window by default.
    void setTurboWindowForTesting(std::function<int()> window) { m_turboWindow = std::move(window); }

    MGHoverButton *pasteButton() const { return m_pasteButton; }
    MGHoverButton *resumeAllButton() const { return m_startAllTaskBtn; }
    MGHoverButton *pauseAllButton() const { return m_pauseAllTaskBtn; }
    MGHoverButton *deleteAllButton() const { return m_deleteTaskBtn; }
    MGHoverButton *turboButton() const { return m_turboTaskBtn; }
    MGHoverButton *downloadingTab() const { return m_downloadingBtn; }
    MGHoverButton *finishedTab() const { return m_downloadedBtn; }

    // From the list.
    void downloadItemCountDidChanged() override;
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task) override;

private:
    void switchDispalyContent(bool downloading);
    void reSetTurboBtn();
    void updateButtons();

    QPointer<DownloadingViewCtr> m_downloading;
    QWidget *m_finishedView = nullptr;
    QLabel *m_finishedList = nullptr;
    QStackedWidget *m_bodyBox = nullptr;
    MGHoverButton *m_pasteButton = nullptr;
    MGHoverButton *m_pasteMenuButton = nullptr;
    MGHoverButton *m_startAllTaskBtn = nullptr;
    MGHoverButton *m_pauseAllTaskBtn = nullptr;
    MGHoverButton *m_deleteTaskBtn = nullptr;
    QLabel *m_lblTurboTask = nullptr;
    MGHoverButton *m_turboTaskBtn = nullptr;
    MGHoverButton *m_downloadingBtn = nullptr;
    MGHoverButton *m_downloadedBtn = nullptr;
    QLabel *m_stateInfoLable = nullptr;
    QElapsedTimer m_clock;
    std::optional<qint64> m_pasteUrlTime;
    bool m_finishedBadge = false;
    std::function<std::optional<QString>()> m_pasteDialog;
    std::function<int()> m_turboWindow;
    ObserverToken m_dragObservation;
    QStringList m_finishedFiles;
};
