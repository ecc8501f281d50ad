#pragma once

#include <QImage>

// A picture stored with a one-bit palette: orange, with its right quarter navy. Qt scales such a
// picture as it is stored, into black and white dots.
inline QImage twoColourPicture(QSize size)
{
    QImage picture(size, QImage::Format_Mono);
    picture.setColorTable({qRgb(255, 165, 0), qRgb(0, 0, 128)});
    picture.fill(0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() * 3 / 4; x < size.width(); ++x)
            picture.setPixel(x, y, 1);
    return picture;
}
