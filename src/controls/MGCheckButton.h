#pragma once

#include "CheckBoxLook.h"
#include "ColorRef.h"
#include "ImageRef.h"

#include <QAbstractButton>

// The check box and radio button of the application: one of twelve skin images chosen by the state
// (on, off, mixed) and the interaction (normal, hover, pressed, disabled), with the title beside it.
// A box whose current image is missing is drawn as a standard check box. After a click the box shows
// its normal image until the mouse leaves and enters again.
class MGCheckButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MGCheckButton(QWidget *parent = nullptr);
    explicit MGCheckButton(const QString &title, QWidget *parent = nullptr);

    // 1 on, 0 off, -1 mixed; any other value shows no image (and so the standard look).
    int state() const { return state_; }
    void setState(int state);
    // Whether a click may leave the box mixed; clicks otherwise go off -> on -> off, mixed -> on.
    void setAllowsMixedState(bool allow) { allowsMixed_ = allow; }
    bool allowsMixedState() const { return allowsMixed_; }

    // Loads a preset image set: 0 check box, 1 radio button. Other styles change nothing.
    void setCheckBoxStyle(int style);
    void setStateImage(CheckBoxLook::Interaction interaction, int state, const ImageRef &image);
    ImageRef stateImage(CheckBoxLook::Interaction interaction, int state) const;

    // 0 no image, 1 image only, 2 image left (the default), 3 image right, 4 image below.
    void setImagePosition(int position);
    int imagePosition() const { return imagePosition_; }

    void setTextColor(const ColorRef &color);
    ColorRef textColor() const { return textColor_; }
    void setBgColor(const ColorRef &color);
    ColorRef bgColor() const { return bgColor_; }

    bool isMouseOver() const { return mouseOver_; }
    bool isMouseDown() const { return mouseDown_; }
    // The image the box shows now; null when it has none (the standard look is drawn then).
    QImage currentImage() const;
    CheckBoxLook::Interaction currentInteraction() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    ImageRef images_[3][4]; // on, off, mixed by interaction
    int state_ = CheckBoxLook::kOff;
    bool allowsMixed_ = false;
    int imagePosition_ = CheckBoxLook::ImageLeft;
    ColorRef textColor_, bgColor_;
    bool mouseOver_ = false;
    bool mouseDown_ = false;
    bool settingState_ = false;
};
