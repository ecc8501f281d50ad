#pragma once

#include "SliceGeometry.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QString>

// Plain drawing functions shared by many views.
namespace DrawingFunctions {

// The first image of a resource file (in the application's resources); null when missing.
QImage createImageWithName(const QString &fileName);

// The factor by which a picture is scaled to fit whole into a canvas (single precision).
float letterboxScale(const QSizeF &picture, const QSizeF &canvas);
// A canvas (108 x 72 unless both sides are positive) filled black with the picture fitted whole and
// centred; null when the picture cannot be read.
QImage getImageWithPicPath(const QString &path, int width, int height);

// The pieces that drawImage3PartInVisibleRectOfViewBounds draws (y down): the visible rectangle is
// limited to the bounds' size and, along the stretch direction, its origin cut to a whole number and
// its extent grown by 2; caps are (image size - 1) / 2, no wider than (bounds size - 1) / 2.
QList<SliceGeometry::Piece> threePartPiecesInVisibleRect(const QSizeF &image, bool horizontal, QRectF visible,
                                                         const QRectF &bounds);
void drawImage3PartInVisibleRectOfViewBounds(QPainter &painter, const QImage &image, bool horizontal,
                                             const QRectF &visible, const QRectF &bounds);
// The nine-part counterpart (corner caps of half the image less one in each direction).
void drawImage9PartInVisibleRectOfViewBounds(QPainter &painter, const QImage &image, const QRectF &visible,
                                             const QRectF &bounds);

// The ring that marks a control under the pointer or pressed where its fill cannot change (its text
// must stay readable on it): the theme's hover ring colour, two points wide, inside rect, rounded.
void drawStateRing(QPainter &painter, const QRectF &rect, qreal radius = 3);

} // namespace DrawingFunctions
