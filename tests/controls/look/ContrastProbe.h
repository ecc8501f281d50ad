#pragma once

// Measures what a user sees of a control's text: the text pixels of a rendering, the background they
// sit on, and the WCAG contrast between them; and how far two renderings of one control (two states)
// differ.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace ContrastProbe {

struct TextContrast
{
    int textPixels = 0; // pixels taken as text
    int strongPixels = 0; // of those, the ones at 3:1 or more against what is underneath
    QColor text; // the text's strongest colour
    QColor background; // what it sits on
    qreal ratio = 1.0; // contrast of the two; 1 when no text was found
    QList<QPoint> strongAt; // where the strong pixels are
};

// The text is what differs between a rendering with the text and the same rendering without it.
// Among those pixels the text colour is taken at the 95th percentile of contrast against the pixel
// underneath, so antialiased edges do not pull it down and a stray pixel does not push it up.
TextContrast textBetween(const QImage &withText, const QImage &withoutText);

// For a control whose text cannot be taken away: inside area, the background is the commonest colour
// and the text is every pixel clearly apart from it (contrast of 1.25 or more).
TextContrast textInArea(const QImage &image, const QRect &area);

// How visible a change of state is: the number of pixels whose colours in the two renderings differ by
// at least minimumRatio (WCAG contrast).
int pixelsChangedBy(const QImage &a, const QImage &b, qreal minimumRatio);
// The same, counted only at the given pixels (the text of one of the renderings).
int pixelsChangedAt(const QImage &a, const QImage &b, const QList<QPoint> &at, qreal minimumRatio);

} // namespace ContrastProbe
