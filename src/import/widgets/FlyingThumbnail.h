#pragma once

#include "TransAnimationFlight.h"

#include <QImage>
#include <QObject>
#include <QRectF>

// One thumbnail flying in a TransAnimationWindow: its pictures (the rounded rectangle of the start
// rectangle and the round one) and the flight's clock, which an animation runs from 0 to 1.1 s.
class FlyingThumbnail : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal time READ time WRITE setTime)
public:
    FlyingThumbnail(const QImage &image, const QRectF &from, const QRectF &to, QObject *parent = nullptr);

    qreal time() const { return m_time; }
    void setTime(qreal seconds);
    TransAnimationFlight::Frame frame() const;
    // The picture shown now.
    const QImage &picture() const;

Q_SIGNALS:
    void changed();

private:
    QRectF m_from;
    QRectF m_to;
    QImage m_roundRect;
    QImage m_round;
    qreal m_time = 0;
};
