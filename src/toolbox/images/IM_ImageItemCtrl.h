#pragma once

#include "IM_ImageItem.h"

#include <QImage>
#include <QMutex>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>

// One image of the converter with its conversion and edit state: check mark, status, output type and
// options, crop rectangle, the user's turn and mirror, and the three colour controls; and the image
// pipeline that makes the file: upright decode, crop, turn, colour controls, resize, write.
//
// The crop rectangle is in the upright image's pixels with the origin at the bottom left (y up); it
// is always kept inside the image. The orientation (1 to 8) is applied after the crop.
// Edited on the main thread; a conversion worker reads it while the window waits for the batch.
class IM_ImageItemCtrl
{
public:
    enum Status : qint64 { Ready = 0, Waiting = 1, Converted = 2, Failed = 3, Cancelled = 4 };

    // Keys of the output options.
    static inline const QString kQualityKey = QStringLiteral("kCGImageDestinationLossyCompressionQuality");
    static inline const QString kPixelWidthKey = QStringLiteral("kCGImagePropertyPixelWidth");
    static inline const QString kPixelHeightKey = QStringLiteral("kCGImagePropertyPixelHeight");
    static inline const QString kKeepOriginalSizeKey = QStringLiteral("kKeepOriginalSize");

    // The edit state that save() keeps and restore() puts back.
    struct EditParams
    {
        double contrast = 1;
        double brightness = 0;
        double saturation = 1;
        int imageOrientation = 1;
        QRectF cropRect;
        bool operator==(const EditParams &) const = default;
    };

    explicit IM_ImageItemCtrl(IM_ImageItemPtr imageItem);
    static std::shared_ptr<IM_ImageItemCtrl> imageItemCtrl(IM_ImageItemPtr imageItem);

    const IM_ImageItemPtr &imageItem() const { return m_imageItem; }

    bool checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    qint64 status() const { return m_status.load(); }
    void setStatus(qint64 status) { m_status = status; }
    QString error() const;
    QString outputFormat() const { return m_outputFormat; }
    void setOutputFormat(const QString &type) { m_outputFormat = type; }
    bool isFirstColumn() const { return m_isFirstColumn; }
    void setIsFirstColumn(bool first) { m_isFirstColumn = first; }

    // "png -> jpeg(800 * 600)"; empty without an image item.
    QString outputInfo() const;

    QRectF orignalRect() const;
    QRectF cropRect() const { return m_cropRect; }
    // Stores the rectangle kept inside the image (at most the image's size, moved in when it sticks out);
    // an empty rectangle means the whole image.
    void setCropRect(const QRectF &rect);
    // The crop's width and height, swapped when the orientation turns the image (5 to 8).
    QSizeF cropSizeTransformed() const;

    int imageOrientation() const { return m_imageOrientation; }
    void setImageOrientation(int orientation) { m_imageOrientation = orientation; }
    // A quarter turn: anticlockwise when true, clockwise when false.
    void rotate(bool anticlockwise);
    // A mirror: vertical when true, horizontal when false.
    void flip(bool vertical);
    static int rotatedOrientation(int orientation, bool anticlockwise);
    static int flippedOrientation(int orientation, bool vertical);

    double brightness() const { return m_brightness; }
    double contrast() const { return m_contrast; }
    double saturation() const { return m_saturation; }
    // Values outside the ranges (brightness -1..1, contrast 0..4, saturation 0..2) are stored as the bound.
    void setBrightness(double value);
    void setContrast(double value);
    void setSaturation(double value);

    void resetCrop();
    void resetEffect();
    void save();
    void restore();
    const EditParams &editParams() const { return m_editParams; }

    QVariantMap convertOpts() const;
    // Keeps a copy; with "kKeepOriginalSize" on, the copy's size becomes the crop size.
    void setConvertOpts(const QVariantMap &options);
    // The output size becomes the crop size whatever "kKeepOriginalSize" says.
    void resetOutputSizeWithCropRect();
    // The output size of the options; the crop size when they hold none.
    QSize outputSize() const;

    // The upright image cropped, turned and with the colour controls applied; null when it cannot be
    // decoded.
    QImage createEffectedImage() const;
    // Remakes the edited thumbnail (at most 128 pixels on either side).
    void recacheThumbnail();
    // The edit state now, and the edited thumbnail of an image with an edit state: reads nothing else,
    // so it can run on a worker while the image is edited. The file is decoded at a reduced size.
    EditParams currentEdit() const;
    static QImage createThumbnail(const IM_ImageItemPtr &image, const EditParams &edit);
    void setThumbnail(const QImage &thumbnail) { m_thumbnail = thumbnail; }
    // The edited thumbnail, else the image item's.
    QImage thumbnail() const;
    // The image as it will be written: the edited image at the output size.
    QImage createPreConvertImage() const;
    // Writes the image to the image item's destination path; the error is kept. False on failure.
    bool convert();

private:
    bool cropApplies() const;

    IM_ImageItemPtr m_imageItem;
    bool m_checked = true;
    std::atomic<qint64> m_status {Ready};
    mutable QMutex m_errorLock;
    QString m_error;
    QString m_outputFormat;
    QVariantMap m_convertOpts;
    QRectF m_cropRect;
    int m_imageOrientation = 1;
    double m_brightness = 0;
    double m_contrast = 1;
    double m_saturation = 1;
    EditParams m_editParams;
    QImage m_thumbnail;
    bool m_isFirstColumn = false;
};

using IM_ImageItemCtrlPtr = std::shared_ptr<IM_ImageItemCtrl>;
