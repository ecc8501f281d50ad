#pragma once

class QWidget;

// Labels, text fields, boxes and picture labels inside a row show the row's context menu (their
// parent's, and so on up) instead of a menu of their own, such as a text field's editing menu.
namespace ContextMenuFromParent {

// For one widget.
void install(QWidget &widget);
// For every label, line edit, group box and plain frame under root (root itself excluded); returns
// how many.
int installOnChildren(QWidget &root);

} // namespace ContextMenuFromParent
