/*
 * Paints a rounded panel in the theme's menu colour and lets mouse events through, so that the
 * menu underneath it receives them.
 */
#include "EditMenuBgView.h"

#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

EditMenuBgView::EditMenuBgView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EditMenuBgView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 4, 4);
    p.fillPath(clip, ThemeColor::menuBackgroundColor().resolvedThemeColor());
}
