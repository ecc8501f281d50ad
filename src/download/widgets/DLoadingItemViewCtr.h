#pragma once

#include "DownloadNodeRow.h"
#include "DownloadingActionDelegate.h"
#include "ZQMediaDownloadTaskObserver.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class DLoadingItemViewCtrDelegate;
class DownloadNode;
class DownloadingActionViewCtrl;
class MGHoverButton;
class MGProgressIndicator;
class MGAnimationView;
class QLabel;
class ZQMediaDownloadTask;
class ZQUrlLabel;

// One row of the running downloads: it shows its task's state, progress, size, speed and remaining
// time, the task's pictures, the buttons the state allows and, for the first task of a playlist, the
// playlist's header. It observes its task and re-derives its look from the task at every report.
class DLoadingItemViewCtr : public QWidget,
                            public DownloadNodeRow,
                            public ZQMediaDownloadTaskObserver,
                            public DownloadingActionDelegate
{
    Q_OBJECT
public:
    static inline const QString kRefreshDownlodingDisplayData = QStringLiteral("RefreshDownlodingDisplayData");
    // The site whose pages get the turbo mark and the resolution text.
    static inline const QString kYouTubeHost = QStringLiteral("youtube.com");

    explicit DLoadingItemViewCtr(const std::shared_ptr<DownloadNode> &node, QWidget *parent = nullptr);
    ~DLoadingItemViewCtr() override;

    void setDelegate(DLoadingItemViewCtrDelegate *delegate) { m_delegate = delegate; }
    ZQMediaDownloadTask *task() const { return m_task; }
    std::shared_ptr<DownloadNode> downloadNode() const { return m_node.lock(); }
    void setFinishCount(int count) { m_finishCount = count; }
    int finishCount() const { return m_finishCount; }

    // Stores the task and shows its current state.
    void displayWithMediaDownloadTask(ZQMediaDownloadTask *task);
    // The download is converted after it finished: the row shows that conversion (percent done, or -1
    // while it waits) in place of the finished download's look, until the list takes the row away.
    void showConversionAfterDownload(int percent);
    std::optional<int> conversionAfterDownload() const { return m_conversionPercent; }
    // Lays the row out for the node (a single task, a playlist child or a collapsed header).
    void displayWithDownloadNode(const std::shared_ptr<DownloadNode> &node);
    void setDisplayWithPlaylistNode();
    void addActionView(DownloadingActionViewCtrl *action);
    void resetActionView();
    bool isHaveRuningTask() const;

    // Commands.
    void clickPause();
    void clickResume();
    void clickRetry();
    void clickStop();
    void clickDelete();
    void clickPlaylistPause();
    void clickPlaylistResume();
    void clickDisclosure();

    // What the list and tests read.
    MGHoverButton *pauseButton() const { return m_pauseButton; }
    MGHoverButton *retryButton() const { return m_retryButton; }
    MGHoverButton *resumeButton() const { return m_resumeButton; }
    MGHoverButton *stopButton() const { return m_stopButton; }
    MGHoverButton *deleteButton() const { return m_deleteButton; }
    MGProgressIndicator *progressIndicator() const { return m_progress; }
    // The playlist header's animation, running while a download of the playlist runs.
    MGAnimationView *animationView() const { return m_animationView; }
    QString titleText() const;
    QString statusText() const;
    ZQUrlLabel *statusField() const { return m_downloadStatusField; }
    bool isStatusVisible() const;
    QString progressText() const; // "" while hidden
    QString resolutionText() const;
    QString taskInfoText() const;
    bool isTurboIconShown() const;
    bool isPlaylistHeaderShown() const;
    MGHoverButton *pausePlaylistButton() const { return m_pausePlaylistButton; }
    MGHoverButton *resumePlaylistButton() const { return m_resumePlaylistButton; }
    MGHoverButton *retryPlaylistButton() const { return m_retryPlaylistButton; }
    // The pictures the row shows: the download's thumbnail and its site's icon (placeholders meanwhile).
    QPixmap thumbnailPicture() const;
    QPixmap webIconPicture() const;

    // Observer calls.
    void mediaDownloadDownloadDidReset(ZQMediaDownloadTask &task) override;
    void mediaDownloadSniffingDidStarted(ZQMediaDownloadTask &task) override;
    void mediaDownloadSniffingInProgress(ZQMediaDownloadTask &task, double progress) override;
    void mediaDownloadSniffingDidCanceled(ZQMediaDownloadTask &task) override;
    void mediaDownloadSniffingDidCompleted(ZQMediaDownloadTask &task) override;
    void mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &task, const FetchError *error) override;
    void mediaDownloadDownloadDidStarted(ZQMediaDownloadTask &task) override;
    void mediaDownloadDownloading(ZQMediaDownloadTask &task, std::optional<qint64> speed) override;
    void mediaDownloadDownloadDidFailed(ZQMediaDownloadTask &task, const FetchError *error) override;
    void mediaDownloadDownloadWillPause(ZQMediaDownloadTask &task) override;
    void mediaDownloadDownloadDidPaused(ZQMediaDownloadTask &task) override;
    void mediaDownloadDownloadDidCanceled(ZQMediaDownloadTask &task) override;
    void mediaDownloadDownloadDidCompleted(ZQMediaDownloadTask &task) override;
    void mediaDownloadDownloadDidFinished(ZQMediaDownloadTask &task) override;

    void downloadingActionChangedWithType(int type) override;

private:
    void buildView();
    void replay();
    void showConversion();
    void refreshTitleAndPictures();
    void setPlainStatus(const QString &text);
    void setFailedStatus(const QString &text, const FetchError *error);
    void setButtonStateWithTaskState(int state);
    void setShowTurbroIco();
    void showShare(bool percent);
    void setPercentText(bool shown, double value);
    void setPlaylistInfo();
    void updateImages();

    QPointer<ZQMediaDownloadTask> m_task;
    std::weak_ptr<DownloadNode> m_node;
    DLoadingItemViewCtrDelegate *m_delegate = nullptr;
    QPointer<DownloadingActionViewCtrl> m_actionCtrl;
    int m_finishCount = 0;
    bool m_isSupportTurbo = false;
    std::optional<int> m_conversionPercent; // the conversion after the download, -1 waiting
    bool m_isDefautThum = true;
    bool m_isDefautIcon = true;
    QString m_thumbnailPath;
    QString m_webIconPath;

    QWidget *m_contenView = nullptr;
    QWidget *m_videoInfoBox = nullptr;
    QLabel *m_thumbnailView = nullptr;
    QLabel *m_webIconView = nullptr;
    QLabel *m_titleField = nullptr;
    ZQUrlLabel *m_downloadStatusField = nullptr;
    QLabel *m_turbroIco = nullptr;
    MGProgressIndicator *m_progress = nullptr;
    QLabel *m_progressField = nullptr;
    QLabel *m_resolutionTextField = nullptr;
    QLabel *m_subtitleBox = nullptr;
    MGHoverButton *m_deleteButton = nullptr;
    MGHoverButton *m_pauseButton = nullptr;
    MGHoverButton *m_retryButton = nullptr;
    MGHoverButton *m_resumeButton = nullptr;
    MGHoverButton *m_stopButton = nullptr;
    QWidget *m_playlistbox = nullptr;
    MGHoverButton *m_disclosureButton = nullptr;
    QLabel *m_playlistNameTxtField = nullptr;
    QLabel *m_playlistCountLable = nullptr;
    QWidget *m_playlistInfoBox = nullptr;
    QLabel *m_firstTitleField = nullptr;
    QLabel *m_secondTitleField = nullptr;
    QLabel *m_taskInfoField = nullptr;
    MGHoverButton *m_pausePlaylistButton = nullptr;
    MGHoverButton *m_resumePlaylistButton = nullptr;
    MGHoverButton *m_retryPlaylistButton = nullptr;
    MGAnimationView *m_animationView = nullptr;
};
