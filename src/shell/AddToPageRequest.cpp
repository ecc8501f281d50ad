/*
 * Turns the loosely typed user info of an "add to page" notification into a typed request, and
 * works out both ends of its animation. fromUserInfo fills the fields; filePaths later reads the
 * stored items. The two fly functions keep no state and take their geometry as arguments.
 */
#include "AddToPageRequest.h"

#include "FileInfoItem.h"
#include "KeyedArchiver.h"
#include "MainWindowNotifications.h"

#include <QRegularExpression>

AddToPageRequest AddToPageRequest::fromUserInfo(const QVariantMap &userInfo)
{
    AddToPageRequest request;
    const QVariant items = userInfo.value(MainWindowNotifications::itemsKey);
    // The type must match exactly: an empty list still sets hasItems, while a string list does
    // not.
    if (items.metaType() == QMetaType::fromType<QVariantList>()) {
        request.hasItems = true;
        request.items = items.toList();
    }
    request.animationStart = rectFromString(userInfo.value(MainWindowNotifications::animationFrameKey).toString());
    return request;
}

QStringList AddToPageRequest::filePaths() const
{
    QStringList paths;
    for (const QVariant &item : items) {
        if (const auto record = keyedObjectCast<FileInfoItem>(item))
            paths.append(record->filePath());
    }
    return paths;
}

QRectF AddToPageRequest::rectFromString(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[4] = {0, 0, 0, 0};
    int count = 0;
    for (auto it = number.globalMatch(text); it.hasNext() && count < 4;) {
        bool ok = false;
        const double value = it.next().captured().toDouble(&ok);
        // A number too large for a double, such as 1e999, matches the pattern but fails to convert
        // and counts as 0.
        values[count++] = ok ? value : 0;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

QRectF AddToPageRequest::flyStart(const QRectF &start, const QSizeF &mainWindowSize)
{
    // For a 1000 x 600 window an empty start gives the square at (500, 300).
    if (start.width() > 0 && start.height() > 0)
        return start;
    return QRectF(mainWindowSize.width() / 2, mainWindowSize.height() / 2, 40, 40);
}

QRectF AddToPageRequest::flyTarget(const std::optional<QRectF> &iconFrameInWindow, const QPointF &toolbarOriginInWindow)
{
    QRectF target = iconFrameInWindow.value_or(QRectF(toolbarOriginInWindow, QSizeF(0, 0)));
    target.translate(0, -32);
    return target;
}
