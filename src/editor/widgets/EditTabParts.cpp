/*
 * Creates the tabs' controls with shared colours, sizes and accessible names, and runs the
 * confirm-and-copy loop behind "Apply to All". The functions hold no state; a created widget
 * belongs to the parent passed in.
 */
#include "EditTabParts.h"

#include "BackgroundView.h"
#include "EditorQuestion.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "PlayerViewController.h"
#include "ThemeColor.h"

#include <QLabel>
#include <QSlider>

namespace EditTabParts {

QString localized(const char *english)
{
    return Localizer::string(QString::fromUtf8(english));
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // palette() gives read-only access, so a copy is changed and set back; the other colour roles
    // stay as they were.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    l->setPalette(p);
    return l;
}

MGHoverButton *textButton(const QString &title, int displayType, QWidget *parent)
{
    auto *b = new MGHoverButton(parent);
    b->setTitle(title);
    b->setButtonDisplayType(displayType);
    b->setAccessibleName(title);
    b->setMinimumSize(96, 28);
    return b;
}

MGHoverButton *sliceButton(const char *normal, const char *hover, const char *down, const QString &toolTip,
                           QWidget *parent)
{
    auto *b = new MGHoverButton(parent);
    b->setDrawMode(0);
    b->setImageName(QStringLiteral("MainSlice"));
    b->setNormalSliceName(QString::fromLatin1(normal));
    b->setHoverSliceName(QString::fromLatin1(hover));
    b->setDownSliceName(QString::fromLatin1(down));
    b->setToolTip(toolTip);
    b->setAccessibleName(toolTip);
    b->setFixedSize(28, 28);
    return b;
}

QSlider *slider(int minimum, int maximum, int value, const QString &name, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    // The range has to come before the value: a new QSlider covers 0 to 99 and would cut a value
    // of 150 down to 99.
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setAccessibleName(name);
    return s;
}

MGCheckButton *checkBox(const QString &title, QWidget *parent)
{
    auto *c = new MGCheckButton(title, parent);
    c->setCheckBoxStyle(0);
    c->setTextColor(ThemeColor::commonTextColor());
    c->setAccessibleName(title);
    return c;
}

MGCheckButton *radioButton(const QString &title, QWidget *parent)
{
    auto *c = new MGCheckButton(title, parent);
    c->setCheckBoxStyle(1);
    c->setTextColor(ThemeColor::commonTextColor());
    c->setAccessibleName(title);
    return c;
}

QWidget *splitLine(QWidget *parent)
{
    auto *line = new BackgroundView(parent);
    line->setBackgroundColor(ThemeColor::splitterLineColor());
    line->setFixedHeight(1);
    return line;
}

RGBCOLOR rgbColor(const QColor &color)
{
    // Converting first means a colour given as HSV, for example, is also stored as red, green,
    // blue and alpha from 0 to 255.
    const QColor rgb = color.toRgb();
    return RGBCOLOR {rgb.red(), rgb.green(), rgb.blue(), rgb.alpha()};
}

bool applyToOtherItems(PlayerViewController *controller, const QString &question, QWidget *centreOn,
                       const std::function<void(const IM_MediaItem &from, IM_MediaItem &to)> &copy,
                       const std::function<void(const IM_MediaItemPtr &changed)> &report)
{
    // A null controller gives a null item, and the check below then returns before the controller
    // is used.
    const IM_MediaItemPtr shown = controller ? controller->mediaItem() : nullptr;
    if (!shown || controller->mediaItemArray().size() < 2)
        return false;
    // 1 is the default button, here OK; any other answer leaves the items unchanged.
    if (EditorQuestion::ask(question, localized("OK"), localized("Cancel"), centreOn) != 1)
        return false;
    for (const IM_MediaItemPtr &other : controller->mediaItemArray()) {
        // Compares pointers, not contents: an item with equal settings is still copied to and
        // reported, while empty entries are skipped.
        if (!other || other == shown)
            continue;
        // The copy comes before the report, so the receiver already sees the new values.
        copy(*shown, *other);
        if (report)
            report(other);
    }
    return true;
}

} // namespace EditTabParts
