#pragma once

#include <QWidget>

// The white rounded background behind the rows of an image drop menu.
class EditMenuBgView : public QWidget
{
    Q_OBJECT
public:
    explicit EditMenuBgView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
