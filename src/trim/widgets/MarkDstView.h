#pragma once

#include <QWidget>

// Where dragged clips will land: the outline of their place on the track.
class MarkDstView : public QWidget
{
    Q_OBJECT
public:
    explicit MarkDstView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
