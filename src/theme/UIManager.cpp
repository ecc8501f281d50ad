/*
 * Loads the slice sheets of the current skin, looks slices up by sheet, dresses hover buttons and
 * cuts images into pieces. reloadConfigs fills the default SlicesManager from the folder ThemeURL
 * reports, and the slice lookups read from that same manager. Once registered, the theme observer
 * repeats the load after each switch. The button helpers all end in setupHoverButtonTheme, and
 * both part-cutting functions in cropImageFromRect.
 */
#include "UIManager.h"

#include "HoverButtonSkinnable.h"
#include "NotificationCenter.h"
#include "SliceGeometry.h"
#include "SlicesManager.h"
#include "ThemeManager.h"
#include "ThemeURL.h"

#include <QDir>
#include <QPainter>

#include <memory>

// The names double as file names: reloadConfigs turns "window" into the skin folder plus
// "/window.xml", so a changed spelling here looks for a different file.
const QStringList &UIManager::sheetNames()
{
    static const QStringList names {
        QStringLiteral("MainSlice"),    QStringLiteral("window"),          QStringLiteral("illustration"),
        QStringLiteral("FormatIcons"),  QStringLiteral("DeviceSlice"),     QStringLiteral("ToolboxSlice"),
        QStringLiteral("RestoreSlice"), QStringLiteral("DeviseThumbnail"), QStringLiteral("Animation"),
        QStringLiteral("Animation2"),   QStringLiteral("Animation3"),      QStringLiteral("Animation4"),
        QStringLiteral("Animation5"),   QStringLiteral("convertSpeedUp"),  QStringLiteral("downloadSpeedUp"),
        QStringLiteral("Guidancemap"),  QStringLiteral("BurnAnimation"),   QStringLiteral("VCompress1"),
        QStringLiteral("VCompress2"),   QStringLiteral("TBFuctions"),      QStringLiteral("CDBurner"),
        QStringLiteral("mac_kpxpro"),   QStringLiteral("multiTrack"),
    };
    return names;
}

QImage UIManager::sliceNamed(const QString &sliceName, const QString &sheet)
{
    return SlicesManager::defaultManager().sliceNamed(sliceName, sheet);
}

// Each use defines a lookup with its sheet fixed. The sheet must be spelled as in sheetNames,
// since reloadConfigs registers only the sheets listed there.
#define VANTIQA_SHEET_SHORTCUT(function, sheet)                                                                        \
    QImage UIManager::function(const QString &sliceName)                                                               \
    {                                                                                                                  \
        return sliceNamed(sliceName, QStringLiteral(sheet));                                                           \
    }
VANTIQA_SHEET_SHORTCUT(sliceNamedInMain, "MainSlice")
VANTIQA_SHEET_SHORTCUT(sliceNamedInWindow, "window")
VANTIQA_SHEET_SHORTCUT(sliceNamedInIllustration, "illustration")
VANTIQA_SHEET_SHORTCUT(sliceNamedInDevice, "DeviceSlice")
VANTIQA_SHEET_SHORTCUT(sliceNamedInToolbox, "ToolboxSlice")
VANTIQA_SHEET_SHORTCUT(sliceNamedInRestore, "RestoreSlice")
VANTIQA_SHEET_SHORTCUT(sliceNamedInDeviceThumbnail, "DeviseThumbnail")
VANTIQA_SHEET_SHORTCUT(sliceNamedInAnimation, "Animation")
VANTIQA_SHEET_SHORTCUT(sliceNamedInAnimation2, "Animation2")
VANTIQA_SHEET_SHORTCUT(sliceNamedInAnimation3, "Animation3")
VANTIQA_SHEET_SHORTCUT(sliceNamedInAnimation4, "Animation4")
VANTIQA_SHEET_SHORTCUT(sliceNamedInAnimation5, "Animation5")
VANTIQA_SHEET_SHORTCUT(sliceNamedInSpeedUpAnimation, "convertSpeedUp")
VANTIQA_SHEET_SHORTCUT(sliceNamedInTurboModeAnimation, "downloadSpeedUp")
VANTIQA_SHEET_SHORTCUT(sliceNamedInGuideMap, "Guidancemap")
VANTIQA_SHEET_SHORTCUT(sliceNamedInBurnAnimation, "BurnAnimation")
#undef VANTIQA_SHEET_SHORTCUT

void UIManager::reloadConfigs()
{
    auto &manager = SlicesManager::defaultManager();
    const QString folder = ThemeURL::themeURL();
    // Cleared before the folder is checked, so without a skin folder no sheet of the previous skin
    // stays registered.
    manager.removeAllConfigs();
    if (folder.isEmpty())
        return;
    for (const QString &sheet : sheetNames())
        manager.addConfigFile(folder + QStringLiteral("/%1.%2").arg(sheet, QStringLiteral("xml")));
    // The sheets the pages and their rows draw from at once: decoded in the background while the
    // window comes up, not on the first row that needs them.
    // The conversion rows' track and compress buttons draw from "multiTrack" and "VCompress1", the
    // empty conversion list's picture from "TBFuctions".
    SlicesManager::preloadDefaultAtlases({QStringLiteral("MainSlice"), QStringLiteral("window"),
                                          QStringLiteral("illustration"), QStringLiteral("multiTrack"),
                                          QStringLiteral("VCompress1"), QStringLiteral("TBFuctions")});
}

// The static token makes the registration happen once, however often this is called. It listens
// for kDidChange, which is posted after current_ is assigned, so themeURL already answers for the
// new theme when the sheets reload. Nothing is loaded here; the first load needs its own call to
// reloadConfigs.
void UIManager::registerThemeChangeNotifications()
{
    // The one observer of the process, kept until exit.
    static const auto observer = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr, [](const Notification &) { reloadConfigs(); }));
    (void)observer;
}

void UIManager::setupHoverButtonTheme(HoverButtonSkinnable *button, const QString &sheet, const UIStyle *style)
{
    // With either pointer null the button keeps its whole look, which lets the callers below pass
    // on a style that could not be made.
    if (!button || !style)
        return;
    button->setNormalSliceName(style->normalSlice());
    button->setHoverSliceName(style->hoverSlice());
    button->setDownSliceName(style->downSlice());
    button->setDisableSliceName(style->disableSlice());
    button->setImageName(sheet);
    button->setDrawMode(style->drawMode());
    // The test is for null, not for empty: a null string leaves the button's title as it is, while
    // an empty one that is not null replaces it. The tool tip below follows the same rule.
    if (!style->stringValue().isNull())
        button->setTitle(style->stringValue());
    if (!style->toolTip().isNull())
        button->setToolTip(style->toolTip());
    if (style->textColor())
        button->setNormalTextColor(*style->textColor());
    button->setNeedsDisplay();
}

void UIManager::setupHoverButtonThemeInMainStyle(HoverButtonSkinnable *button, const UIStyle *style)
{
    setupHoverButtonTheme(button, QStringLiteral("MainSlice"), style);
}

void UIManager::setupHoverButtonThemeInMainSliceString(HoverButtonSkinnable *button, const QString &sliceList)
{
    const auto style = UIStyle::styleWithSliceToolTip(sliceList, QStringLiteral(""));
    // The style lives in this function, so the pointer is good only for the duration of the call;
    // setupHoverButtonTheme copies what it needs into the button.
    setupHoverButtonTheme(button, QStringLiteral("MainSlice"), style ? &*style : nullptr);
}

void UIManager::setupHoverButtonThemeInWindow(HoverButtonSkinnable *button, const QString &sliceList)
{
    const auto style = UIStyle::styleWithSliceToolTip(sliceList, QStringLiteral(""));
    setupHoverButtonTheme(button, QStringLiteral("window"), style ? &*style : nullptr);
}

// Takes rect in points, not pixels, and returns a new image with the same device pixel ratio as
// the source. A null source gives a null image.
QImage UIManager::cropImageFromRect(const QImage &image, const QRectF &rect)
{
    if (image.isNull())
        return {};
    const qreal dpr = image.devicePixelRatio();
    const QSizeF points = image.deviceIndependentSize();
    // toImageRect needs the full height in points to convert rect to the image's own vertical
    // direction; the scaling to pixels comes afterwards, in src.
    const QRectF yDown = SliceGeometry::toImageRect(rect, points.height());
    // Rounded to whole pixels and never negative: at ratio 2 a rect of 10 by 5.25 points gives 20
    // by 11 pixels, as 10.5 rounds up.
    const QSize px(qMax(0, qRound(rect.width() * dpr)), qMax(0, qRound(rect.height() * dpr)));
    QImage out(px, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(dpr);
    // A painter cannot begin on an image without pixels, so a rect that rounds to zero in either
    // direction ends here.
    if (px.isEmpty())
        return out;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF src(yDown.x() * dpr, yDown.y() * dpr, yDown.width() * dpr, yDown.height() * dpr);
    // The target is in points because out carries the pixel ratio and the painter scales by it,
    // while src is in the source's raw pixels. Using one unit for both would draw the wrong size
    // on high-density images.
    p.drawImage(QRectF(QPointF(0, 0), rect.size()), image, src);
    return out;
}

// The cap widths are in points, like the size handed to threePartCut, and the pieces come back in
// the order of its rects. A null image gives an empty list, so check the count before indexing.
QList<QImage> UIManager::cropThreePartImages(const QImage &image, uint leftCapWidth, uint centerCapWidth,
                                             uint rightCapWidth)
{
    if (image.isNull())
        return {};
    QList<QImage> parts;
    for (const QRectF &r :
         SliceGeometry::threePartCut(image.deviceIndependentSize(), leftCapWidth, centerCapWidth, rightCapWidth))
        parts.append(cropImageFromRect(image, r));
    return parts;
}

QList<QImage> UIManager::cropNinePartImages(const QImage &image, uint leftCapWidth, uint topCapHeight)
{
    if (image.isNull())
        return {};
    QList<QImage> parts;
    // Each rect adds an entry, even one without area, which adds a null image; a piece's index
    // therefore depends only on the order ninePartCut uses.
    for (const QRectF &r : SliceGeometry::ninePartCut(image.deviceIndependentSize(), leftCapWidth, topCapHeight))
        parts.append(cropImageFromRect(image, r));
    return parts;
}
