/*
 * A slider that works in whole milliseconds while its setters take seconds. Those setters block
 * signals, so a playback update does not look like a seek. A press that is taken emits the start
 * signal, jumps and hands over to QSlider; its release emits the end signal, with m_pressTaken
 * keeping the two paired.
 */
#include "MediaPlayerProgressIndicator.h"

#include "Localizer.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

MediaPlayerProgressIndicator::MediaPlayerProgressIndicator(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setAccessibleName(Localizer::string(QStringLiteral("Progress")));
    setRange(0, 0);
    setMinimumHeight(21);
    setTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Keyboard and page steps move by seconds.
    setSingleStep(5000);
    setPageStep(30000);
}

void MediaPlayerProgressIndicator::setDoubleValue(double seconds)
{
    const QSignalBlocker blocker(this);
    // A non-finite time becomes 0. QSlider clamps to its range, so a larger maximum has to be set
    // before a value beyond the old one.
    setValue(std::isfinite(seconds) ? int(std::lround(seconds * 1000)) : 0);
    update();
}

void MediaPlayerProgressIndicator::setMaxValue(double seconds)
{
    const QSignalBlocker blocker(this);
    // A non-finite or non-positive length leaves an empty range, which turns off the jump on
    // click.
    setMaximum(std::isfinite(seconds) && seconds > 0 ? int(std::lround(seconds * 1000)) : 0);
}

double MediaPlayerProgressIndicator::knobX(double value, double minimum, double maximum, double trackWidth)
{
    if (maximum <= minimum)
        return 0;
    // The knob is 12 wide, so its left edge travels 12 less than the track: half way along 212
    // gives 100.
    return (value - minimum) * (trackWidth - 12) / (maximum - minimum);
}

void MediaPlayerProgressIndicator::showEvent(QShowEvent *event)
{
    m_shown.start();
    QSlider::showEvent(event);
}

void MediaPlayerProgressIndicator::mousePressEvent(QMouseEvent *event)
{
    // A press within the double-click interval of being shown is swallowed, so the second click of
    // a double-click that revealed the slider does not seek.
    m_pressTaken = !m_shown.isValid() || m_shown.elapsed() >= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (!m_pressTaken) {
        event->accept();
        return;
    }
    Q_EMIT progressIndicatorWillStartToDrag();
    if (event->button() == Qt::LeftButton && maximum() > minimum()) {
        // A click jumps to the place clicked, then the drag follows the mouse.
        const double x = std::clamp(event->position().x() - 6, 0.0, double(width() - 12));
        // The inverse of knobX, with 6 taken off above so the knob's centre lands on the pointer:
        // x 106 in a width of 212 gives half the range.
        const int target = minimum() + int(std::lround(x / std::max(1, width() - 12) * (maximum() - minimum())));
        // The position first, so the press reports the place clicked.
        setSliderPosition(target);
        setSliderDown(true);
    }
    QSlider::mousePressEvent(event);
}

void MediaPlayerProgressIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of a swallowed press is swallowed too, or an end signal would come without a
    // start.
    if (!m_pressTaken) {
        event->accept();
        return;
    }
    m_pressTaken = false;
    QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    Q_EMIT progressIndicatorDidEndToDrag();
}

void MediaPlayerProgressIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double h = std::max(21, height());
    const QRectF bar(0, (h - 3) / 2, width(), 3);
    p.fillRect(bar, QColor(45, 41, 42));
    const double knob = knobX(value(), minimum(), maximum(), width());
    p.fillRect(QRectF(bar.x(), bar.y(), knob, bar.height()),
               ThemeColor::orangeLineHighliteColor().resolvedThemeColor());
    const QImage picture = UIManager::sliceNamedInMain(QStringLiteral("Player_Knob"));
    const QRectF knobRect(knob, 0, 12, h);
    if (!picture.isNull()) {
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        // A picture narrower than 12 is centred on the knob; a wider one starts at the knob's left
        // edge.
        const double x = std::max(knobRect.x(), knobRect.x() + (knobRect.width() - size.width()) / 2);
        const double y = knobRect.y() + (knobRect.height() - size.height()) / 2;
        p.drawImage(QRectF(QPointF(x, y), size), picture);
    } else if (maximum() > minimum()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(knobRect.center(), 5, 5);
    }
}
