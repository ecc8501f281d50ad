/*
 * Paints a notched, themed panel on a translucent widget, and logs and consumes wheel events so
 * that they do not reach the parent.
 */
#include "ATBorderView.h"

#include "BackgroundGeometry.h"
#include "IM_Logger.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QWheelEvent>

using namespace BackgroundGeometry;

ATBorderView::ATBorderView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ATBorderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps y to height - y: at height 100, a path point at y 10 is painted at y 90.
    const QTransform flip(1, 0, 0, -1, 0, height());
    p.fillPath(flip.map(notchedPanelPath(QRectF(rect()))), ThemeColor::tableViewcommon_Color().resolvedThemeColor());
}

void ATBorderView::wheelEvent(QWheelEvent *event)
{
    IM_Logger::info(QStringLiteral("ATBorderView scroll wheel: delta %1, %2")
                        .arg(event->angleDelta().x())
                        .arg(event->angleDelta().y()));
    event->accept();
}
