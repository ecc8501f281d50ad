#pragma once

#include "IM_MediaItem.h"
#include "ObserverToken.h"
#include "PlayerViewControllerDelegate.h"
#include "SourceFrameSteps.h"
#include "TimelineViewControllerDelegate.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <atomic>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MGCheckButton;
class PlayerBackgroundView;
class PlayerControlStrip;
class MGHoverButton;
#include "PlayerViewController.h"
class QLabel;
class QLineEdit;
class QSlider;
#include "TimelineViewController.h"

// The modal window in which the user cuts one media item into segments: the preview on top, the time
// read-out with four editable fields, the tools (Cut, Delete, Reset, fit, zoom), the timeline, and
// "Merge All Segments" with Cancel and Save. Edits go straight into the item's trim sections; the
// window keeps copies of the sections as they were at opening for Reset and Cancel.
//
// The run answers 0 (nothing changed, or cancelled: the sections are back as they were), 1 (changed,
// one merged output) or 2 (changed, one output per segment).
class TrimWindowController : public QDialog,
                             private PlayerViewControllerDelegate,
                             private TimelineViewControllerDelegate
{
    Q_OBJECT
public:
    // The save question's answer, as the message box gives it: 1 "No", 2 "Save", 0 closed.
    using CancelQuestion = std::function<int(const QRect &windowFrame)>;
    // Makes the preview's engine (tests); empty: the real player.
    using PlayerFactory = std::function<std::unique_ptr<IM_EffectPlayer>()>;
    static void setPlayerFactoryForTesting(PlayerFactory factory);
    // The height of the preview's control strip.
    static constexpr int kStripHeight = 40;

    explicit TrimWindowController(QWidget *parent = nullptr);
    ~TrimWindowController() override;

    // Runs the window modally over the calling window's frame (empty: centred) and returns 0, 1 or 2.
    int runModalWithMediaItem(const IM_MediaItemPtr &item, const QRect &parentRect, bool isEditList);
    // The steps before the modal run (shown, item given to the preview and the timeline) and after it;
    // runModalWithMediaItem is beginRun, exec and endRun.
    void beginRun(const IM_MediaItemPtr &item, const QRect &parentRect, bool isEditList);
    int endRun();
    int result() const { return m_iReturn; }

    // Actions.
    void cancelClick();
    void OKClick();
    void splitClick();
    void fitClick();
    void deleteClick();
    void resetClick();
    void changeTimelineScale();
    void incTimelineScale();
    void decTimelineScale();
    void clickIncTrimTime();
    void clickRedTrimTime();
    // Marks the preview started and starts playing (a second after opening).
    void playerDidFinishInit();
    bool isPlayerInited() const { return m_bPlayerInited; }
    void acceptTrimPeriod();
    void updateTrimTimeText(double seconds);

    // Tests answer the save question instead of the user.
    void setCancelQuestion(CancelQuestion question) { m_cancelQuestion = std::move(question); }

    PlayerViewController *playerViewCtrl() const { return m_playerViewCtrl.get(); }
    TimelineViewController *timelineViewCtrl() const { return m_timelineViewCtrl; }
    MGHoverButton *splitButton() const { return m_splitButton; }
    MGHoverButton *deleteButton() const { return m_deleteButton; }
    MGHoverButton *resetButton() const { return m_resetButton; }
    MGHoverButton *okButton() const { return m_OKBtn; }
    MGHoverButton *cancelButton() const { return m_cancelBtn; }
    MGCheckButton *mergeCheckButton() const { return m_mergeCheckBtn; }
    PlayerControlStrip *playerStrip() const { return m_strip; }
    QSlider *timelineScaleSlider() const { return m_timelineScaleSlider; }
    QList<QLineEdit *> timeFields() const;
    QString currentTimeText() const;
    QString totalTimeText() const;
    // The source's picture times have been read: the frame steps go by them (until then by its rate).
    bool hasSourcePictureTimes() const { return m_pictureStarts != nullptr; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void reject() override;

private:
    void playerViewCtrlChangedProgressTime(PlayerViewController &player, double seconds) override;
    bool playerViewCtrlStepFrame(PlayerViewController &player, int direction) override;
    void timelineScaleValueChanged() override;
    void timelineScaleMinValueChanged(double minimum) override;
    void timelineUpdateSplitEnabled(bool enabled) override;
    void timelineUpdateTrimed() override;

    void buildWindow();
    void timelineChanged(const QVariantMap &userInfo);
    void saveExit();
    bool askIsCancelExit();
    void windowWillClose();
    void setTrimPeriodRelative(int direction);
    // Pauses and moves the play position one picture of the source from the one it shows.
    void stepFrame(int direction);
    // The frames of the item's picture, and the pieces of it the timeline holds.
    std::optional<SourceFrameSteps::Frames> sourceFrames() const;
    QList<SourceFrameSteps::Piece> timelinePieces() const;
    // Reads the times of the item's pictures in the background, for the frame steps.
    void readPictureTimes();
    void stopReadingPictureTimes();
    // Takes a report of the preview that may be a step back's landing; true when it was.
    bool takeBackStepReport(double seconds);
    // Space, the arrows, Delete and Escape; true when the key is the window's (also before the
    // preview started, when they do nothing).
    bool handleWindowKey(QKeyEvent *event);
    static bool isWindowKey(int key);
    void setSliderValue(double value);
    void setSliderMinimum(double minimum);
    double sliderValue() const;
    void resetTimeRead();

    std::unique_ptr<PlayerViewController> m_playerViewCtrl;
    PlayerBackgroundView *m_outputPreview = nullptr;
    PlayerControlStrip *m_strip = nullptr;
    QPointer<TimelineViewController> m_timelineViewCtrl;
    QLabel *m_currentTime = nullptr;
    QLabel *m_totalTime = nullptr;
    QLineEdit *m_txtTrimHour = nullptr;
    QLineEdit *m_txtTrimMinute = nullptr;
    QLineEdit *m_txtTrimSecond = nullptr;
    QLineEdit *m_txtTrimMillisecond = nullptr;
    MGHoverButton *m_btnIncTime = nullptr;
    MGHoverButton *m_btnRedTime = nullptr;
    MGHoverButton *m_splitButton = nullptr;
    MGHoverButton *m_fitButton = nullptr;
    MGHoverButton *m_deleteButton = nullptr;
    MGHoverButton *m_resetButton = nullptr;
    MGHoverButton *m_incTimelineScaleButton = nullptr;
    MGHoverButton *m_decTimelineScaleButton = nullptr;
    QSlider *m_timelineScaleSlider = nullptr;
    MGCheckButton *m_mergeCheckBtn = nullptr;
    MGHoverButton *m_cancelBtn = nullptr;
    MGHoverButton *m_OKBtn = nullptr;

    IM_MediaItemPtr m_item;
    QList<TrimSectionPtr> m_saveTrimArray;
    int m_iReturn = 0;
    bool m_bPlayerInited = false;
    int m_saveMergeCheckBtnState = 0;
    bool m_bEditList = false;
    bool m_closing = false;
    // The time the read-out shows, in milliseconds.
    qint64 m_shownMs = 0;
    // Where the last frame step or typed time went, while the paused preview reports a time within
    // that source frame: the read-out stays on the step's frame instead of the picture's start time.
    std::optional<qint64> m_frameStepTarget;
    // A step back on its way: a time (seconds, as the preview reports times) whose picture was shown
    // before it (the picture starts there or just after), the play head it went to (ms), and whether
    // the preview was asked for the picture before that one itself, after the step on the source's
    // frame rate landed on the same picture (at `landed`): a longer frame of a variable rate.
    struct BackStep
    {
        double from = 0;
        qint64 target = 0;
        bool askedPreview = false;
        double landed = 0;
    };
    std::optional<BackStep> m_backStep;
    // The start of each of the item's pictures on its time line, once read; and the reading's stop.
    std::shared_ptr<const std::vector<double>> m_pictureStarts;
    std::shared_ptr<std::atomic<bool>> m_pictureStartsStop;
    CancelQuestion m_cancelQuestion;
    ObserverToken m_changedObserver;
};
