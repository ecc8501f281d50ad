#include "PullDownLook.h"

#include "ThemeColor.h"

namespace PullDownLook {

State state(bool enabled, bool highlighted, bool hovered)
{
    if (!enabled)
        return Disabled;
    if (highlighted)
        return Highlight;
    if (hovered)
        return Hovered;
    return Normal;
}

Resolved resolve(const Fields &f, int style)
{
    Resolved r;
    r.drawMode = f.drawMode;
    r.imageName = f.imageName;
    for (int i = 0; i < 4; ++i) {
        r.icon[i] = f.icon[i];
        r.arrow[i] = f.arrow[i];
        r.background[i] = f.background[i];
    }
    r.titleColor = f.titleColor;
    r.highlightTitleColor = f.highlightTitleColor;
    r.disabledTitleColor = f.disabledTitleColor;
    auto s = [](const char *name) { return QString::fromLatin1(name); };
    switch (style) {
    case 1:
    case 2:
    case 3: {
        static const char *normal[] = {"device-186_", "device-186184_", "device-186185_"};
        static const char *highlight[] = {"device-186189_", "device-186190_", "device-186191_"};
        r.imageName = s("DeviceSlice");
        r.icon[Normal] = s(normal[style - 1]);
        r.icon[Highlight] = s(highlight[style - 1]);
        break;
    }
    case 4:
        r.imageName = s("MainSlice");
        r.drawMode = 2;
        r.icon[Hovered] = f.icon[Normal];
        // The hovered face has its own slice: a pull-down shows that it reacts before it is pressed.
        r.background[Normal] = r.background[Disabled] = s("Slice-picture-613_");
        r.background[Hovered] = s("Slice-PullDown-BG02");
        r.background[Highlight] = s("Slice-picture-615_");
        r.arrow[Normal] = r.arrow[Hovered] = s("Slice-picture-296_");
        r.arrow[Highlight] = s("Slice-PullDownArrow02");
        r.arrow[Disabled] = s("Slice-PullDownArrow03");
        // The field is skin artwork in the theme's own colours: its title takes the colours made for it.
        r.titleColor = r.highlightTitleColor = ColorRef::theme(s("hBFillNormalTextColor"));
        r.disabledTitleColor = ColorRef::theme(s("fieldDisableTextColor"));
        break;
    case 5:
        r.drawMode = 2;
        r.background[Normal] = s("Screen-Recorder-152_");
        r.background[Hovered] = r.background[Highlight] = s("PullDownBtn_Hover");
        r.arrow[Normal] = r.arrow[Hovered] = r.arrow[Highlight] = s("Screen-Recorder-154_");
        // The field is skin artwork in the theme's own colours: its title takes the colours made for it.
        r.titleColor = r.highlightTitleColor = ColorRef::theme(s("hBFillNormalTextColor"));
        r.disabledTitleColor = ColorRef::theme(s("fieldDisableTextColor"));
        break;
    default:
        break;
    }
    return r;
}

QColor titleColor(const Resolved &look, bool enabled, bool highlighted)
{
    const ColorRef &c = !enabled ? look.disabledTitleColor : highlighted ? look.highlightTitleColor : look.titleColor;
    if (c.isSet())
        return c.resolve();
    // The field is skin artwork in the theme's own colours: an unset colour is the one made for titles on it
    // (a disabled field is drawn half transparent over the window, so its title follows the theme).
    return !enabled ? ThemeColor::fieldDisableTextColor() : ThemeColor::hBFillNormalTextColor();
}

QRectF frameForComponent(int component, const QRectF &F, const QSizeF &iconSize, const QSizeF &arrowSize,
                         bool showArrow)
{
    const QSizeF icon = iconSize.isValid() ? iconSize : QSizeF(0, 0);
    const QSizeF arrow = arrowSize.isValid() ? arrowSize : QSizeF(0, 0);
    const QRectF iconRect(8, (F.height() - icon.height()) / 2, icon.width(), icon.height());
    const QRectF arrowRect(showArrow ? F.width() - 5 - arrow.width() : F.x() + F.width(),
                           (F.height() - arrow.height()) / 2, arrow.width(), arrow.height());
    switch (component) {
    case Icon:
        return iconRect;
    case Arrow:
        return arrowRect;
    case Title:
        return QRectF(iconRect.x() + iconRect.width() + 2, 0, arrowRect.x() - (iconRect.x() + iconRect.width()) - 4,
                      F.height());
    default:
        return {};
    }
}

} // namespace PullDownLook
