#pragma once

#include "ColorRef.h"
#include "ControlOrigin.h"
#include "HoverButtonSkinnable.h"

#include <QAbstractButton>
#include <QPointF>
#include <QRectF>

#include <optional>

// The push button of the application: a face slice per state (normal, hover, pressed, disabled) drawn
// whole, in three parts or in nine parts, an optional icon slice beside the title, a title colour per
// state, an optional background colour and a small badge. A disabled button draws at half opacity.
//
// A button made in code draws its face in three parts; one placed by a layout draws it whole until
// code sets a draw mode. A button of type 1 locks itself in its pressed look when clicked, until its
// owner unlocks it. After an ordinary click the button shows its normal look until the mouse leaves
// and enters again.
class MGHoverButton : public QAbstractButton, public HoverButtonSkinnable
{
    Q_OBJECT
public:
    // A button whose cell kind is WithDisabledIcon can show its own icon while disabled.
    enum class CellKind { Standard, WithDisabledIcon };

    explicit MGHoverButton(QWidget *parent = nullptr, ControlOrigin origin = ControlOrigin::InCode,
                           CellKind cell = CellKind::Standard);

    // HoverButtonSkinnable (what the theme layer sets).
    void setNormalSliceName(const QString &name) override { normalSliceName_ = name; }
    void setHoverSliceName(const QString &name) override { hoverSliceName_ = name; }
    void setDownSliceName(const QString &name) override { downSliceName_ = name; }
    void setDisableSliceName(const QString &name) override { disableSliceName_ = name; }
    void setImageName(const QString &sheet) override { imageName_ = sheet; }
    void setDrawMode(int mode) override { drawMode_ = mode; }
    void setTitle(const QString &title) override;
    void setToolTip(const QString &toolTip) override { QAbstractButton::setToolTip(toolTip); }
    void setNormalTextColor(const QColor &color) override { normalColor_ = color; }
    void setNeedsDisplay() override { update(); }

    QString title() const { return text(); }
    QString normalSliceName() const { return normalSliceName_; }
    QString hoverSliceName() const { return hoverSliceName_; }
    QString downSliceName() const { return downSliceName_; }
    QString disableSliceName() const { return disableSliceName_; }
    QString imageName() const { return imageName_; }
    // 0 the face slice scaled whole, 1 three parts, 2 nine parts; any other value draws as 0.
    int drawMode() const { return drawMode_; }

    // Icon slices; the icon sheet falls back to the face sheet when empty.
    QString iconImageName() const { return iconImageName_; }
    void setIconImageName(const QString &sheet) { iconImageName_ = sheet; }
    QString iconSliceName() const { return iconSliceName_; }
    void setIconSliceName(const QString &name) { iconSliceName_ = name; }
    QString hoverIconSliceName() const { return hoverIconSliceName_; }
    void setHoverIconSliceName(const QString &name) { hoverIconSliceName_ = name; }
    QString downIconSliceName() const { return downIconSliceName_; }
    void setDownIconSliceName(const QString &name) { downIconSliceName_ = name; }
    // Only for a button made with CellKind::WithDisabledIcon; otherwise the setter does nothing and the
    // getter answers an empty name.
    void setDisabledIconSliceName(const QString &name);
    QString disabledIconSliceName() const;
    void setIconOffset(const QPointF &offset) { iconOffset_ = offset; }
    QPointF iconOffset() const { return iconOffset_; }
    void setIconTitleSpace(qreal space) { iconTitleSpace_ = space; }
    qreal iconTitleSpace() const { return iconTitleSpace_; }
    // When set, title and icon are laid out in this rectangle instead of the button's.
    void setTextDrawRect(const std::optional<QRectF> &rect) { textDrawRect_ = rect; }
    std::optional<QRectF> textDrawRect() const { return textDrawRect_; }

    // Title colours per state. The normal colour, when unset, stands for the platform's button text.
    void setOverTextColor(const ColorRef &color) { overTextColor_ = color; }
    void setDownTextColor(const ColorRef &color) { downTextColor_ = color; }
    void setDisableColor(const ColorRef &color) { disableColor_ = color; }
    void setNormalColor(const ColorRef &color) { normalColor_ = color; }
    ColorRef overTextColor() const { return overTextColor_; }
    ColorRef downTextColor() const { return downTextColor_; }
    ColorRef disableColor() const { return disableColor_; }
    QColor normalColor() const;

    // Sets the normal colour and recolours the title at once.
    void setTextColor(const ColorRef &color);
    // The title's current colour; the platform's button text colour when the title is empty or uncoloured.
    QColor textColor() const;

    void setBgColor(const ColorRef &color) { bgColor_ = color; }
    ColorRef bgColor() const { return bgColor_; }

    // 1: a click locks the pressed look; anything else: plain push button.
    void setButtonType(int type) { buttonType_ = type; }
    int buttonType() const { return buttonType_; }
    // Unlocking also clears the pressed and hover flags (without a repaint of its own).
    void setLockButtonState(bool locked);
    bool lockButtonState() const { return locked_; }

    // Shows or hides the badge and repaints at once.
    void setDrawRedOval(bool draw);
    bool drawRedOval() const { return drawRedOval_; }

    // Preset looks 1 to 6 (see HoverButtonLook::preset); every call draws in three parts from "window".
    void setButtonDisplayType(int type);

    bool isMouseOver() const { return mouseOver_; }
    bool isMouseDown() const { return mouseDown_; }
    // The face slice of the current state; also recolours the title for that state.
    QString currentSliceNameWithSetTextColor();
    QString curIconImageName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor controlTextColor() const;

    int drawMode_ = 0;
    QString imageName_;
    QString normalSliceName_, hoverSliceName_, downSliceName_, disableSliceName_;
    ColorRef overTextColor_, downTextColor_, normalColor_, disableColor_, bgColor_;
    bool mouseOver_ = false;
    bool mouseDown_ = false;
    int buttonType_ = 0;
    bool locked_ = false;
    bool drawRedOval_ = false;
    std::optional<QRectF> textDrawRect_;
    QString iconImageName_, iconSliceName_, hoverIconSliceName_, downIconSliceName_;
    qreal iconTitleSpace_ = 0;
    QPointF iconOffset_;
    CellKind cellKind_;
    QString disabledIconSliceName_;
    // The title's own colour (the attributed title's foreground); none until something colours it.
    std::optional<QColor> titleColor_;
};
