#pragma once

#include <QImage>
#include <QPointF>
#include <QPushButton>
#include <QRectF>
#include <QVariantMap>

// A standard button with an extra icon, one for its up and one for its down status, drawn at a point.
class ZQToolButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZQToolButton(QWidget *parent = nullptr);

    void setUpIcon(const QImage &icon);
    void setDownIcon(const QImage &icon);
    void setIconPoint(const QPointF &point);
    QPointF getIconPoint() const { return iconPoint_; }
    // Stored and returned only.
    void setTextRect(const QRectF &rect) { textRect_ = rect; }
    QRectF getTextRect() const { return textRect_; }
    void setAttributesUp(const QVariantMap &attributes) { attributesUp_ = attributes; }
    void setAttributesDown(const QVariantMap &attributes) { attributesDown_ = attributes; }
    void setButtonStatus(bool down);
    bool buttonStatus() const { return isDown_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage up_, down_;
    QPointF iconPoint_;
    QRectF textRect_;
    QVariantMap attributesUp_, attributesDown_;
    bool isDown_ = false;
};
