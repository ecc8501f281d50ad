#pragma once

#include <QWidget>

// A rounded panel (the theme's tableViewcommon_Color) with a small downward notch at its bottom
// centre, under a pop-over's content. Wheel events stop here.
class ATBorderView : public QWidget
{
    Q_OBJECT
public:
    explicit ATBorderView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
