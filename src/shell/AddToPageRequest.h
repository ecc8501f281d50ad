#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// What a page asks of the main window when it hands finished media to the Convert or Transfer page,
// read from the request's user info, and where the fly-to-the-toolbar animation runs. Rectangles are
// in window coordinates with the origin at the bottom left (y up); the widget turns them over.
class AddToPageRequest
{
public:
    static AddToPageRequest fromUserInfo(const QVariantMap &userInfo);

    // Whether "Items" holds a list; anything else plays the animation and adds nothing.
    bool hasItems = false;
    // The list as it came, handed whole to the Transfer page.
    QVariantList items;
    // The rectangle the animation starts from; the zero rectangle when absent.
    QRectF animationStart;

    // The file of each finished-media record, in order, for the Convert page (entries that are not
    // records are passed over). Empty when there is no list.
    QStringList filePaths() const;

    // "{{x, y}, {w, h}}": the numbers in order, the missing ones 0; anything unreadable is the zero
    // rectangle.
    static QRectF rectFromString(const QString &text);
    // An empty start (no width or no height) becomes a 40 x 40 square whose origin is the centre of
    // the main window.
    static QRectF flyStart(const QRectF &start, const QSizeF &mainWindowSize);
    // The toolbar item's icon frame in window coordinates lowered by 32 points; without an item of
    // the tag, a zero rectangle at the toolbar's origin, lowered the same.
    static QRectF flyTarget(const std::optional<QRectF> &iconFrameInWindow, const QPointF &toolbarOriginInWindow);
};
