#pragma once

#include <QWidget>

// The background of the camcorder sheet: a light grey rounded rectangle (corner radius 5).
class MTVIdeoBrowserWindowContentView : public QWidget
{
    Q_OBJECT
public:
    explicit MTVIdeoBrowserWindowContentView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
