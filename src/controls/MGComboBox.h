#pragma once

#include "ColorRef.h"

#include <QComboBox>

// A combo box drawn like the pull-down button in its normal state (preset look 4): a nine-part field
// background and the drop arrow, the text inside up to the arrow, no focus ring. Its drop-down list
// shows only the knob of its scroller, on the list's background colour.
class MGComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MGComboBox(QWidget *parent = nullptr);

    void setDropDownMenuBGColor(const ColorRef &color);
    ColorRef dropDownMenuBGColor() const { return dropDownColor_; }

    QRectF arrowRect() const;
    QRectF textRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showPopup() override;

private:
    void placeLineEdit();
    void applyListColours();

    ColorRef dropDownColor_;
};
