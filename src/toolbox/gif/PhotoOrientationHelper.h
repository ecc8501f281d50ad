#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// Prepares the photos of a GIF: each is redrawn to one common size and written as a JPEG copy.
//
// Without keeping proportions the first photo fixes the size (its own, the longer side brought down
// to 500 pixels) and later photos are cropped around their centre to that shape and scaled to it.
// Keeping proportions, every photo is fitted on a 640 x 480 canvas (black or white border). The fixed
// size is process-wide and guarded; it is cleared when the GIF maker opens and when its list empties.
class PhotoOrientationHelper
{
public:
    static QSizeF specifySize();
    static void clearSpecifySize();

    // 0 on success; -1 the photo cannot be read, -2 no picture could be drawn, -4 the copy cannot be
    // written.
    static int fixPhotoOrientation(const QString &srcPath, const QString &dstPath, bool keepProportion);

    // The picture a photo becomes (tests); null when it cannot be read. Updates the fixed size.
    static QImage preparedImage(const QImage &source, bool keepProportion);

    // Whether the keep-proportion canvas is black ("GIFBlackBorder" of the application's information).
    static bool blackBorder();

    // Writes a JPEG (quality 80) atomically; the results of fixPhotoOrientation.
    static int MyCGImageWriteToFile(const QImage &image, const QString &path);
};
