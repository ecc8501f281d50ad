#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

// An image drawn fitted into the view on black.
class ICThumbnailView : public QWidget
{
    Q_OBJECT
public:
    explicit ICThumbnailView(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    // Where the image shows, in the view's coordinates; empty without an image.
    QRectF resolvedImageFrame() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
