#pragma once

#include <QWidget>

// A top-down container for the rows of a box drop menu.
class BoxView : public QWidget
{
    Q_OBJECT
public:
    explicit BoxView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
};
