#pragma once

#include <QWidget>

// A level bar on a skinned track whose colour runs from green through blue and yellow to red as the
// ratio of media size to disc size grows.
class QualityLevelView : public QWidget
{
    Q_OBJECT
public:
    explicit QualityLevelView(QWidget *parent = nullptr);

    double percent() const { return percent_; }
    void setTotalMediaVolumePerTotalDiscVolume(double ratio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double percent_ = 0;
};
