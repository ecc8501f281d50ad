#pragma once

#include <QColor>
#include <QWidget>

// A view that fills itself with one colour.
class FSColorView : public QWidget
{
    Q_OBJECT
public:
    explicit FSColorView(QWidget *parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};
