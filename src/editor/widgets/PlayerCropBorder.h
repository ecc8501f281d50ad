#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

// The dashed rectangle with eight square handles that the user drags or resizes inside an area. Its
// frame and the area are in its parent's coordinates with y up (see CropRectGeometry); the widget
// converts to Qt's once. Never smaller than 21 x 21 points.
class PlayerCropBorder : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerCropBorder(QWidget *parent = nullptr);

    // Told the new frame after each drag that moved the rectangle.
    void setDelegate(std::function<void(const QRectF &)> changeCropRect)
    {
        m_changeCropRect = std::move(changeCropRect);
    }
    void setCropRestrationRect(const QRectF &area) { m_constrainsRect = area; }
    QRectF cropRestrationRect() const { return m_constrainsRect; }
    // Sets the frame, raised to the minimum size.
    void setCropFrame(const QRectF &frame);
    QRectF cropFrame() const { return m_frame; }
    int dragPosition() const { return m_dragPosition; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyFrame(const QRectF &frame);
    QPointF toParentYUp(const QPointF &widgetPoint) const;
    void updateCursor(const QPointF &ownYUp);

    std::function<void(const QRectF &)> m_changeCropRect;
    int m_dragPosition = -1;
    QPointF m_dragPoint;
    QRectF m_oldFrame;
    QRectF m_constrainsRect;
    QRectF m_frame;
};
