/*
 * Lets a person choose a span of a video for a GIF and plays that span as a stepping still
 * picture. A load runs on a worker and returns to the main thread in movieDidLoad, which fills the
 * sliders and starts the preview timer. Typed times are applied through the sliders, whose ranges
 * bound them. Timer ticks and start changes end in seekToTime, which has one picture decoded at a
 * time on a worker and shows it on the main thread. The view's members are touched on the main
 * thread alone; workers get copies and a shared PictureSource.
 */
#include "VideoMakerViewCtrl.h"

#include "FrameGrabber.h"
#include "GlobalQueue.h"
#include "Localizer.h"
#include "MainThread.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

QString videoText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

constexpr int kPreviewIntervalMs = 250;

} // namespace

// The open video the preview's pictures come from: one grabber, used by one worker job at a time.
struct VideoMakerViewCtrl::PictureSource
{
    // Held for the whole of pictureAt, since the first call also creates and opens the grabber.
    std::mutex mutex;
    QString path;
    std::unique_ptr<FrameGrabber> grabber;

    QImage pictureAt(double seconds)
    {
        std::lock_guard lock(mutex);
        // The file is opened by the first request, so that wait falls on the worker and not on the
        // main thread. A grabber that failed to open is kept, so later requests end at the isOpen
        // check below instead of trying the file again.
        if (!grabber) {
            grabber = std::make_unique<FrameGrabber>();
            if (!grabber->open(QFile::encodeName(path).toStdString()))
                return {};
            grabber->setMaximumSize(480, 270);
        }
        if (!grabber->isOpen())
            return {};
        const std::optional<RgbaImage> frame = grabber->copyImageAt(seconds);
        if (!frame || frame->isNull())
            return {};
        // This QImage only borrows the frame's pixels, which die with the frame on return; copy()
        // gives the caller an image that owns its own.
        return QImage(frame->pixels.data(), frame->width, frame->height, int(frame->stride()), QImage::Format_RGBA8888)
            .copy();
    }
};

// Builds the widgets, connects them, and only then enters the empty state. The tip and the still
// picture share the same stretch of the layout, and one is hidden whenever the other is shown.
VideoMakerViewCtrl::VideoMakerViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_tip = new QLabel(videoText("Add video to start making GIFs."), this);
    m_tip->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_tip, 1);
    m_still = new QLabel(this);
    m_still->setAlignment(Qt::AlignCenter);
    m_still->setMinimumHeight(240);
    m_still->setAccessibleName(videoText("Preview"));
    m_still->hide();
    layout->addWidget(m_still, 1);

    m_settings = new QWidget(this);
    auto *form = new QFormLayout(m_settings);
    m_startSlider = new QSlider(Qt::Horizontal, m_settings);
    m_startSlider->setAccessibleName(videoText("Start Time:"));
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_startSlider, 1);
    // The start as hours : minutes : seconds . hundredths, each field typed on its own.
    const char *fieldNames[4] = {"Hours", "Minutes", "Seconds", "Hundredths"};
    const char *separators[4] = {"", ":", ":", "."};
    for (int i = 0; i < 4; ++i) {
        if (*separators[i])
            startRow->addWidget(new QLabel(QString::fromLatin1(separators[i]), m_settings));
        auto *field = new QLineEdit(m_settings);
        field->setMaximumWidth(36);
        field->setAlignment(Qt::AlignCenter);
        // The first three fields accept only 0 for now; setTimedForamt sets the real upper limits
        // once a video's length is known.
        m_validators[i] = new QIntValidator(0, i == 3 ? 99 : 0, field);
        field->setValidator(m_validators[i]);
        field->setAccessibleName(videoText(fieldNames[i]));
        connect(field, &QLineEdit::editingFinished, this, &VideoMakerViewCtrl::sartFailedTimeChange);
        startRow->addWidget(field);
        m_timeFields[i] = field;
    }
    form->addRow(videoText("Start Time:"), startRow);
    m_durationSlider = new QSlider(Qt::Horizontal, m_settings);
    m_durationSlider->setAccessibleName(videoText("Duration:"));
    m_duration = new QLineEdit(m_settings);
    m_duration->setMaximumWidth(70);
    m_duration->setAccessibleName(videoText("Duration:"));
    auto *durationRow = new QHBoxLayout;
    durationRow->addWidget(m_durationSlider, 1);
    durationRow->addWidget(m_duration);
    form->addRow(videoText("Duration:"), durationRow);
    m_size = new QLabel(m_settings);
    QFont bold = m_size->font();
    bold.setBold(true);
    bold.setPointSize(14);
    m_size->setFont(bold);
    form->addRow(videoText("Size:"), m_size);
    layout->addWidget(m_settings);
    m_settings->hide();

    m_timer = new QTimer(this);
    m_timer->setInterval(kPreviewIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &VideoMakerViewCtrl::previewGif);
    connect(m_startSlider, &QSlider::valueChanged, this, &VideoMakerViewCtrl::startTimeChange);
    connect(m_durationSlider, &QSlider::valueChanged, this, &VideoMakerViewCtrl::durationTimeChange);
    connect(m_duration, &QLineEdit::editingFinished, this, &VideoMakerViewCtrl::durationTyped);
    // Has to come after the timer, sliders and fields exist, because it uses them all. It also
    // blanks the tip, so the opening text is set once more afterwards.
    loadMovieError(QString());
    m_tip->setText(videoText("Add video to start making GIFs."));
}

VideoMakerViewCtrl::~VideoMakerViewCtrl()
{
    *m_alive = false;
    // The field gives up the focus while it is torn down: its "editing finished" must not reach a view
    // that is already half gone.
    m_duration->disconnect(this);
}

// Each call takes a new generation number, and a result that comes back with an older one is
// dropped. With two quick loads only the second reaches movieDidLoad, whichever finishes first,
// and m_loadingMovie stays true until then.
void VideoMakerViewCtrl::loadMovieWithPath(const QString &path)
{
    stopPreview();
    m_loadingMovie = true;
    const int generation = ++m_loadGeneration;
    std::weak_ptr<bool> alive = m_alive;
    // Opening a video waits on the file (and on a slow disk or a pipe, for long): off the main thread.
    GlobalQueue::async([this, alive, path, generation] {
        VideoMakerModel model;
        model.loadMovieWithPath(path);
        // The weak pointer is tested before any member is read: m_alive is owned by the view, so a
        // failed lock means that "this" is gone.
        dispatchOnMainThread([this, alive, model, generation] {
            if (!alive.lock() || generation != m_loadGeneration)
                return;
            m_loadingMovie = false;
            movieDidLoad(model);
        });
    });
}

// Takes over the result of a load, good or bad. The old source is let go first, so a picture still
// being decoded from the former video no longer matches m_source and is not shown.
void VideoMakerViewCtrl::movieDidLoad(const VideoMakerModel &model)
{
    m_model = model;
    m_source.reset();
    m_shown = QImage();
    m_shownTime = -1;
    if (!m_model.hasAddMovie()) {
        loadMovieError(videoText("Loading video error."));
        Q_EMIT movieLoaded(false);
        return;
    }
    m_source = std::make_shared<PictureSource>();
    m_source->path = m_model.path();
    m_startSlider->setEnabled(true);
    m_durationSlider->setEnabled(true);
    // Sliders count hundredths of a second.
    {
        // Without the blocker the range and value changes would run startTimeChange and ask for
        // pictures while the controls are half set up. The time fields are reset by setTimedForamt
        // instead.
        const QSignalBlocker block(m_startSlider);
        m_startSlider->setRange(0, int(m_model.duration() * 100));
        m_startSlider->setValue(0);
    }
    // The shortest span is 50 hundredths, half a second. The max() keeps the range valid for a
    // shorter video: a maximum of 0.3 s gives 50 to 50, not 50 to 30.
    m_durationSlider->setRange(50, std::max(50, int(m_model.durationMaximum() * 100)));
    m_durationSlider->setValue(int(m_model.durationInitial() * 100));
    // Called by hand because setValue emits nothing when the slider already stands at that value,
    // as it may after an earlier video.
    durationTimeChange();
    setTimedForamt();
    m_settings->show();
    m_tip->hide();
    m_still->show();
    startPreview();
    Q_EMIT movieLoaded(true);
}

void VideoMakerViewCtrl::loadMovieError(const QString &message)
{
    stopPreview();
    // The model is emptied before the sliders move, so that the start slider's handler finds no
    // video and leaves the fields and the preview alone.
    m_model = VideoMakerModel();
    m_source.reset();
    m_startSlider->setValue(0);
    m_durationSlider->setValue(0);
    m_startSlider->setEnabled(false);
    m_durationSlider->setEnabled(false);
    for (QLineEdit *field : m_timeFields) {
        field->clear();
        field->setEnabled(false);
    }
    m_settings->hide();
    m_still->hide();
    m_tip->setText(message);
    m_tip->show();
}

// Fits the time fields to the video's length and sets them to zero, which matches the start slider
// just after a load. A field the length leaves no use for is made read-only but stays visible.
void VideoMakerViewCtrl::setTimedForamt()
{
    const VideoMakerModel::TimeFieldLimits limits = VideoMakerModel::timeFieldLimits(m_model.duration());
    const int maxima[4] = {limits.hoursMax, limits.minutesMax, limits.secondsMax, limits.hundredthsMax};
    const bool editable[4] = {limits.hoursEditable, limits.minutesEditable, true, true};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *field = m_timeFields[i];
        field->setEnabled(true);
        m_validators[i]->setRange(0, maxima[i]);
        field->setReadOnly(!editable[i]);
        field->setText(i == 3 ? QStringLiteral("0") : QStringLiteral("00"));
    }
}

void VideoMakerViewCtrl::setTimeStringValue(float seconds)
{
    const VideoMakerModel::TimeFields fields = VideoMakerModel::timeFields(seconds);
    const QString texts[4] = {fields.hours, fields.minutes, fields.seconds, fields.hundredths};
    for (int i = 0; i < 4; ++i)
        m_timeFields[i]->setText(texts[i]);
}

// Turns the four fields into one start time and lets the slider bound it.
void VideoMakerViewCtrl::sartFailedTimeChange()
{
    if (!m_model.hasAddMovie())
        return;
    const float seconds = VideoMakerModel::secondsOf(m_timeFields[0]->text().toInt(), m_timeFields[1]->text().toInt(),
                                                     m_timeFields[2]->text().toInt(), m_timeFields[3]->text().toInt());
    // Rounding matters here: 1.29 as a float is about 1.28999996, so cutting off 128.999996 would
    // give 128 where lround gives 129.
    m_startSlider->setValue(int(std::lround(double(seconds) * 100)));
    // The slider keeps the start inside the video; the fields show where it ended up.
    startTimeChange();
}

// Moves the preview to the new start, so a running preview goes on from there. Writing the fields
// does not emit editingFinished, so this cannot loop back into sartFailedTimeChange.
void VideoMakerViewCtrl::startTimeChange()
{
    if (!m_model.hasAddMovie())
        return;
    m_currentTime = startTime();
    setTimeStringValue(float(m_currentTime));
    seekToTime(m_currentTime);
}

double VideoMakerViewCtrl::startTime() const
{
    return m_startSlider->value() / 100.0;
}

double VideoMakerViewCtrl::durationTime() const
{
    return m_duration->text().toDouble();
}

void VideoMakerViewCtrl::setStartTime(double seconds)
{
    m_startSlider->setValue(int(std::lround(seconds * 100)));
}

void VideoMakerViewCtrl::setDurationTime(double seconds)
{
    m_durationSlider->setValue(int(std::lround(seconds * 100)));
}

void VideoMakerViewCtrl::durationTimeChange()
{
    const double seconds = m_durationSlider->value() / 100.0;
    m_duration->setText(QString::number(seconds, 'f', 2));
    m_size->setText(VideoMakerModel::gifSizeText(seconds));
}

void VideoMakerViewCtrl::durationTyped()
{
    // A typed duration ("3", "3.00", "2,5") moves the slider, which keeps it inside the span the video
    // allows; the field then shows where it ended up. What is not a number puts the slider's back.
    QString text = m_duration->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (ok && std::isfinite(seconds) && m_model.hasAddMovie()) {
        // Clamping first keeps the result inside an int: 1e6 seconds become 1e8 hundredths. A
        // typed "2,5" arrives here as 2.5 and becomes 250.
        const int value = int(std::lround(std::clamp(seconds, 0.0, 1e6) * 100));
        if (value != m_durationSlider->value()) {
            m_durationSlider->setValue(value);
            return; // the slider's change shows the value
        }
    }
    durationTimeChange();
}

// Does nothing while the timer runs, so a repeated call does not throw the preview back to the
// start. The first picture is asked for at once instead of after one interval.
void VideoMakerViewCtrl::startPreview()
{
    if (m_timer->isActive() || !m_model.hasAddMovie())
        return;
    m_currentTime = startTime();
    seekToTime(m_currentTime);
    m_timer->start();
}

// Also rewinds: with a video loaded, the picture at the start of the span is asked for.
void VideoMakerViewCtrl::stopPreview()
{
    m_timer->stop();
    m_currentTime = startTime();
    if (m_model.hasAddMovie())
        seekToTime(m_currentTime);
}

bool VideoMakerViewCtrl::isPreviewing() const
{
    return m_timer->isActive();
}

void VideoMakerViewCtrl::previewGif()
{
    if (!m_model.hasAddMovie())
        return;
    // Start and duration are read anew on each tick, so a change to the span takes effect in a
    // running preview.
    m_currentTime = VideoMakerModel::nextPreviewTime(m_currentTime, startTime(), durationTime());
    seekToTime(m_currentTime);
}

// Keeps at most one job running and one time waiting. If 1.25 and then 1.50 are asked for while
// 1.00 is being decoded, 1.50 overwrites 1.25, which is never decoded. Negative times are refused
// because a negative m_wantedTime means that nothing waits.
void VideoMakerViewCtrl::seekToTime(double seconds)
{
    if (!m_source || seconds < 0)
        return;
    // One picture is decoded at a time; a step that comes meanwhile waits, and only the newest.
    m_wantedTime = seconds;
    if (m_decoding)
        return;
    m_decoding = true;
    const double at = m_wantedTime;
    m_wantedTime = -1;
    std::weak_ptr<bool> alive = m_alive;
    // The job's own reference keeps the source alive if another video replaces it meanwhile.
    std::shared_ptr<PictureSource> source = m_source;
    GlobalQueue::async([this, alive, source, at] {
        const QImage picture = source->pictureAt(at);
        dispatchOnMainThread([this, alive, source, at, picture] {
            if (!alive.lock())
                return;
            // Cleared even when the picture is empty or from a former video; otherwise the waiting
            // request below, and each one after it, would stop at the m_decoding check.
            m_decoding = false;
            if (source == m_source && !picture.isNull()) {
                m_shown = picture;
                m_shownTime = at;
                m_still->setPixmap(QPixmap::fromImage(picture));
            }
            if (m_wantedTime >= 0)
                seekToTime(m_wantedTime);
        });
    });
}
