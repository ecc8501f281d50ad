#include "TrimWindowController.h"

#include "EffectPlayerHost.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "IM_WaveformPlot.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "OnlyIntegerValueFormatter2.h"
#include "PlayerBackgroundView.h"
#include "PlayerControlStrip.h"
#include "PlayerViewController.h"
#include "SourceFrameSteps.h"
#include "SourcePictureTimes.h"
#include "TimeString.h"
#include "TimelineTime.h"
#include "TimelineView.h"
#include "TimelineViewController.h"
#include "TrimAccessibility.h"
#include "TrimTimeFields.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kMergeStateKey = QStringLiteral("TrimMergeCheckBtnState");

// A read-out keeps its name ("Current time") for screen readers and gives its value as the
// description, which they read after the name.
void showReadOut(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

TrimWindowController::PlayerFactory &playerFactory()
{
    static TrimWindowController::PlayerFactory factory;
    return factory;
}
constexpr double kSliderScale = 100.0; // the slider counts hundredths of a zoom step
// The longest a source's picture is taken to last when a step back lands on the picture shown: a
// report further on is of something else.
constexpr double kLongestFrame = 2.0;

// The sound picture is read for the window only: however the window closes, the reading of a long
// file ends with it instead of going on in the background.
void stopSoundPicture(const TimelineViewController *timeline)
{
    if (!timeline)
        return;
    for (CommonTrack *track : timeline->timelineObj().allTrack()) {
        if (IM_WaveformPlot *plot = track->waveformPlot())
            plot->stop();
    }
}

MGHoverButton *trimToolButton(const QString &title, QWidget *parent)
{
    auto *button = new MGHoverButton(parent);
    button->setTitle(title);
    button->setAccessibleName(title);
    button->setMinimumWidth(64);
    button->setFixedHeight(24);
    return button;
}

QLineEdit *trimTimeField(int maximum, const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setValidator(new OnlyIntegerValueFormatter2(0, maximum, 2, field));
    field->setFixedWidth(28);
    field->setAlignment(Qt::AlignCenter);
    field->setAccessibleName(name);
    field->setText(TrimTimeFields::twoDigits(0));
    // Only a click starts editing a field: the window's keys go to the timeline and the preview
    // otherwise, so no field takes the focus when the window opens or on Tab through the buttons.
    field->setFocusPolicy(Qt::ClickFocus);
    return field;
}

} // namespace

void TrimWindowController::setPlayerFactoryForTesting(PlayerFactory factory)
{
    playerFactory() = std::move(factory);
}

TrimWindowController::TrimWindowController(QWidget *parent)
    : QDialog(parent)
{
    TrimAccessibility::install();
    setObjectName(QStringLiteral("TrimWindowController"));
    setModal(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    resize(900, 640);
    buildWindow();
    m_changedObserver = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("TimelineViewDidChangedNotification"), nullptr,
        [this](const Notification &note) { timelineChanged(note.userInfo); });
    // The window's keys work wherever the focus is in it (buttons and clips take the arrows and Space
    // for themselves otherwise), except in a time field being edited.
    qApp->installEventFilter(this);
}

TrimWindowController::~TrimWindowController()
{
    IM_Logger::debug(QStringLiteral("%1 Enter").arg(QStringLiteral("TrimWindowController::~TrimWindowController")));
    qApp->removeEventFilter(this);
    stopReadingPictureTimes();
    m_changedObserver.reset();
    stopSoundPicture(m_timelineViewCtrl);
    if (m_timelineViewCtrl) {
        m_timelineViewCtrl->setDelegate(nullptr);
        m_timelineViewCtrl->setPlayerCtrl(nullptr);
    }
    if (m_playerViewCtrl)
        m_playerViewCtrl->setDelegate(nullptr);
    m_saveTrimArray.clear();
    IM_Logger::debug(QStringLiteral("%1 Leave").arg(QStringLiteral("TrimWindowController::~TrimWindowController")));
}

void TrimWindowController::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The video editor's preview in trim mode: one preview, frame steps instead of previous and next
    // item, a 40-point control strip.
    m_playerViewCtrl = std::make_unique<PlayerViewController>();
    auto *preview = new QWidget(this);
    auto *previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    m_outputPreview = new PlayerBackgroundView(m_playerViewCtrl.get(), preview);
    m_outputPreview->setMinimumSize(160, 90);
    m_outputPreview->setNeedFullScreenMode(true);
    m_outputPreview->setAccessibleName(Localizer::string(QStringLiteral("Preview")));
    previewLayout->addWidget(m_outputPreview, 1);
    IM_EffectPlayer *player = nullptr;
    std::unique_ptr<QObject> owner;
    if (const PlayerFactory &factory = playerFactory()) {
        std::unique_ptr<IM_EffectPlayer> made = factory();
        player = made.get();
        owner = std::move(made);
    } else {
        auto host = std::make_unique<EffectPlayerHost>(QRect(QPoint(), m_outputPreview->size()), m_outputPreview,
                                                       QRect(), nullptr);
        player = host->effectPlayer();
        owner = std::move(host);
    }
    m_playerViewCtrl->initPlayer(player, std::move(owner), true);
    m_playerViewCtrl->setDelegate(this);
    m_strip = new PlayerControlStrip(m_playerViewCtrl.get(), kStripHeight, preview);
    connect(m_strip, &PlayerControlStrip::fullScreenClicked, m_outputPreview,
            &PlayerBackgroundView::playerEnterFullScreenMode);
    previewLayout->addWidget(m_strip);
    layout->addWidget(preview, 3);

    // Time read-out and tools.
    auto *tools = new QWidget(this);
    auto *toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(10, 6, 10, 6);
    m_currentTime = new QLabel(QStringLiteral("00:00:00:00"), tools);
    m_currentTime->setAccessibleName(QStringLiteral("Current time"));
    toolsLayout->addWidget(m_currentTime);
    m_txtTrimHour = trimTimeField(99, QStringLiteral("Hours"), tools);
    m_txtTrimMinute = trimTimeField(59, QStringLiteral("Minutes"), tools);
    m_txtTrimSecond = trimTimeField(59, QStringLiteral("Seconds"), tools);
    m_txtTrimMillisecond = trimTimeField(24, QStringLiteral("Frames"), tools);
    const QList<QLineEdit *> fields = timeFields();
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            toolsLayout->addWidget(new QLabel(QStringLiteral(":"), tools));
        toolsLayout->addWidget(fields.at(i));
        connect(fields.at(i), &QLineEdit::returnPressed, this, [this] {
            // Return ends the editing: the keys belong to the timeline again.
            m_timelineViewCtrl->timelineView()->setFocus();
        });
        connect(fields.at(i), &QLineEdit::editingFinished, this, [this] {
            if (m_bPlayerInited)
                acceptTrimPeriod();
        });
    }
    m_btnRedTime = trimToolButton(QStringLiteral("-"), tools);
    m_btnRedTime->setMinimumWidth(24);
    m_btnRedTime->setAccessibleName(QStringLiteral("Step back"));
    m_btnIncTime = trimToolButton(QStringLiteral("+"), tools);
    m_btnIncTime->setMinimumWidth(24);
    m_btnIncTime->setAccessibleName(QStringLiteral("Step forward"));
    for (MGHoverButton *arrow : {m_btnRedTime, m_btnIncTime})
        arrow->setFocusPolicy(Qt::NoFocus); // the field being edited decides the step
    connect(m_btnRedTime, &QAbstractButton::clicked, this, [this] { clickRedTrimTime(); });
    connect(m_btnIncTime, &QAbstractButton::clicked, this, [this] { clickIncTrimTime(); });
    toolsLayout->addWidget(m_btnRedTime);
    toolsLayout->addWidget(m_btnIncTime);
    m_totalTime = new QLabel(QStringLiteral("/ ") + GetTimeString(0), tools);
    m_totalTime->setAccessibleName(QStringLiteral("Total time"));
    toolsLayout->addWidget(m_totalTime);
    toolsLayout->addStretch(1);

    m_splitButton = trimToolButton(Localizer::string(QStringLiteral("Cut")), tools);
    m_deleteButton = trimToolButton(Localizer::string(QStringLiteral("Delete")), tools);
    m_resetButton = trimToolButton(Localizer::string(QStringLiteral("Reset")), tools);
    m_fitButton = trimToolButton(QStringLiteral("Fit"), tools);
    connect(m_splitButton, &QAbstractButton::clicked, this, [this] { splitClick(); });
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] { deleteClick(); });
    connect(m_resetButton, &QAbstractButton::clicked, this, [this] { resetClick(); });
    connect(m_fitButton, &QAbstractButton::clicked, this, [this] { fitClick(); });
    for (MGHoverButton *button : {m_splitButton, m_deleteButton, m_resetButton, m_fitButton})
        toolsLayout->addWidget(button);
    toolsLayout->addWidget(new QLabel(Localizer::string(QStringLiteral("Zoom")), tools));
    m_decTimelineScaleButton = trimToolButton(QStringLiteral("-"), tools);
    m_decTimelineScaleButton->setMinimumWidth(24);
    m_decTimelineScaleButton->setAccessibleName(QStringLiteral("Zoom out"));
    m_decTimelineScaleButton->setImageName(QStringLiteral("MainSlice"));
    m_decTimelineScaleButton->setNormalSliceName(QStringLiteral("Slice-picture-368_"));
    m_incTimelineScaleButton = trimToolButton(QStringLiteral("+"), tools);
    m_incTimelineScaleButton->setMinimumWidth(24);
    m_incTimelineScaleButton->setAccessibleName(QStringLiteral("Zoom in"));
    m_incTimelineScaleButton->setImageName(QStringLiteral("MainSlice"));
    m_incTimelineScaleButton->setNormalSliceName(QStringLiteral("Slice-picture-370_"));
    m_timelineScaleSlider = new QSlider(Qt::Horizontal, tools);
    m_timelineScaleSlider->setRange(0, int(TimelineViewController::kZoomRange * kSliderScale));
    m_timelineScaleSlider->setFixedWidth(140);
    m_timelineScaleSlider->setAccessibleName(Localizer::string(QStringLiteral("Zoom")));
    connect(m_timelineScaleSlider, &QSlider::valueChanged, this, [this] { changeTimelineScale(); });
    connect(m_decTimelineScaleButton, &QAbstractButton::clicked, this, [this] { decTimelineScale(); });
    connect(m_incTimelineScaleButton, &QAbstractButton::clicked, this, [this] { incTimelineScale(); });
    toolsLayout->addWidget(m_decTimelineScaleButton);
    toolsLayout->addWidget(m_timelineScaleSlider);
    toolsLayout->addWidget(m_incTimelineScaleButton);
    layout->addWidget(tools);

    m_timelineViewCtrl = new TimelineViewController(CommonTimeline::defaultCommonTimeline(), this);
    m_timelineViewCtrl->setDelegate(this);
    m_timelineViewCtrl->setPlayerCtrl(m_playerViewCtrl.get());
    m_timelineViewCtrl->setMinimumHeight(140);
    layout->addWidget(m_timelineViewCtrl, 2);
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 8, 10, 8);
    m_mergeCheckBtn = new MGCheckButton(Localizer::string(QStringLiteral("Merge All Segments")), bar);
    m_mergeCheckBtn->setCheckBoxStyle(0);
    m_mergeCheckBtn->setAccessibleName(Localizer::string(QStringLiteral("Merge All Segments")));
    barLayout->addWidget(m_mergeCheckBtn);
    barLayout->addStretch(1);
    m_cancelBtn = trimToolButton(Localizer::string(QStringLiteral("Cancel")), bar);
    m_OKBtn = trimToolButton(Localizer::string(QStringLiteral("Save")), bar);
    connect(m_cancelBtn, &QAbstractButton::clicked, this, [this] { cancelClick(); });
    connect(m_OKBtn, &QAbstractButton::clicked, this, [this] { OKClick(); });
    barLayout->addWidget(m_cancelBtn);
    barLayout->addWidget(m_OKBtn);
    layout->addWidget(bar);
}

QList<QLineEdit *> TrimWindowController::timeFields() const
{
    return {m_txtTrimHour, m_txtTrimMinute, m_txtTrimSecond, m_txtTrimMillisecond};
}

QString TrimWindowController::currentTimeText() const
{
    return m_currentTime->text();
}

QString TrimWindowController::totalTimeText() const
{
    return m_totalTime->text();
}

int TrimWindowController::runModalWithMediaItem(const IM_MediaItemPtr &item, const QRect &parentRect, bool isEditList)
{
    beginRun(item, parentRect, isEditList);
    exec();
    return endRun();
}

void TrimWindowController::beginRun(const IM_MediaItemPtr &item, const QRect &parentRect, bool isEditList)
{
    m_closing = false;
    if (parentRect.isEmpty()) {
        if (const QScreen *screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        move(parentRect.x() + (parentRect.width() - width()) / 2,
             parentRect.y() + (parentRect.height() - height()) / 2);
    }
    show();
    raise();
    m_bEditList = isEditList;
    m_item = item;
    if (!m_item)
        return;
    if (m_item->trimSections().isEmpty())
        m_item->addTrimSection(TrimSection::create(0, m_item->length()));
    m_iReturn = 0;
    m_saveTrimArray.clear();
    for (const TrimSectionPtr &section : m_item->trimSections())
        m_saveTrimArray.append(section->copy());
    if (m_saveTrimArray.size() < 2) {
        m_deleteButton->setEnabled(false);
        m_mergeCheckBtn->setState(UserDefaults::standard().integerForKey(kMergeStateKey) != 0 ? 1 : 0);
    } else {
        m_mergeCheckBtn->setState(1);
        m_deleteButton->setEnabled(true);
    }
    m_saveMergeCheckBtnState = m_mergeCheckBtn->state();

    readPictureTimes();
    m_playerViewCtrl->resetMediaItem(m_item);
    m_timelineViewCtrl->resetMediaItem(m_item);
    m_timelineViewCtrl->fitTimeline();
    setSliderMinimum(m_timelineViewCtrl->timelineScaleValue());
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
    resetTimeRead();
    showReadOut(m_totalTime, QStringLiteral("/ ") + GetTimeString(m_playerViewCtrl->length()));
    setWindowTitle(QStringLiteral("%1 - %2").arg(Localizer::string(QStringLiteral("Clip")), m_item->dstTitle()));
    m_timelineViewCtrl->timelineView()->setFocus();
    m_bPlayerInited = false;
    QPointer<TrimWindowController> self(this);
    QTimer::singleShot(1000, this, [self] {
        if (self && self->isVisible() && !self->m_closing)
            self->playerDidFinishInit();
    });
}

int TrimWindowController::endRun()
{
    if (m_timelineViewCtrl)
        m_timelineViewCtrl->clearOnExit();
    return m_iReturn;
}

void TrimWindowController::playerDidFinishInit()
{
    if (m_bPlayerInited)
        return;
    m_playerViewCtrl->playOrPause();
    m_bPlayerInited = true;
}

void TrimWindowController::resetTimeRead()
{
    m_shownMs = 0;
    m_frameStepTarget.reset();
    m_backStep.reset();
    showReadOut(m_currentTime, QStringLiteral("00:00:00:00"));
    for (QLineEdit *field : timeFields())
        field->setText(TrimTimeFields::twoDigits(0));
}

// --- Save and cancel

void TrimWindowController::OKClick()
{
    if (m_playerViewCtrl->isFullScreen() || !m_bPlayerInited)
        return;
    saveExit();
    windowWillClose();
}

void TrimWindowController::saveExit()
{
    if (m_mergeCheckBtn->state() != m_saveMergeCheckBtnState)
        UserDefaults::standard().setObject(kMergeStateKey, m_mergeCheckBtn->state());
    m_playerViewCtrl->stopAndClear();
    const qsizetype saved = m_saveTrimArray.size();
    m_saveTrimArray.clear();
    const bool mergeOn = m_mergeCheckBtn->state() == 1;
    if (!m_timelineViewCtrl->isChanged() && mergeOn == (saved > 1))
        m_iReturn = 0;
    else
        m_iReturn = mergeOn ? 1 : 2;
}

void TrimWindowController::cancelClick()
{
    if (m_playerViewCtrl->isFullScreen() || !m_bPlayerInited)
        return;
    if (askIsCancelExit())
        windowWillClose();
}

bool TrimWindowController::askIsCancelExit()
{
    if (m_timelineViewCtrl->isChanged() || m_mergeCheckBtn->state() != m_saveMergeCheckBtnState) {
        const QString message = Localizer::string(QStringLiteral("Do you want to save the changes before you cancel?"));
        const int answer = m_cancelQuestion ? m_cancelQuestion(frameGeometry())
                                            : MGMessageBox::messageTitleQuestionDefaultButtonOtherButtonImageParentRect(
                                                message, QString(), QString(), Localizer::string(QStringLiteral("No")),
                                                Localizer::string(QStringLiteral("Save")), QImage(), frameGeometry());
        if (answer == MGMessageBox::OtherButton) {
            saveExit();
            return true;
        }
        if (answer != MGMessageBox::DefaultButton)
            return false; // closed without a choice: everything stays
    }
    m_playerViewCtrl->stopAndClear();
    if (m_item) {
        m_item->removeAllTrimSections();
        m_item->addTrimSections(m_saveTrimArray);
    }
    m_saveTrimArray.clear();
    m_iReturn = 0;
    return true;
}

void TrimWindowController::windowWillClose()
{
    m_closing = true;
    stopReadingPictureTimes();
    stopSoundPicture(m_timelineViewCtrl);
    m_timelineScaleSlider->setMinimum(0);
    hide();
    done(m_iReturn);
}

void TrimWindowController::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    cancelClick();
}

void TrimWindowController::reject()
{
    if (m_closing)
        return QDialog::reject();
    cancelClick();
}

// --- Tools

void TrimWindowController::splitClick()
{
    m_timelineViewCtrl->splitFocusClips();
}

void TrimWindowController::fitClick()
{
    m_timelineViewCtrl->fitTimeline();
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
}

void TrimWindowController::deleteClick()
{
    m_timelineViewCtrl->deleteFocusClips();
}

void TrimWindowController::resetClick()
{
    IM_Logger::debug(QStringLiteral("%1 Enter").arg(QStringLiteral("TrimWindowController::resetClick")));
    if (!m_item)
        return;
    m_playerViewCtrl->stop();
    m_item->removeAllTrimSections();
    for (const TrimSectionPtr &section : m_saveTrimArray)
        m_item->addTrimSection(section->copy());
    m_mergeCheckBtn->setState(m_saveTrimArray.size() > 1 ? 1 : 0);
    m_deleteButton->setEnabled(m_saveTrimArray.size() >= 2);
    m_timelineViewCtrl->resetMediaItem(m_item);
    m_timelineViewCtrl->fitTimeline();
    setSliderMinimum(m_timelineViewCtrl->timelineScaleValue());
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
    m_timelineViewCtrl->resetMaxZoomValue();
    m_playerViewCtrl->playOrPause();
    resetTimeRead();
    timelineUpdateTrimed();
    IM_Logger::debug(QStringLiteral("%1 Leave").arg(QStringLiteral("TrimWindowController::resetClick")));
}

void TrimWindowController::timelineChanged(const QVariantMap &userInfo)
{
    if (!m_item || !isVisible())
        return;
    IM_Logger::debug(QStringLiteral("%1 Enter").arg(QStringLiteral("TrimWindowController::timelineChanged")));
    m_timelineViewCtrl->reloadDataFromTimeline();
    m_deleteButton->setEnabled(m_item->trimSections().size() > 1);
    m_timelineViewCtrl->resetMaxZoomValue();
    if (userInfo.value(QStringLiteral("NeedPlay")).toBool())
        m_playerViewCtrl->playOrPause();
    timelineUpdateTrimed();
    IM_Logger::debug(QStringLiteral("%1 Leave").arg(QStringLiteral("TrimWindowController::timelineChanged")));
}

// --- Zoom

double TrimWindowController::sliderValue() const
{
    return m_timelineScaleSlider->value() / kSliderScale;
}

void TrimWindowController::setSliderValue(double value)
{
    const QSignalBlocker block(m_timelineScaleSlider);
    m_timelineScaleSlider->setValue(int(std::lround(value * kSliderScale)));
}

void TrimWindowController::setSliderMinimum(double minimum)
{
    const QSignalBlocker block(m_timelineScaleSlider);
    m_timelineScaleSlider->setMinimum(int(std::ceil(minimum * kSliderScale - 1e-6)));
}

void TrimWindowController::changeTimelineScale()
{
    if (std::abs(sliderValue() - m_timelineViewCtrl->timelineScaleValue()) > 0.0001)
        m_timelineViewCtrl->setTimelineScaleValue(sliderValue());
    m_timelineScaleSlider->update();
}

void TrimWindowController::incTimelineScale()
{
    m_timelineViewCtrl->setTimelineScaleValue(m_timelineViewCtrl->timelineScaleValue() + 1);
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
}

void TrimWindowController::decTimelineScale()
{
    m_timelineViewCtrl->setTimelineScaleValue(m_timelineViewCtrl->timelineScaleValue() - 1);
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
}

void TrimWindowController::timelineScaleValueChanged()
{
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
}

void TrimWindowController::timelineScaleMinValueChanged(double minimum)
{
    setSliderMinimum(minimum);
}

void TrimWindowController::timelineUpdateSplitEnabled(bool enabled)
{
    if (m_splitButton->isEnabled() != enabled)
        m_splitButton->setEnabled(enabled);
}

void TrimWindowController::timelineUpdateTrimed()
{
    showReadOut(m_totalTime, QStringLiteral("/ ") + GetTimeString(m_playerViewCtrl->length()));
    m_outputPreview->update();
}

// --- Time read-out

void TrimWindowController::playerViewCtrlChangedProgressTime(PlayerViewController &, double seconds)
{
    if (takeBackStepReport(seconds))
        return;
    if (m_frameStepTarget) {
        // After a step or a typed time the paused preview reports the start of the source frame it
        // shows, which may lie after the time asked for (up to a source frame later): for that picture
        // the read-out and the play head stay where the step put them. Not once the play head was sent
        // elsewhere (the time scale), nor for another picture (the preview's bar sent it elsewhere,
        // within a frame of the step's time): the read-out names the picture shown.
        const qint64 target = *m_frameStepTarget;
        const std::optional<SourceFrameSteps::Frames> frames = sourceFrames();
        double upTo = 0;
        if (frames) {
            upTo = SourceFrameSteps::pictureAfterSeek(timelinePieces(), *frames, target) + 0.001;
        } else {
            const double rate = m_item ? m_item->mediaInfo().frameRate : 0;
            const double sourceFrame = rate > 1 ? std::min(1.0 / rate, 0.25) : 0.04;
            upTo = TimelineTime::toSeconds(target) + std::max(sourceFrame, 0.04) + 0.005;
        }
        const bool atTarget = m_timelineViewCtrl->curVernierTime() == target;
        if (!m_playerViewCtrl->isPlay() && atTarget && seconds >= TimelineTime::toSeconds(target) - 0.001
            && seconds <= upTo)
            return;
        m_frameStepTarget.reset();
    }
    m_timelineViewCtrl->playerChangedProgressTime(seconds);
    updateTrimTimeText(seconds);
}

bool TrimWindowController::playerViewCtrlStepFrame(PlayerViewController &, int direction)
{
    stepFrame(direction);
    return true;
}

void TrimWindowController::updateTrimTimeText(double seconds)
{
    m_shownMs = TimelineTime::toMs(seconds);
    const TrimTimeFields f = TrimTimeFields::fromSeconds(seconds);
    m_txtTrimHour->setText(TrimTimeFields::twoDigits(f.hours));
    m_txtTrimMinute->setText(TrimTimeFields::twoDigits(f.minutes));
    m_txtTrimSecond->setText(TrimTimeFields::twoDigits(f.seconds));
    m_txtTrimMillisecond->setText(TrimTimeFields::twoDigits(f.frames));
    showReadOut(m_currentTime,
                QStringLiteral("%1:%2:%3:%4")
                    .arg(TrimTimeFields::twoDigits(f.hours), TrimTimeFields::twoDigits(f.minutes),
                         TrimTimeFields::twoDigits(f.seconds), TrimTimeFields::twoDigits(f.frames)));
}

void TrimWindowController::acceptTrimPeriod()
{
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    if (!player || !m_item)
        return;
    TrimTimeFields typed;
    typed.hours = m_txtTrimHour->text().toInt();
    typed.minutes = m_txtTrimMinute->text().toInt();
    typed.seconds = m_txtTrimSecond->text().toInt();
    typed.frames = m_txtTrimMillisecond->text().toInt();
    double t = TimelineTime::toSeconds(typed.toMs());
    const double length = player->virtualLength();
    const double clamped = std::clamp(t, 0.0, std::max(0.0, length));
    if (clamped != t) {
        t = clamped;
        updateTrimTimeText(t);
    }
    // Any other time than the play head's is sought, however near: a source's frames may be closer
    // together than the read-out's. The read-out then stays on the typed time while the picture
    // shown is the one that starts there (see playerViewCtrlChangedProgressTime).
    const qint64 ms = std::llround(t * 1000);
    if (ms == m_timelineViewCtrl->curVernierTime())
        return;
    m_backStep.reset();
    m_frameStepTarget = ms;
    m_timelineViewCtrl->seekPlayerToPosition(ms, false);
    updateTrimTimeText(TimelineTime::toSeconds(ms));
}

void TrimWindowController::setTrimPeriodRelative(int direction)
{
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    if (!player || !m_item)
        return;
    qint64 step = 0;
    QWidget *editing = QApplication::focusWidget();
    if (editing == m_txtTrimHour)
        step = 3600 * 1000;
    else if (editing == m_txtTrimMinute)
        step = 60 * 1000;
    else if (editing == m_txtTrimSecond)
        step = 1000;
    // Without a field being edited the arrows step one frame of the source, the same both ways.
    if (step == 0) {
        stepFrame(direction);
        return;
    }
    const qint64 t = m_timelineViewCtrl->curVernierTime() + direction * step;
    const qint64 target = std::clamp<qint64>(t, 0, std::max<qint64>(0, TimelineTime::toMs(player->virtualLength())));
    m_timelineViewCtrl->seekPlayerToPosition(target, false);
    updateTrimTimeText(TimelineTime::toSeconds(target));
}

void TrimWindowController::stepFrame(int direction)
{
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    if (!player || !m_item || direction == 0)
        return;
    if (m_playerViewCtrl->isPlay())
        m_playerViewCtrl->playOrPause();
    // From the time the read-out shows (what the user counts from), not from the player's position:
    // a playing or just paused preview is somewhere else. A step goes to the source's next or
    // previous frame, whose length need not be the read-out's 40 ms; without a known picture rate
    // it goes by the read-out's frames.
    const qint64 from = m_shownMs;
    const qint64 end = std::max<qint64>(0, TimelineTime::toMs(player->virtualLength()));
    const std::optional<SourceFrameSteps::Frames> frames = sourceFrames();
    const QList<SourceFrameSteps::Piece> pieces = timelinePieces();
    const bool afterSeek = m_frameStepTarget.has_value();
    const qint64 stepped = frames && !pieces.isEmpty()
        ? SourceFrameSteps::step(pieces, *frames, from, direction > 0 ? 1 : -1, afterSeek)
        : TrimTimeFields::stepFrames(from, direction > 0 ? 1 : -1);
    const qint64 target = std::clamp<qint64>(stepped, 0, end);
    m_frameStepTarget = target;
    // The picture shown before the step: after a seek (whose landing may still be on its way) the first
    // one from the time sought, else the one the paused preview reports.
    const double shown = afterSeek ? TimelineTime::toSeconds(from)
        : player->trimsPlayMode()  ? player->virtualProgressTime()
                                   : player->realProgressTime();
    m_backStep.reset();
    m_timelineViewCtrl->seekPlayerToPosition(target, false);
    updateTrimTimeText(TimelineTime::toSeconds(target));
    if (direction < 0 && target < from)
        m_backStep = BackStep {shown, target};
}

std::optional<SourceFrameSteps::Frames> TrimWindowController::sourceFrames() const
{
    // The source's own picture times once they are read (a variable rate's frames differ in length),
    // until then its rate.
    if (m_pictureStarts)
        return SourceFrameSteps::Frames(m_pictureStarts);
    if (const std::optional<SourceFrameSteps::FrameGrid> grid
        = m_item ? SourceFrameSteps::gridOf(*m_item) : std::nullopt)
        return SourceFrameSteps::Frames(*grid);
    return std::nullopt;
}

QList<SourceFrameSteps::Piece> TrimWindowController::timelinePieces() const
{
    QList<SourceFrameSteps::Piece> pieces;
    const CommonTimeline &timeline = m_timelineViewCtrl->timelineObj();
    if (const QList<CommonClipPtr> *clips = timeline.allClipByTrackType(timeline.mediaTrackType(), 0)) {
        for (const CommonClipPtr &clip : *clips) {
            if (clip && clip->trimSection())
                pieces.append({clip->position(), clip->trimSection()->start(), clip->trimSection()->end()});
        }
    }
    return pieces;
}

void TrimWindowController::readPictureTimes()
{
    stopReadingPictureTimes();
    m_pictureStarts.reset();
    const auto file = m_item ? m_item->mediaFileInfo() : nullptr;
    // A disc's title is read through its IFO files, not as one file.
    if (!file || !m_item->hasVideo() || m_item->ifoFileInfo() || m_item->mediaPath().isEmpty())
        return;
    SourcePictureTimes::Request request;
    request.path = m_item->mediaPath();
    const ZQStreamInfo *stream = m_item->selectedVideoStreamInfo();
    request.streamIndex = stream ? stream->index : -1;
    request.fileStart = file->startTime;
    request.frameRate = m_item->mediaInfo().frameRate;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_pictureStartsStop = stop;
    QPointer<TrimWindowController> self(this);
    GlobalQueue::async(
        [self, request, stop] {
            auto starts = std::make_shared<const std::vector<double>>(SourcePictureTimes::read(request, stop));
            // Taken only by the window that asked, for the item it asked for (another reading stopped it).
            dispatchOnMainThread([self, stop, starts] {
                if (!self || stop->load() || self->m_pictureStartsStop != stop || starts->empty())
                    return;
                self->m_pictureStarts = starts;
            });
        },
        stop);
}

void TrimWindowController::stopReadingPictureTimes()
{
    if (m_pictureStartsStop)
        m_pictureStartsStop->store(true);
    m_pictureStartsStop.reset();
}

bool TrimWindowController::takeBackStepReport(double seconds)
{
    if (!m_backStep)
        return false;
    // Once the play head is sent elsewhere (the time scale, the preview's bar) or playing starts, the
    // step is over.
    IM_EffectPlayer *player = m_playerViewCtrl->effectPlayer();
    if (!player || m_playerViewCtrl->isPlay() || m_timelineViewCtrl->curVernierTime() != m_backStep->target) {
        m_backStep.reset();
        return false;
    }
    // A picture that starts before the time it was shown for (less half a millisecond: the start of a
    // picture is reported to the microsecond, a time sought to the millisecond) is an earlier one; one
    // at or after it is the picture shown for that time (the first from there).
    const double from = m_backStep->from;
    if (!m_backStep->askedPreview) {
        // The step's landing. A step of the source's frame rate back from a frame that follows a longer
        // one (a stretch of a variable rate at a lower rate) falls inside that longer frame, and the
        // first picture from there is the one shown already. The preview, which decodes the source,
        // goes to the picture before it on the source's own frame times.
        if (seconds < from - 0.0005 || seconds > from + kLongestFrame) {
            m_backStep.reset();
            return false;
        }
        m_backStep->askedPreview = true;
        m_backStep->landed = seconds;
        player->backwark();
        return true;
    }
    // The landing may be told again (the preview's own report of its time); anything else at or after
    // the time is news from elsewhere.
    if (seconds >= from - 0.0005) {
        if (std::abs(seconds - m_backStep->landed) > 1e-6)
            m_backStep.reset();
        return false;
    }
    m_backStep.reset();
    // The read-out and the play head go to the millisecond at or just before that picture's start:
    // the first picture from there is that one, as a cut there starts with it. The preview is sought
    // there too, so that it counts on from the time the window shows.
    const qint64 ms = qint64(std::floor(seconds * 1000.0 + 1e-6));
    m_frameStepTarget = ms;
    m_timelineViewCtrl->seekPlayerToPosition(ms, false);
    updateTrimTimeText(TimelineTime::toSeconds(ms));
    return true;
}

void TrimWindowController::clickIncTrimTime()
{
    setTrimPeriodRelative(1);
}

void TrimWindowController::clickRedTrimTime()
{
    setTrimPeriodRelative(-1);
}

// --- Window events

void TrimWindowController::keyPressEvent(QKeyEvent *event)
{
    if (!handleWindowKey(event))
        QDialog::keyPressEvent(event);
}

bool TrimWindowController::handleWindowKey(QKeyEvent *event)
{
    if (!m_bPlayerInited)
        return isWindowKey(event->key());
    switch (event->key()) {
    case Qt::Key_Space:
        m_playerViewCtrl->playOrPause();
        return true;
    case Qt::Key_Left:
        stepFrame(-1);
        return true;
    case Qt::Key_Right:
        stepFrame(1);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        m_timelineViewCtrl->deleteFocusClips();
        return true;
    case Qt::Key_Escape:
        cancelClick();
        return true;
    default:
        return false;
    }
}

bool TrimWindowController::isWindowKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Delete
        || key == Qt::Key_Backspace || key == Qt::Key_Escape;
}

bool TrimWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target || target == this || target->window() != this || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (!isWindowKey(key->key())
        || key->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QDialog::eventFilter(watched, event);
    // A time field being edited keeps its keys (the cursor, deleting digits).
    if (timeFields().contains(qobject_cast<QLineEdit *>(QApplication::focusWidget())))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    handleWindowKey(key);
    return true;
}

void TrimWindowController::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_bPlayerInited || !m_timelineViewCtrl)
        return;
    m_timelineViewCtrl->fitTimeline();
    setSliderMinimum(m_timelineViewCtrl->timelineScaleValue());
    setSliderValue(m_timelineViewCtrl->timelineScaleValue());
    m_timelineViewCtrl->resetMaxZoomValue();
}
