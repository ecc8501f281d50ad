#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// An image a control keeps: none, a fixed image handed in by its owner, or a named slice of a skin
// sheet that is looked up each time it is drawn, so a skin reload shows at the next paint.
class ImageRef
{
public:
    ImageRef() = default;
    ImageRef(const QImage &image); // NOLINT(google-explicit-constructor): an image is a valid reference
    static ImageRef slice(const QString &sheet, const QString &name);

    // The image now; a null image when unset or when the skin has no such slice.
    QImage image() const;
    // Its size in points (device-independent); empty for a null image.
    QSizeF size() const;
    bool isNull() const { return image().isNull(); }
    bool isSet() const { return !fixed_.isNull() || !name_.isEmpty(); }
    QString sliceName() const { return name_; }
    QString sheet() const { return sheet_; }

    bool operator==(const ImageRef &other) const
    {
        return fixed_ == other.fixed_ && sheet_ == other.sheet_ && name_ == other.name_;
    }

private:
    QImage fixed_;
    QString sheet_, name_;
};
