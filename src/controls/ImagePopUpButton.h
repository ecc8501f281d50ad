#pragma once

#include "PopUpButtonBase.h"

#include <QImage>

// An icon button whose picture is a background-with-arrow image and an icon. Optionally only a click
// on the arrow part opens the menu (5 points below the button), while a click elsewhere runs the first
// item's action like a push button. Disabled, the picture is drawn at half opacity.
class ImagePopUpButton : public PopUpButtonBase
{
    Q_OBJECT
public:
    explicit ImagePopUpButton(QWidget *parent = nullptr);

    void setIconSize(const QSizeF &size) { iconSize_ = size; }
    QSizeF iconSize() const { return iconSize_; }
    void setShowsMenuWhenArrowClicked(bool arrowOnly) { arrowOnly_ = arrowOnly; }
    bool showsMenuWhenArrowClicked() const { return arrowOnly_; }
    void setIconImage(const QImage &image);
    QImage iconImage() const { return icon_; }
    void setArrowAndBgImage(const QImage &image);
    QImage arrowAndBgImage() const { return arrowAndBg_; }
    // The arrow part at the right edge; an empty size means the right third.
    void setArrowSize(const QSizeF &size) { arrowSize_ = size; }
    QSizeF arrowSize() const { return arrowSize_; }
    // Where the menu opens, in the parent's coordinates; a null point means 5 points below the button's
    // bottom-left corner, fixed at the first click.
    void setMenuShowLocation(const QPointF &location) { menuShowLocation_ = location; }
    QPointF menuShowLocation() const { return menuShowLocation_; }

    QRectF arrowRect() const;
    // The title drawn between the icon and the arrow: the whole text when it fits there, else none.
    QRectF titleRect() const;
    QString shownTitle() const;
    QImage composedPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openMenu();

    QSizeF iconSize_;
    bool arrowOnly_ = false;
    QImage icon_, arrowAndBg_;
    QSizeF arrowSize_;
    QPointF menuShowLocation_;
    bool pushing_ = false;
};
