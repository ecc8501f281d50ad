#pragma once

#include <QWidget>

// A thin two-colour progress bar: the theme's progressColor track, filled with color_7B4DBC up to the
// progress (kept below 1).
class ThinProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ThinProgressView(QWidget *parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double progress_ = 0;
};
