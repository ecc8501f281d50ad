#pragma once

#include <QString>

class MGCheckButton;
class MGHoverButton;
class QLabel;
class QSlider;
class QWidget;

// The controls the editor's tabs share, themed alike: every user-visible text goes through the
// string table, and each control gets its accessible name.
namespace EditTabParts {

QString tr(const char *english);
QLabel *label(const QString &text, QWidget *parent);
// A text button of the given display type ("Reset", "Apply to All": 1; "Cancel": 2; "Save": 3).
MGHoverButton *textButton(const QString &title, int displayType, QWidget *parent);
// A button drawn from three slices of the main sheet.
MGHoverButton *sliceButton(const char *normal, const char *hover, const char *down, const QString &toolTip,
                           QWidget *parent);
QSlider *slider(int minimum, int maximum, int value, const QString &name, QWidget *parent);
MGCheckButton *checkBox(const QString &title, QWidget *parent);
MGCheckButton *radioButton(const QString &title, QWidget *parent);
// A thin separator line in the splitter colour.
QWidget *splitLine(QWidget *parent);

} // namespace EditTabParts
