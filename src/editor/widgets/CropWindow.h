#pragma once

#include "EditRecords.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class CropWindowDelegate;
class PlayerCropBorder;

// The rectangle editor: a transparent layer laid exactly over one preview, holding the dragged
// rectangle. It converts between the video's pixel rectangle (origin top left) and its own
// coordinates (y up) and reports every change of the rectangle to its delegate. In crop mode (0) it
// lies over the source preview, measures in source pixels and dims the picture outside the
// rectangle; in watermark mode (1) it lies over the output preview and measures in output pixels.
class CropWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CropWindow(QWidget *parent = nullptr);
    ~CropWindow() override;

    void setCropDelegate(CropWindowDelegate *delegate) { m_cropDelegate = delegate; }
    void setOriginVideoSize(const QSizeF &size) { m_originVideoSize = size; }
    void setDesVideoSize(const QSizeF &size) { m_desVideoSize = size; }
    QSizeF originVideoSize() const { return m_originVideoSize; }
    QSizeF desVideoSize() const { return m_desVideoSize; }
    void setCropMode(int mode);
    int cropMode() const { return m_cropMode; }
    // Lays the editor over a view (a sibling or any widget under the same window).
    void placeOver(const QWidget *view);

    // The displayed picture's area in the preview's pixels (origin top left).
    void setCropRestrationRect(const tagRECT &displayRegion);
    QRectF referenceRect() const { return m_referenceRect; }
    // The rectangle in video pixels.
    void setCropRect(const tagRECT &rect);
    // The border's frame after a drag (y up): the dimmed hole follows and the delegate is told.
    void changeCropRect(const QRectF &frame);
    // The dimmed hole and the border's frame (y up).
    QRectF holeRect() const { return m_holeRect; }
    PlayerCropBorder *border() const { return m_masterCropView; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF videoSize() const { return m_isSourcePlay ? m_originVideoSize : m_desVideoSize; }

    CropWindowDelegate *m_cropDelegate = nullptr;
    PlayerCropBorder *m_masterCropView = nullptr;
    QSizeF m_originVideoSize;
    QSizeF m_desVideoSize;
    QRectF m_referenceRect;
    QRectF m_holeRect;
    bool m_isSourcePlay = true;
    bool m_needFade = true;
    int m_cropMode = 0;
};
