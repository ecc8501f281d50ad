#pragma once

#include "PopUpButtonBase.h"

class ImagePopupButton;

// Told of a click on the button outside its right 30 points. Not owned; the owner clears it before it
// goes away.
class ImagePopupButtonDelegate
{
public:
    virtual ~ImagePopupButtonDelegate() = default;
    virtual void clickPopupButton(ImagePopupButton *) { }
};

// A pop-up drawn as a named background image (with its left and right siblings when it is one piece of
// a face cut in three) with the selected item's title centred in white left of the arrows, shortened
// with an ellipsis only when it does not fit. A click on the right 30 points opens the menu; a click
// elsewhere is reported to the delegate instead.
class ImagePopupButton : public PopUpButtonBase
{
    Q_OBJECT
public:
    explicit ImagePopupButton(QWidget *parent = nullptr);

    // The background image's name among the application's images (BundleImages); empty for none.
    void setBackgroundImage(const QString &name);
    QString backgroundImage() const { return bgImageNormal_; }
    void setDelegate(ImagePopupButtonDelegate *delegate) { delegate_ = delegate; }
    ImagePopupButtonDelegate *delegate() const { return delegate_; }

    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QFont titleFont() const;

    QString bgImageNormal_;
    ImagePopupButtonDelegate *delegate_ = nullptr;
};
