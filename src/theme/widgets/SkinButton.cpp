#include "SkinButton.h"

#include "SliceAssistant.h"
#include "SlicesManager.h"
#include "ThemeColor.h"

#include <QEnterEvent>
#include <QPainter>

SkinButton::SkinButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    setButtonDisplayType(2);
}

void SkinButton::setButtonDisplayType(int type)
{
    displayType_ = type;
    sheet_ = QStringLiteral("window");
    drawMode_ = 1;
    QFont f = font();
    f.setPixelSize(type == 1 ? 11 : 13);
    setFont(f);
    for (auto &c : fixedColors_)
        c = QColor();
    const QString fill[4] = {QStringLiteral("hBFillNormalTextColor"), QStringLiteral("hBFillOverTextColor"),
                             QStringLiteral("hBFillDownTextColor"), QStringLiteral("hBFillDisableTextColor")};
    const QString stroke[4] = {QStringLiteral("hBStrokeNormalTextColor"), QStringLiteral("hBStrokeOverTextColor"),
                               QStringLiteral("hBStrokeDownTextColor"), QStringLiteral("hBStrokeDisableTextColor")};
    auto slices = [&](const char *n, const char *h, const char *d) {
        normal_ = QString::fromLatin1(n);
        hover_ = down_ = QString::fromLatin1(h);
        disabled_ = QString::fromLatin1(d);
    };
    auto names = [&](const QString *src) {
        for (int i = 0; i < 4; ++i)
            colorNames_[i] = src[i];
    };
    auto fixed = [&] {
        for (int i = 0; i < 3; ++i) {
            colorNames_[i].clear();
            fixedColors_[i] = QColor(46, 43, 44);
        }
        colorNames_[3].clear();
        fixedColors_[3] = QColor(175, 171, 172);
    };
    switch (type) {
    case 1:
        slices("ButtonLowGray_Nomal", "ButtonLowGray_OnDown", "ButtonLowGray_Disabled");
        names(stroke);
        break;
    case 3:
        slices("window-210_", "window-211_", "window-214_");
        fixed();
        break;
    case 4:
        slices("window-190_", "window-192_", "window-194_");
        names(fill);
        break;
    case 5:
        slices("window-186_", "window-188_", "window-194_");
        fixed();
        break;
    case 6:
        slices("window-210_", "window-211_", "window-214_");
        names(stroke);
        break;
    default:
        slices("window-212_", "window-213_", "window-214_");
        names(fill);
        break;
    }
    fixedNormalColor_.reset();
    update();
}

void SkinButton::setTitle(const QString &title)
{
    setText(title);
    updateGeometry();
}

void SkinButton::setNormalTextColor(const QColor &color)
{
    fixedNormalColor_ = color;
    update();
}

void SkinButton::setThemeTextColors(const QString &normal, const QString &hover, const QString &down,
                                    const QString &disabled)
{
    colorNames_[0] = normal;
    colorNames_[1] = hover;
    colorNames_[2] = down;
    colorNames_[3] = disabled;
    fixedNormalColor_.reset();
    update();
}

QString SkinButton::currentSliceName() const
{
    auto orNormal = [&](const QString &s) { return s.isEmpty() ? normal_ : s; };
    if (!isEnabled())
        return orNormal(disabled_);
    if (isDown())
        return orNormal(down_);
    if (hovered_)
        return orNormal(hover_);
    return normal_;
}

QColor SkinButton::textColorForState() const
{
    const int state = !isEnabled() ? 3 : isDown() ? 2 : hovered_ ? 1 : 0;
    if (state == 0 && fixedNormalColor_)
        return *fixedNormalColor_;
    if (!colorNames_[state].isEmpty())
        return ThemeColor::colorWithSelector(colorNames_[state]).resolvedThemeColor();
    if (fixedColors_[state].isValid())
        return fixedColors_[state];
    return palette().color(QPalette::ButtonText);
}

QSize SkinButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()) + 32, 32);
}

void SkinButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QString slice = currentSliceName();
    if (!slice.isEmpty()) {
        if (drawMode_ == 1)
            SliceAssistant::draw3PartImage(p, r, slice, sheet_);
        else if (drawMode_ == 2)
            SliceAssistant::draw9PartImage(p, r, slice, sheet_);
        else
            SliceAssistant::drawImage(p, r, slice, sheet_);
    }
    if (!text().isEmpty()) {
        p.setPen(textColorForState());
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, text());
    }
}

void SkinButton::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
