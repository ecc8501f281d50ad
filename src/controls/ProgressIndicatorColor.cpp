/*
 * Whitens a widget through a graphics effect that takes the widget's rendered pixels, recolours
 * them and draws the result in their place.
 */
#include "ProgressIndicatorColor.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

namespace {

// Full brightness: every colour channel raised to its maximum, alpha unchanged.
class LightColorEffect : public QGraphicsEffect
{
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap source
            = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
        if (source.isNull())
            return;
        QImage img = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block ends this painter before img is drawn below.
            QPainter ip(&img);
            // SourceIn scales the white by the alpha already in the image, so a half-transparent
            // pixel becomes half-transparent white.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(img.rect(), Qt::white);
        }
        painter->save();
        // The pixmap and its offset are in device coordinates; keeping the painter's transform
        // would apply it twice.
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, img);
        painter->restore();
    }
};

} // namespace

namespace ProgressIndicatorColor {

void changeToLightColor(QWidget &indicator)
{
    // The widget owns its effect, and setting this one deletes an effect set earlier.
    indicator.setGraphicsEffect(new LightColorEffect(&indicator));
}

} // namespace ProgressIndicatorColor
