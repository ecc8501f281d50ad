/*
 * Keeps the tokens nowhere but in the line edit's text: tokens() parses it on each call and
 * setTokens() replaces it. The background look sits in an optional cell, which the look accessors
 * and paintEvent test before use. The text colour comes from the theme and not from that cell, so
 * it is applied, and reapplied on a theme change, with or without one.
 */
#include "MGTokenTextField.h"

#include "TextFieldColours.h"
#include "ThemeColor.h"

#include <QPainter>

MGTokenTextField::MGTokenTextField(QWidget *parent, ControlOrigin origin)
    : QLineEdit(parent)
{
    // The cell is created only here, so a field made without one stays so for life.
    if (origin == ControlOrigin::FromLayout)
        inner_.emplace();
    setFrame(false);
    setTextMargins(4, 0, 4, 0);
    applyColours();
    themeObserver_ = TextFieldColours::onThemeChange([this] { applyColours(); });
}

void MGTokenTextField::applyColours()
{
    // The caret takes the theme's text colour; so does the text, as a field of the skin.
    TextFieldColours::apply(*this, ThemeColor::commonTextColor().resolvedThemeColor());
    update();
}

QStringList MGTokenTextField::tokens() const
{
    QStringList out;
    // Blank parts are dropped in two ways: "a, ,b," loses its empty end in the split and its
    // single space after trimming, leaving a and b.
    for (const QString &part : text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

void MGTokenTextField::setTokens(const QStringList &tokens)
{
    // A comma inside a token acts as a separator when read back: the one token "x,y" returns as x
    // and y.
    setText(tokens.join(QStringLiteral(", ")));
}

void MGTokenTextField::setDrawMode(int mode)
{
    if (inner_) {
        inner_->setDrawMode(mode);
        update();
    }
}

void MGTokenTextField::setStyle(uint style)
{
    if (inner_) {
        inner_->setStyle(style);
        update();
    }
}

uint MGTokenTextField::style() const
{
    return inner_ ? inner_->style() : 0;
}

QString MGTokenTextField::imageName() const
{
    return inner_ ? inner_->imageName() : QString();
}

void MGTokenTextField::setImageName(const QString &sheet)
{
    if (inner_) {
        inner_->setImageName(sheet);
        update();
    }
}

QString MGTokenTextField::normalBGImageSliceName() const
{
    return inner_ ? inner_->normalBGImageSliceName() : QString();
}

void MGTokenTextField::setNormalBGImageSliceName(const QString &name)
{
    if (inner_) {
        inner_->setNormalBGImageSliceName(name);
        update();
    }
}

void MGTokenTextField::paintEvent(QPaintEvent *event)
{
    if (inner_) {
        // The painter lives only in this block, so it has ended when QLineEdit starts painting.
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            p.setOpacity(0.5);
        inner_->drawBackground(p, rect());
    }
    QLineEdit::paintEvent(event);
}
