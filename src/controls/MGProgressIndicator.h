#pragma once

#include "ProgressGeometry.h"

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

// The determinate progress bar of the download rows, loaders and tool windows: a three-part track and
// fill from skin slices (or flat theme colours when the skin has no track slice), and a frame-by-frame
// "waiting" animation for the indeterminate phase, which covers the bar while it runs.
class MGProgressIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit MGProgressIndicator(QWidget *parent = nullptr);

    void setDoubleValue(double value);
    double doubleValue() const { return value_; }
    void setMinValue(double value);
    double minValue() const { return min_; }
    void setMaxValue(double value);
    double maxValue() const { return max_; }
    void setFillMargins(const ProgressGeometry::Margins &margins);
    ProgressGeometry::Margins fillMargins() const { return margins_; }
    // Stored only (a change repaints).
    void setFillName(const QString &name);
    QString fillName() const { return fillName_; }
    void setBackgroundName(const QString &name);
    QString backgroundName() const { return backgroundName_; }
    void setShowProgressText(bool show);
    bool showProgressText() const { return showProgressText_; }
    void setIndeterminate(bool indeterminate) { indeterminate_ = indeterminate; }
    bool isIndeterminate() const { return indeterminate_; }
    // End-cap width of the three-part drawing.
    void setRedianLength(qreal length);
    qreal redianLength() const { return redianLength_; }

    // Replaces the animation frames by the named slices of the "Animation4" sheet (missing ones skipped).
    void setAnimationImages(const QStringList &sliceNames);
    int animationFrameCount() const { return int(frames_.size()); }
    // The waiting animation: one pass through all frames takes 0.5 s, repeating until stopped.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer_.isActive(); }
    int currentFrame() const { return frame_; }

    QString progressText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadDefaultFrames();
    void nextFrame();

    double value_ = 0, min_ = 0, max_ = 100;
    ProgressGeometry::Margins margins_;
    QString fillName_, backgroundName_;
    bool showProgressText_ = false;
    bool indeterminate_ = false;
    qreal redianLength_ = 2.0;
    QList<QImage> frames_;
    QTimer timer_;
    int frame_ = 0;
};
