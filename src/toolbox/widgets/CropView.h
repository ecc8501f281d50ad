#pragma once

#include "CropViewGeometry.h"

#include <QWidget>

#include <functional>

// The crop rectangle over the displayed source image: everything outside it darkened, a dashed
// outline and four corner handles; the body moves it and the handles resize it. Its geometry works
// with the origin at the bottom left (CropViewGeometry); this widget turns positions over once.
class CropView : public QWidget
{
    Q_OBJECT
public:
    explicit CropView(QWidget *parent = nullptr);

    CropViewGeometry &geometryModel() { return m_geometry; }
    void setMaxSize(const QSizeF &size) { m_geometry.setMaxSize(size); }
    void setCropType(int type) { m_cropType = type; }
    int cropType() const { return m_cropType; }
    QSizeF minSize() const { return CropViewGeometry::minSize(); }
    QSizeF maxSize() const { return m_geometry.maxSize(); }
    // In image pixels, origin at the bottom left.
    void setResultRect(const QRectF &pixels);
    QRectF getResultRect() const { return m_geometry.getResultRect(); }
    // Told when a drag that changed the rectangle ends.
    void setDragEndHandler(std::function<void()> handler) { m_dragEnd = std::move(handler); }

    // The view's y-down position as the geometry's y-up one, and a y-up rectangle as a y-down one.
    QPointF toModel(const QPointF &widgetPoint) const;
    QRectF toWidget(const QRectF &modelRect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateCursor(const QPointF &widgetPoint);

    CropViewGeometry m_geometry;
    int m_cropType = 4;
    std::function<void()> m_dragEnd;
};
