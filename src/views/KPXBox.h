#pragma once

#include "CTGradient.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

// A box that draws, by option bits, its fill (2), a gradient (4), a pattern image (8), its title at
// titleOffset, a base line along its bottom (1) and a one-point underline below the title (16).
class KPXBox : public QWidget
{
    Q_OBJECT
public:
    enum DrawOption { BaseLine = 1, Fill = 2, Gradient = 4, Pattern = 8, TitleUnderLine = 16 };

    explicit KPXBox(QWidget *parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString &title);
    qreal titleOffset() const { return titleOffset_; }
    void setTitleOffset(qreal offset) { titleOffset_ = offset; }
    QColor baselineColor() const;
    void setBaselineColor(const QColor &color) { baselineColor_ = color; }
    uint drawOption() const { return drawOption_; }
    void setDrawOption(uint option) { drawOption_ = option; }
    QImage pattern() const { return pattern_; }
    void setPattern(const QImage &image) { pattern_ = image; }
    CTGradient gradient() const { return gradient_; }
    void setGradient(const CTGradient &gradient) { gradient_ = gradient; }
    qreal titleUnderLineGap() const { return titleUnderLineGap_; }
    void setTitleUnderLineGap(qreal gap) { titleUnderLineGap_ = gap; }
    QColor fillColor() const { return fillColor_; }
    void setFillColor(const QColor &color) { fillColor_ = color; }
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor &color) { titleColor_ = color; }

    // Where the title is drawn (y down, at the top).
    QRectF titleRect() const;
    // The underline below the title; none when the gap leaves no width.
    std::optional<QRectF> titleUnderLineRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
    qreal titleOffset_ = 0;
    std::optional<QColor> baselineColor_;
    uint drawOption_ = 0;
    QImage pattern_;
    CTGradient gradient_;
    qreal titleUnderLineGap_ = 0;
    QColor fillColor_ = Qt::transparent;
    QColor titleColor_;
};
