#include "VideoMakerViewCtrl.h"

#include "FrameGrabber.h"
#include "GlobalQueue.h"
#include "Localizer.h"
#include "MainThread.h"

#include <QFile>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QString videoText(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

QString timeText(double seconds)
{
    const int whole = int(seconds);
    return QStringLiteral("%1:%2:%3.%4")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(int((seconds - whole) * 100), 2, 10, QLatin1Char('0'));
}

} // namespace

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
    m_still->hide();
    layout->addWidget(m_still, 1);

    m_settings = new QWidget(this);
    auto *form = new QFormLayout(m_settings);
    m_startSlider = new QSlider(Qt::Horizontal, m_settings);
    m_startSlider->setAccessibleName(videoText("Start Time:"));
    m_startText = new QLabel(timeText(0), m_settings);
    auto *startRow = new QHBoxLayout;
    startRow->addWidget(m_startSlider, 1);
    startRow->addWidget(m_startText);
    form->addRow(videoText("Start Time:"), startRow);
    m_durationSlider = new QSlider(Qt::Horizontal, m_settings);
    m_durationSlider->setAccessibleName(videoText("Duration:"));
    m_duration = new QLineEdit(m_settings);
    m_duration->setReadOnly(true);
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

    connect(m_startSlider, &QSlider::valueChanged, this, [this] {
        m_startText->setText(timeText(startTime()));
        showStill();
    });
    connect(m_durationSlider, &QSlider::valueChanged, this, &VideoMakerViewCtrl::durationTimeChange);
    loadMovieError(QString());
    m_tip->setText(videoText("Add video to start making GIFs."));
}

VideoMakerViewCtrl::~VideoMakerViewCtrl()
{
    *m_alive = false;
}

bool VideoMakerViewCtrl::loadMovieWithPath(const QString &path)
{
    if (!m_model.loadMovieWithPath(path)) {
        loadMovieError(videoText("Loading video error."));
        return false;
    }
    m_startSlider->setEnabled(true);
    m_durationSlider->setEnabled(true);
    // Sliders count hundredths of a second.
    m_startSlider->setRange(0, int(m_model.duration() * 100));
    m_startSlider->setValue(0);
    m_durationSlider->setRange(50, std::max(50, int(m_model.durationMaximum() * 100)));
    m_durationSlider->setValue(int(m_model.durationInitial() * 100));
    durationTimeChange();
    m_settings->show();
    m_tip->hide();
    m_still->show();
    showStill();
    return true;
}

void VideoMakerViewCtrl::loadMovieError(const QString &message)
{
    m_startSlider->setValue(0);
    m_durationSlider->setValue(0);
    m_startSlider->setEnabled(false);
    m_durationSlider->setEnabled(false);
    m_settings->hide();
    m_still->hide();
    m_tip->setText(message);
    m_tip->show();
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
    m_startSlider->setValue(int(seconds * 100));
}

void VideoMakerViewCtrl::setDurationTime(double seconds)
{
    m_durationSlider->setValue(int(seconds * 100));
}

void VideoMakerViewCtrl::durationTimeChange()
{
    const double seconds = m_durationSlider->value() / 100.0;
    m_duration->setText(QString::number(seconds, 'f', 2));
    m_size->setText(VideoMakerModel::gifSizeText(seconds));
}

void VideoMakerViewCtrl::showStill()
{
    if (!m_model.hasAddMovie())
        return;
    const QString path = m_model.path();
    const double at = startTime();
    std::weak_ptr<bool> alive = m_alive;
    // Decoding waits on the file: off the main thread.
    GlobalQueue::async([this, alive, path, at] {
        FrameGrabber grabber;
        if (!grabber.open(QFile::encodeName(path).toStdString()))
            return;
        grabber.setMaximumSize(480, 270);
        const std::optional<RgbaImage> frame = grabber.copyImageAt(at);
        if (!frame || frame->isNull())
            return;
        QImage image
            = QImage(frame->pixels.data(), frame->width, frame->height, int(frame->stride()), QImage::Format_RGBA8888)
                  .copy();
        dispatchOnMainThread([this, alive, image] {
            if (alive.lock())
                m_still->setPixmap(QPixmap::fromImage(image));
        });
    });
}
