#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// What the pages' dialogs and sheets share of look and keys.
namespace DialogLook {

// A label's style sheet for a text colour (alpha kept).
QString textColorCss(const QColor &color);
// Fills the window (or bar) with a colour.
void setBackground(QWidget &widget, const QColor &color);
// Return and Enter press the default button; true when the key was one of them.
bool pressDefaultOnReturn(const QKeyEvent &event, QAbstractButton &defaultButton);

} // namespace DialogLook
