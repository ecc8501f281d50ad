#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>

// A text with one style over its whole range: the styled strings that labels, buttons and menus are
// given. toHtml() renders it for Qt's rich-text widgets.
struct StyledText
{
    QString text;
    std::optional<QFont> font;
    std::optional<QColor> color;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool underline = false;
    QString link; // a hyperlink target, empty for none

    bool isEmpty() const { return text.isEmpty(); }
    QString toHtml() const;

    // An empty styled text for an empty text; otherwise the text with the font and colour given (when
    // given), the alignment and an optional single underline.
    static StyledText attributedString(const QString &text, const std::optional<QFont> &font,
                                       const std::optional<QColor> &color, Qt::Alignment alignment, bool underline);
    // The text as a link: the URL, in the theme's link colour and underlined.
    static StyledText hyperlinkFromString(const QString &text, const QString &url);

    // Layout sizes of the text in its font (hyphenation off). The zero size for an empty text; a text
    // ending in a line break is not counted one line taller.
    QSizeF sizeForWidth(qreal width, qreal height) const;
    qreal heightForWidth(qreal width) const;
    qreal widthForHeight(qreal height) const;
    // The y (y up, single precision) at which a text of this height is drawn centred in a rectangle.
    static float centeredY(qreal rectY, qreal rectHeight, qreal textHeight);
};
