#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A rounded rectangle, filled and outlined (both in the theme's titleBarColor unless set); the outline
// is bordValue wide, its inner half visible.
class RoundBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit RoundBackgroundView(QWidget *parent = nullptr);

    qreal bordValue() const { return bordValue_; }
    void setBordValue(qreal value) { bordValue_ = value; }
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius) { cornerRadius_ = radius; }
    QColor bordColor() const;
    void setBordColor(const QColor &color) { bordColor_ = color; }
    QColor bgColor() const;
    void setBgColor(const QColor &color) { bgColor_ = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal bordValue_ = 1.0;
    qreal cornerRadius_ = 4.0;
    std::optional<QColor> bordColor_;
    std::optional<QColor> bgColor_;
};
