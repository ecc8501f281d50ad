#pragma once

#include <QWidget>

// The Toolbox page as the main window uses it: it lays out its tools and tells whether its recorder
// runs. The tools are not in this build: the page says so.
class ToolBoxViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBoxViewCtrl(QWidget *parent = nullptr);

    void setup();
    bool isRecording() const { return false; }
};
