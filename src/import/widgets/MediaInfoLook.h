#pragma once

#include <QList>
#include <QString>

class QLabel;

// What the media-information window and its stream panels share: the content width, the rows of
// label and value, the text colour, and the debug log of the texts they give.
namespace MediaInfoLook {

constexpr int kContentWidth = 460;
constexpr int kMargin = 20;
constexpr int kRowHeight = 24;
constexpr int kLabelWidth = 130;

void setTextColour(QLabel &label);
// Places labels and values in rows from top, the labels in their column and the values beside them.
void layoutRows(const QList<QLabel *> &labels, const QList<QLabel *> &values, int top, int width);
// Writes "<operation> <kind>:<text>" to the debug log and returns the text.
QString logged(const char *operation, const char *kind, const QString &text);

} // namespace MediaInfoLook
