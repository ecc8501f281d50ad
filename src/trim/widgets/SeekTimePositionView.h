#pragma once

#include <QWidget>

// The play-head line across the tracks. Its x is 4 points left of the play-head pixel.
class SeekTimePositionView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeadOffset = 4;

    explicit SeekTimePositionView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
