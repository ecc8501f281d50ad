#pragma once

#include "HoverButtonSkinnable.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

#include <optional>

// A push button drawn from skin slices: one slice per state (normal, hover, down, disabled) of one
// sheet, drawn whole (draw mode 0), in three parts (1) or in nine parts (2), with a title on top. The
// preset display types 1 to 6 (HoverButtonPreset) give the dialogue looks (3 the default button, 2 the
// secondary one).
// Title colours given as theme colour names follow theme changes at the next paint.
class SkinButton : public QAbstractButton, public HoverButtonSkinnable
{
    Q_OBJECT
public:
    explicit SkinButton(QWidget *parent = nullptr);
    // A small icon button of the main sheet, named by its tool tip, that never takes the focus (the
    // buttons of list rows); the caller sets its slices.
    static SkinButton *iconButton(QWidget *parent, const QString &name);

    // The looks of HoverButtonPreset::forType; another number keeps the slices and font.
    void setButtonDisplayType(int type);
    int buttonDisplayType() const { return displayType_; }

    void setNormalSliceName(const QString &name) override
    {
        normal_ = name;
        update();
    }
    void setHoverSliceName(const QString &name) override
    {
        hover_ = name;
        update();
    }
    void setDownSliceName(const QString &name) override
    {
        down_ = name;
        update();
    }
    void setDisableSliceName(const QString &name) override
    {
        disabled_ = name;
        update();
    }
    void setImageName(const QString &sheet) override
    {
        sheet_ = sheet;
        update();
    }
    void setDrawMode(int mode) override
    {
        drawMode_ = mode;
        update();
    }
    void setTitle(const QString &title) override;
    void setToolTip(const QString &toolTip) override { QAbstractButton::setToolTip(toolTip); }
    void setNormalTextColor(const QColor &color) override;
    void setNeedsDisplay() override { update(); }

    // Title colours per state as theme colour names (they re-resolve on every paint).
    void setThemeTextColors(const QString &normal, const QString &hover, const QString &down, const QString &disabled);

    QString normalSliceName() const { return normal_; }
    QString imageName() const { return sheet_; }
    int drawMode() const { return drawMode_; }
    // The slice of the current state (hover and down fall back to normal when unset).
    QString currentSliceName() const;
    bool isHovered() const { return hovered_; }
    // The title's colour in the current state.
    QColor titleColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString sheet_ = QStringLiteral("window");
    QString normal_, hover_, down_, disabled_;
    int drawMode_ = 1;
    int displayType_ = 0;
    bool hovered_ = false;
    std::optional<QColor> fixedNormalColor_;
    QString colorNames_[4];
};
