/*
 * Gives labels the theme's text colour, places label and value pairs in rows, and logs a text
 * while passing it through.
 */
#include "MediaInfoLook.h"

#include "IM_Logger.h"
#include "ThemeColor.h"

#include <QLabel>

namespace MediaInfoLook {

void setTextColour(QLabel &label)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    label.setPalette(palette);
}

void layoutRows(const QList<QLabel *> &labels, const QList<QLabel *> &values, int top, int width)
{
    const int valueX = kMargin + kLabelWidth + 10;
    // The shorter list decides: 3 labels with 2 values place two rows and leave the third label
    // where it was.
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i) {
        const int y = top + int(i) * kRowHeight;
        labels[i]->setGeometry(kMargin, y, kLabelWidth, kRowHeight);
        values[i]->setGeometry(valueX, y, std::max(0, width - valueX - kMargin), kRowHeight);
    }
}

QString logged(const char *operation, const char *kind, const QString &text)
{
    // One arg() call fills all three places in a single pass, so a "%2" inside the text is left as
    // it is.
    IM_Logger::debug(QStringLiteral("%1 %2:%3").arg(QLatin1String(operation), QLatin1String(kind), text));
    return text;
}

} // namespace MediaInfoLook
