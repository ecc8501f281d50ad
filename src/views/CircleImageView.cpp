/*
 * Configures the turning base class; linear easing keeps successive turns at one speed.
 */
#include "CircleImageView.h"

CircleImageView::CircleImageView(QWidget *parent)
    : TurningImageView({1000, true, QEasingCurve::Linear}, parent)
{
    setHidesWhenStopped(true);
}
