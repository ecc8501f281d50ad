#pragma once

#include "UIStyle.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class HoverButtonSkinnable;

// Skin slices of the current theme by sheet and name, loading of the skin, hover-button styling and
// the cutting of images into three or nine parts.
class UIManager
{
public:
    // The sheets of a skin, in the order they are loaded ("<sheet>.xml" in the skin folder).
    static const QStringList &sheetNames();

    // The slice, or a null image when the sheet or the slice is unknown. Slices carry their scale as
    // device pixel ratio: deviceIndependentSize() is their size in points.
    static QImage sliceNamed(const QString &sliceName, const QString &sheet);
    static QImage sliceNamedInMain(const QString &sliceName);
    static QImage sliceNamedInWindow(const QString &sliceName);
    static QImage sliceNamedInIllustration(const QString &sliceName);
    static QImage sliceNamedInDevice(const QString &sliceName);
    static QImage sliceNamedInToolbox(const QString &sliceName);
    static QImage sliceNamedInRestore(const QString &sliceName);
    static QImage sliceNamedInDeviceThumbnail(const QString &sliceName);
    static QImage sliceNamedInAnimation(const QString &sliceName);
    static QImage sliceNamedInAnimation2(const QString &sliceName);
    static QImage sliceNamedInAnimation3(const QString &sliceName);
    static QImage sliceNamedInAnimation4(const QString &sliceName);
    static QImage sliceNamedInAnimation5(const QString &sliceName);
    static QImage sliceNamedInSpeedUpAnimation(const QString &sliceName);
    static QImage sliceNamedInTurboModeAnimation(const QString &sliceName);
    static QImage sliceNamedInGuideMap(const QString &sliceName);
    static QImage sliceNamedInBurnAnimation(const QString &sliceName);

    // Empties the slice manager and loads every sheet of the current skin folder in order. Without a
    // skin folder the manager is left empty. Main thread.
    static void reloadConfigs();
    // On its first call, makes the skin reload on every "kAppThemeDidChange"; later calls do nothing.
    static void registerThemeChangeNotifications();

    // Applies a style to a hover button: its four state slices, the sheet and the draw mode; the title,
    // tool tip and text colour only where the style has them. Nothing happens without a button or style.
    static void setupHoverButtonTheme(HoverButtonSkinnable *button, const QString &sheet, const UIStyle *style);
    static void setupHoverButtonThemeInMainStyle(HoverButtonSkinnable *button, const UIStyle *style);
    // Slice names of "MainSlice" as a comma-separated list, with an empty tool tip.
    static void setupHoverButtonThemeInMainSliceString(HoverButtonSkinnable *button, const QString &sliceList);
    // Slice names of "window" as a comma-separated list, with an empty tool tip.
    static void setupHoverButtonThemeInWindow(HoverButtonSkinnable *button, const QString &sliceList);

    // A new image of rect's size holding that rectangle of the image (rect in points, origin at the
    // bottom left); null for a null image.
    static QImage cropImageFromRect(const QImage &image, const QRectF &rect);
    // Three parts of full height: (0, L), (L, C), then (W - R, R) or, when R is 0, the rest after L + C.
    // Empty for a null image.
    static QList<QImage> cropThreePartImages(const QImage &image, uint leftCapWidth, uint centerCapWidth,
                                             uint rightCapWidth = 0);
    // Nine parts (left cap, one-point strip, rest; top cap, one-point strip, rest), row by row from the
    // top. Empty for a null image.
    static QList<QImage> cropNinePartImages(const QImage &image, uint leftCapWidth, uint topCapHeight);
};
