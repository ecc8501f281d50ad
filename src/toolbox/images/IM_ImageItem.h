#pragma once

#include <QImage>
#include <QMutex>
#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <memory>

// One image file: its properties, a thumbnail, its upright full image and the writer of converted
// images. Loaded once (on a worker) and used on the main thread afterwards; the output naming fields
// are set on the main thread before a conversion reads them.
class IM_ImageItem
{
public:
    // Property keys of metadata().
    static inline const QString kPixelWidth = QStringLiteral("PixelWidth");
    static inline const QString kPixelHeight = QStringLiteral("PixelHeight");
    static inline const QString kOrientation = QStringLiteral("Orientation");
    static inline const QString kDPIWidth = QStringLiteral("DPIWidth");
    static inline const QString kDPIHeight = QStringLiteral("DPIHeight");
    static inline const QString kFileSize = QStringLiteral("FileSize");
    static inline const QString kSaturation = QStringLiteral("Saturation");

    // The thumbnail's longer side at most.
    static constexpr int kThumbnailMaxPixelSize = 128;

    explicit IM_ImageItem(const QString &imagePath);

    // Reads the file's properties and thumbnail; sets valid() or error().
    void load();

    bool valid() const { return m_valid; }
    bool error() const { return m_error; }
    // What is wrong with the file when error() (English, to be localized).
    QString errorReason() const { return m_errorReason; }
    const QVariantMap &metadata() const { return m_metadata; }
    QString imagePath() const { return m_imagePath; }
    QString displayName() const { return m_displayName; }
    // At most 128 pixels on either side, upright.
    QImage thumbnail() const { return m_thumbnail; }

    // The file's type identifier ("public.jpeg"); empty before a successful load.
    QString UTI() const { return m_uti; }

    // Upright pixel size: the stored size, swapped for the turned orientations 5 to 8; a missing or
    // zero value counts as 72.
    int width() const;
    int height() const;
    QSizeF imageSize() const { return QSizeF(width(), height()); }
    QRectF orignalRect() const { return QRectF(QPointF(0, 0), imageSize()); }
    // The orientation stored in the file (1 when there is none).
    int orientation() const;

    qint64 fileSize() const;
    float dpiWidth() const;
    float dpiHeight() const;
    int saturation() const;

    // The full image turned upright; null for an invalid item or when decoding fails. With a
    // targetSize (upright pixels) smaller than the image, formats that can decode at a reduced size
    // do so (the result is then at least targetSize, or exactly it).
    QImage createNSImage(const QSize &targetSize = QSize()) const;

    // Writes image as type to path with the output options (quality 0..1 under
    // "kCGImageDestinationLossyCompressionQuality"). The file appears complete or not at all.
    // Errors: an invalid item fails without a message; otherwise *errorText says why.
    bool writeImage(const QImage &image, const QString &path, const QString &type, const QVariantMap &options,
                    QString *errorText = nullptr) const;

    // Output naming, set by the converter window.
    QString dstTitle() const;
    void setDstTitle(const QString &title);
    QString dstName() const;
    void setDstName(const QString &name);
    QString dstFilePath() const;
    void setDstFilePath(const QString &path);
    QString outputUTI() const { return m_outputUTI; }
    void setOutputUTI(const QString &type) { m_outputUTI = type; }
    bool existsOutputFileTitle(const QString &title) const { return dstTitle() == title; }

private:
    int pixelProperty(const QString &key) const;

    QString m_imagePath;
    QString m_displayName;
    QString m_uti;
    QByteArray m_format;
    QVariantMap m_metadata;
    QImage m_thumbnail;
    bool m_valid = false;
    bool m_error = false;
    QString m_errorReason;

    mutable QMutex m_nameLock; // the naming fields are read by the conversion workers
    QString m_dstTitle;
    QString m_dstName;
    QString m_dstFilePath;
    QString m_outputUTI;
};

using IM_ImageItemPtr = std::shared_ptr<IM_ImageItem>;
