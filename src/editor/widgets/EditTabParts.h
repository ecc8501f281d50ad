#pragma once

#include "EditRecords.h"
#include "IM_MediaItem.h"

#include <QColor>
#include <QString>

#include <functional>

class MGCheckButton;
class PlayerViewController;
class MGHoverButton;
class QLabel;
class QSlider;
class QWidget;

// The controls the editor's tabs share, themed alike: every user-visible text goes through the
// string table, and each control gets its accessible name.
namespace EditTabParts {

// The English text as the string table gives it. Not named tr(): inside a widget's member function
// QObject::tr would be found first and the table never asked.
QString localized(const char *english);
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

// A colour as the edit records keep it.
RGBCOLOR rgbColor(const QColor &color);

// "Apply to All": with a shown item and at least two in the list, asks the question (OK / Cancel) and
// on OK copies from the shown item to every other one, then reports that one. False when nothing
// was copied.
bool applyToOtherItems(PlayerViewController *controller, const QString &question, QWidget *centreOn,
                       const std::function<void(const IM_MediaItem &from, IM_MediaItem &to)> &copy,
                       const std::function<void(const IM_MediaItemPtr &changed)> &report);

} // namespace EditTabParts
