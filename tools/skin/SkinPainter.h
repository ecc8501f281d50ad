#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// Draws one slice of the skin from its recipe in the description. A recipe names a kind ("icon",
// "button", "check", "frames"...) and its parameters; the state (normal, hover, down, disabled) and,
// for animations, the frame index come from the group the slice belongs to.
//
// Colours are written in the description as theme colour names ("color_F9745F"), palette aliases
// defined by the description ("accent"), or "#rrggbb" / "#rrggbbaa".
class SkinPainter
{
public:
    struct Result
    {
        QImage image; // at the sheet's scale, device pixel ratio set
        // Cap insets in points for stretchable slices; all zero when the slice is drawn whole.
        qreal left = 0, top = 0, right = 0, bottom = 0;
        bool hasCaps = false;
    };

    // iconFolder: the root of a freedesktop icon theme (icons are looked up by name in it).
    SkinPainter(const QJsonObject &palette, const QString &iconFolder,
                std::function<std::optional<QColor>(const QString &)> themeColor);

    // state: 0 normal, 1 hover, 2 down, 3 disabled. frame/frames: position in an animation.
    Result paint(const QJsonObject &recipe, int state, int frame, int frames, qreal scale, QString *error) const;

    QColor color(const QString &spec) const;
    // The icon of that name rendered as a mask (white, alpha carries the shape) of the given pixel size.
    QImage iconMask(const QString &name, int pixelSize, QString *error) const;

private:
    QString iconPath(const QString &name) const;

    QJsonObject palette_;
    QString iconFolder_;
    std::function<std::optional<QColor>(const QString &)> themeColor_;
    mutable QHash<QString, QString> iconPaths_;
};
