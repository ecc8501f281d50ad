#pragma once

#include "ThemeColor.h"
#include <QAbstractButton>

#include <QColor>
#include <QFont>
#include <QImage>

// A button whose normal and pressed pictures are rendered from three part images at its size, with a
// title in its own font and colours, and a width that can be fitted to its title.
class MTThreePartButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit MTThreePartButton(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Renders the parts into the normal (or the pressed) picture at the button's present size.
    void setHeadImgBodyImgTailImg(const QImage &head, const QImage &body, const QImage &tail);
    void setAlterHeadAlterBodyAlterTail(const QImage &head, const QImage &body, const QImage &tail);
    // Fits the width to the title plus gap points on each side (0 counts as 3); orientation 0 keeps
    // the left edge, 1 the centre, 2 the right edge. Nothing when the button has no title.
    void scaleToFitTitle(const QString &title, int orientation, int gap);

    QImage normalImage() const { return normal_; }
    QImage alternateImage() const { return alternate_; }
    QFont textFont() const { return textFont_; }
    void setTextFont(const QFont &font) { textFont_ = font; }
    Qt::Alignment textAlignment() const { return textAlignment_; }
    void setTextAlignment(Qt::Alignment alignment) { textAlignment_ = alignment; }
    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor &color) { foreColor_ = color; }
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor &color) { backColor_ = color; }
    bool isVertical() const { return vertical_; }
    void setVertical(bool vertical) { vertical_ = vertical; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage render(const QImage &head, const QImage &body, const QImage &tail) const;

    QImage normal_, alternate_;
    bool vertical_ = false;
    QFont textFont_;
    QColor foreColor_ = ThemeColor::threePartForeColor();
    QColor backColor_ = Qt::transparent;
    Qt::Alignment textAlignment_ = Qt::AlignCenter;
};
