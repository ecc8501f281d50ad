/*
 * Plays a looping picture and fills a progress bar by the clock, not by the real state of the
 * connection. One 50 ms timer drives both: a tick draws a frame, sets the bar, then moves two
 * counters on. The frame counter wraps while the progress counter keeps growing, so the picture
 * loops after the bar has reached its end. It runs until stopConnectAnimation is called.
 */
#include "ConnectingViewCtrl.h"

#include "Localizer.h"
#include "MGProgressIndicator.h"
#include "UIManager.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

ConnectingViewCtrl::ConnectingViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_connectTimer(new QTimer(this))
    , m_text(new QLabel(Localizer::string(QStringLiteral("Connecting to your device...")), this))
    , m_frame(new QLabel(this))
    , m_progress(new MGProgressIndicator(this))
{
    setObjectName(QStringLiteral("ConnectingViewCtrl"));
    QFont font = m_text->font();
    font.setPointSize(24);
    m_text->setFont(font);
    m_text->setAlignment(Qt::AlignCenter);
    m_frame->setAlignment(Qt::AlignCenter);
    m_progress->setMinValue(0);
    m_progress->setMaxValue(100);
    m_progress->setDoubleValue(0);
    m_progress->setFixedHeight(8);
    m_progress->setAccessibleName(Localizer::string(QStringLiteral("Connecting to your device...")));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_frame);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    layout->addStretch();
    m_connectTimer->setInterval(50);
    QObject::connect(m_connectTimer, &QTimer::timeout, this, &ConnectingViewCtrl::updateConnectingImage);
}

// Wraps the counter itself, so a call can change state. Steps 0 to 46 give the numbers 44 to 90;
// step 47 starts again at 44.
QString ConnectingViewCtrl::imageSlice()
{
    if (m_imageIndex >= 47)
        m_imageIndex = 0;
    return QStringLiteral("x5207x56fe-Greenxff09-%1_").arg(m_imageIndex + 44, 2, 10, QLatin1Char('0'));
}

void ConnectingViewCtrl::updateConnectingImage()
{
    showFrame(imageSlice());
    const double fraction = double(m_progressIndex) / 130.0;
    // Step 65 gives 50 and step 130 gives 100; from step 131 the fraction is above 1 and the bar
    // holds at 99.
    m_progress->setDoubleValue(fraction > 1 ? 99 : fraction * 100);
    ++m_imageIndex;
    ++m_progressIndex;
}

void ConnectingViewCtrl::startConnectAnimation()
{
    m_imageIndex = 0;
    m_progressIndex = 0;
    m_progress->setDoubleValue(0);
    m_connectTimer->start();
}

void ConnectingViewCtrl::stopConnectAnimation()
{
    // Reset before the frame is drawn, so the page rests on the first picture.
    m_imageIndex = 0;
    m_connectTimer->stop();
    showFrame(imageSlice());
}

double ConnectingViewCtrl::progressValue() const
{
    return m_progress->doubleValue();
}

bool ConnectingViewCtrl::isAnimating() const
{
    return m_connectTimer->isActive();
}

void ConnectingViewCtrl::showFrame(const QString &slice)
{
    const QImage frame = UIManager::sliceNamedInAnimation(slice);
    if (!frame.isNull())
        m_frame->setPixmap(QPixmap::fromImage(frame));
}
