#pragma once

#include <QWidget>

// Where dragged clips will land: a thin bright line at the landing place on the track.
class MarkDstView : public QWidget
{
    Q_OBJECT
public:
    explicit MarkDstView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
