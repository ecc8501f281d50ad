#pragma once

#include <QPushButton>

// A standard button showing the pointing hand that only reacts to clicks on its right-hand part: the
// last (content width + 8) points, where its text and image sit. Flat, it reads as a link and shows the
// links' hover look under the pointer.
class MGHandCurButton : public QPushButton
{
    Q_OBJECT
public:
    explicit MGHandCurButton(QWidget *parent = nullptr);
    explicit MGHandCurButton(const QString &text, QWidget *parent = nullptr);

    // The width of the button's content (text and icon).
    qreal contentWidth() const;
    QRectF activeRect() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool tracking_ = false;
    bool hovered_ = false;
};
