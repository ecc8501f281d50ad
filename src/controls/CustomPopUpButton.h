#pragma once

#include "PopUpButtonBase.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <optional>

// A pop-up button whose bezel is a horizontal three-part image (its own three, or the application's
// "Big_PopUpLeft", "Big_PopUpMiddle" and "Big_PopUpRight"), with an optional small image before the
// title and optional title attributes; or, with useSystemDraw, the platform's own pop-up look.
class CustomPopUpButton : public PopUpButtonBase
{
    Q_OBJECT
public:
    struct TitleAttributes
    {
        std::optional<QFont> font;
        std::optional<QColor> color;
    };

    explicit CustomPopUpButton(QWidget *parent = nullptr);

    // The bezel uses these only when all three are set.
    void setLeftImage(const QImage &image);
    void setMiddleImage(const QImage &image);
    void setRightImage(const QImage &image);
    void setTitleImage(const QImage &image);
    QImage titleImage() const { return titleImage_; }
    void setUseSystemDraw(bool system);
    bool useSystemDraw() const { return useSystemDraw_; }
    // Stored and returned only.
    void setTitleoffset(float offset) { titleOffset_ = offset; }
    float titleoffset() const { return titleOffset_; }
    void setTitleAttribute(const TitleAttributes &attributes);

    // The three bezel images in use (the own ones or the defaults); empty when any is missing.
    QList<QImage> bezelImages() const;
    QRectF standardTitleRect() const;
    QRectF titleRectForBounds() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QImage left_, middle_, right_, titleImage_;
    bool useSystemDraw_ = false;
    float titleOffset_ = 0;
    TitleAttributes attributes_;
};
