/*
 * Lays a transparent layer over a preview and translates between the border's frame and video
 * pixels. The calls build on each other: setCropMode selects the video size, placeOver gives the
 * layer its height, setCropRestrationRect needs that height, and setCropRect needs both the size
 * and the reference rectangle. Drags come back through changeCropRect to the delegate.
 */
#include "CropWindow.h"

#include "CropRectGeometry.h"
#include "EditTabDelegates.h"
#include "PlayerCropBorder.h"

#include <QPainter>
#include <QPainterPath>

CropWindow::CropWindow(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Rectangle editor"));
    m_masterCropView = new PlayerCropBorder(this);
    m_masterCropView->setDelegate([this](const QRectF &frame) { changeCropRect(frame); });
    hide();
}

CropWindow::~CropWindow() = default;

// Any other value is stored but leaves the fade and source flags as they were.
void CropWindow::setCropMode(int mode)
{
    m_cropMode = mode;
    if (mode == 0) {
        m_needFade = true;
        m_isSourcePlay = true;
    } else if (mode == 1) {
        m_needFade = false;
        m_isSourcePlay = false;
    }
    update();
}

void CropWindow::placeOver(const QWidget *view)
{
    if (!view || !parentWidget())
        return;
    // The two widgets may have different parents, so the position goes through their common
    // window.
    const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
    const QPoint inParent = parentWidget()->mapFrom(view->window(), origin);
    setGeometry(QRect(inParent, view->size()));
    raise();
}

void CropWindow::setCropRestrationRect(const tagRECT &displayRegion)
{
    m_referenceRect = CropRectGeometry::restrictionRect(displayRegion, height());
    m_masterCropView->setCropRestrationRect(m_referenceRect);
}

void CropWindow::setCropRect(const tagRECT &rect)
{
    const QRectF frame = CropRectGeometry::videoToFrame(rect, videoSize(), m_referenceRect);
    m_masterCropView->setCropFrame(frame);
    m_holeRect = frame;
    update();
}

void CropWindow::changeCropRect(const QRectF &frame)
{
    m_holeRect = frame;
    update();
    if (m_cropDelegate)
        m_cropDelegate->CropRectDidChange(CropRectGeometry::frameToVideo(frame, videoSize(), m_referenceRect));
}

void CropWindow::paintEvent(QPaintEvent *)
{
    if (!m_needFade)
        return;
    const QList<QRectF> parts = CropRectGeometry::dimmingRects(QSizeF(width(), height()), m_holeRect);
    if (parts.isEmpty())
        return;
    QPainterPath path;
    const double h = height();
    // The rectangles have y up while QPainter has y down. In a layer 400 high, a part at y 50 with
    // height 100 is painted from 400 - 50 - 100 = 250.
    for (const QRectF &r : parts)
        path.addRect(QRectF(r.x(), h - r.y() - r.height(), r.width(), r.height()));
    QPainter painter(this);
    painter.fillPath(path, QColor(0, 0, 0, 128));
}
