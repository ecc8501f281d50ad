#pragma once

#include <QAbstractButton>
#include <QColor>

// A colour well: a small framed swatch of one colour. Pressing it asks for another colour (the owner
// opens its colour panel on clicked); the owner sets the colour it shows.
class ColorWell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ColorWell(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QSize sizeHint() const override { return {44, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color {Qt::white};
};
