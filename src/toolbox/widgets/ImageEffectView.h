#pragma once

#include "IM_ImageItemCtrl.h"
#include "ImageFilter.h"

#include <QImage>
#include <QWidget>

// The editor's output preview: the source image cropped, turned and with the colour controls of an
// image, exactly as it will be written (at the preview's size).
class ImageEffectView : public QWidget
{
    Q_OBJECT
public:
    explicit ImageEffectView(QWidget *parent = nullptr);
    ImageFilter &imageFilter() { return m_filter; }
    // The upright source image; the preview works on a copy of at most kPreviewSide pixels a side.
    void setImage(const QImage &image);
    static constexpr int kPreviewSide = 1200;
    void setItemCtrl(IM_ImageItemCtrlPtr item) { m_item = std::move(item); }
    const IM_ImageItemCtrlPtr &itemCtrl() const { return m_item; }
    // Rebuilds the preview from the image's crop, orientation and colour controls.
    void update();
    // The picture shown now (null before the first update).
    QImage shownImage() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageFilter m_filter;
    QImage m_image;
    double m_ratio = 1; // preview pixels per image pixel
    QImage m_shown;
    IM_ImageItemCtrlPtr m_item;
};
