/*
 * Resolves an image reference on demand: a fixed image wins over a slice name, and nothing is
 * cached here, so each size() or isNull() call repeats the lookup.
 */
#include "ImageRef.h"

#include "UIManager.h"

ImageRef::ImageRef(const QImage &image)
    : fixed_(image)
{
}

ImageRef ImageRef::slice(const QString &sheet, const QString &name)
{
    ImageRef r;
    r.sheet_ = sheet;
    r.name_ = name;
    return r;
}

QImage ImageRef::image() const
{
    if (!fixed_.isNull())
        return fixed_;
    if (name_.isEmpty())
        return {};
    return UIManager::sliceNamed(name_, sheet_);
}

QSizeF ImageRef::size() const
{
    const QImage img = image();
    return img.isNull() ? QSizeF() : img.deviceIndependentSize();
}
