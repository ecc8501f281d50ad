#pragma once

#include <QElapsedTimer>
#include <QSlider>

// The player's seek bar: a thin dark line with the played part in orange and a knob picture. Values
// are seconds (held in milliseconds). It reports the start and the end of a drag besides the usual
// slider signals, so the window can pause for the drag and resume after it.
class MediaPlayerProgressIndicator : public QSlider
{
    Q_OBJECT
public:
    explicit MediaPlayerProgressIndicator(QWidget *parent = nullptr);

    double doubleValue() const { return value() / 1000.0; }
    void setDoubleValue(double seconds);
    double maxValue() const { return maximum() / 1000.0; }
    void setMaxValue(double seconds);

    // The knob's left edge for a value within a track width (the knob is 12 wide).
    static double knobX(double value, double minimum, double maximum, double trackWidth);

Q_SIGNALS:
    void progressIndicatorWillStartToDrag();
    void progressIndicatorDidEndToDrag();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // When the bar appeared: the window opens on the first click of a double-click, and the second
    // press, landing wherever the bar now lies, is no seek.
    QElapsedTimer m_shown;
    bool m_pressTaken = false;
};
