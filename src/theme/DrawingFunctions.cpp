#include "DrawingFunctions.h"

#include "OwnImage.h"
#include "ThemeColor.h"
#include "ThemeServices.h"

#include <QDir>
#include <QImageReader>

#include <cmath>

namespace DrawingFunctions {

QImage createImageWithName(const QString &fileName)
{
    QImageReader reader(QDir(ThemeServices::resourcesFolder()).filePath(fileName));
    return reader.read();
}

float letterboxScale(const QSizeF &picture, const QSizeF &canvas)
{
    return float(std::max(picture.width() / canvas.width(), picture.height() / canvas.height()));
}

QImage getImageWithPicPath(const QString &path, int width, int height)
{
    const QImage picture = OwnImage::readChosen(path);
    if (picture.isNull())
        return {};
    const QSize canvas = width > 0 && height > 0 ? QSize(width, height) : QSize(108, 72);
    const float scale = letterboxScale(picture.size(), canvas);
    const QSizeF drawn(picture.width() / scale, picture.height() / scale);
    QImage out(canvas, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF((canvas.width() - drawn.width()) / 2, (canvas.height() - drawn.height()) / 2), drawn),
                picture);
    return out;
}

namespace {

QRectF limitVisible(QRectF visible, const QRectF &bounds, bool alongX, bool alongY)
{
    visible.setSize(visible.size().boundedTo(bounds.size()));
    if (alongX) {
        visible.moveLeft(std::floor(visible.x()));
        visible.setWidth(visible.width() + 2);
    }
    if (alongY) {
        visible.moveTop(std::floor(visible.y()));
        visible.setHeight(visible.height() + 2);
    }
    return visible;
}

void drawPieces(QPainter &painter, const QImage &image, const QList<SliceGeometry::Piece> &pieces)
{
    const qreal dpr = image.devicePixelRatio();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    for (const auto &piece : pieces)
        painter.drawImage(piece.target, image,
                          QRectF(piece.source.x() * dpr, piece.source.y() * dpr, piece.source.width() * dpr,
                                 piece.source.height() * dpr));
    painter.restore();
}

} // namespace

QList<SliceGeometry::Piece> threePartPiecesInVisibleRect(const QSizeF &image, bool horizontal, QRectF visible,
                                                         const QRectF &bounds)
{
    visible = limitVisible(visible, bounds, horizontal, !horizontal);
    const qreal along = horizontal ? image.width() : image.height();
    const qreal boundsAlong = horizontal ? bounds.width() : bounds.height();
    const qreal cap = std::min(std::floor((along - 1) / 2), std::floor((boundsAlong - 1) / 2));
    const auto pieces = horizontal ? SliceGeometry::threePartLayout(image, cap, cap, bounds)
                                   : SliceGeometry::threePartLayoutVertical(image, cap, cap, bounds);
    return SliceGeometry::clipPieces(pieces, visible.intersected(bounds));
}

void drawImage3PartInVisibleRectOfViewBounds(QPainter &painter, const QImage &image, bool horizontal,
                                             const QRectF &visible, const QRectF &bounds)
{
    if (image.isNull())
        return;
    drawPieces(painter, image,
               threePartPiecesInVisibleRect(image.deviceIndependentSize(), horizontal, visible, bounds));
}

void drawImage9PartInVisibleRectOfViewBounds(QPainter &painter, const QImage &image, const QRectF &visible,
                                             const QRectF &bounds)
{
    if (image.isNull())
        return;
    const QSizeF size = image.deviceIndependentSize();
    const QRectF v = limitVisible(visible, bounds, true, true);
    const auto pieces = SliceGeometry::ninePartLayout(size, SliceGeometry::defaultCaps(size), bounds);
    drawPieces(painter, image, SliceGeometry::clipPieces(pieces, v.intersected(bounds)));
}

void drawStateRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ThemeColor::hoverRingColor().resolvedThemeColor(), 2));
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace DrawingFunctions
