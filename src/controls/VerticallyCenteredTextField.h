#pragma once

#include "ThemeColor.h"

#include <QColor>
#include <QLineEdit>

// A text field that keeps its text centred vertically while it is edited, with a caret of its own
// colour (black unless set).
class VerticallyCenteredTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit VerticallyCenteredTextField(QWidget *parent = nullptr);

    void setInsertionPointColor(const QColor &color);
    QColor insertionPointColor() const { return caret_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor caret_ = ThemeColor::caretColor();
};
