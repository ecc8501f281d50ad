#include "StyledText.h"

#include "ThemeColor.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextOption>

#include <limits>

QString StyledText::toHtml() const
{
    QString style;
    if (color)
        style += QStringLiteral("color:rgba(%1,%2,%3,%4);")
                     .arg(color->red())
                     .arg(color->green())
                     .arg(color->blue())
                     .arg(color->alphaF());
    if (font) {
        style += QStringLiteral("font-family:'%1';").arg(font->family());
        if (font->pixelSize() > 0)
            style += QStringLiteral("font-size:%1px;").arg(font->pixelSize());
        else if (font->pointSizeF() > 0)
            style += QStringLiteral("font-size:%1pt;").arg(font->pointSizeF());
        if (font->bold())
            style += QStringLiteral("font-weight:bold;");
    }
    if (underline)
        style += QStringLiteral("text-decoration:underline;");
    const char *align = alignment & Qt::AlignRight ? "right" : alignment & Qt::AlignHCenter ? "center" : "left";
    QString body = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    if (!link.isEmpty())
        body = QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>").arg(link.toHtmlEscaped(), style, body);
    else
        body = QStringLiteral("<span style=\"%1\">%2</span>").arg(style, body);
    return QStringLiteral("<div align=\"%1\">%2</div>").arg(QLatin1String(align), body);
}

StyledText StyledText::attributedString(const QString &text, const std::optional<QFont> &font,
                                        const std::optional<QColor> &color, Qt::Alignment alignment, bool underline)
{
    if (text.isEmpty())
        return {};
    StyledText s;
    s.text = text;
    s.font = font;
    s.color = color;
    s.alignment = alignment;
    s.underline = underline;
    return s;
}

StyledText StyledText::hyperlinkFromString(const QString &text, const QString &url)
{
    StyledText s;
    s.text = text;
    s.link = url;
    s.color = ThemeColor::linkColor().resolvedThemeColor();
    s.underline = true;
    return s;
}

QSizeF StyledText::sizeForWidth(qreal width, qreal height) const
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    QString t = text;
    // A trailing line break would add an empty last line: it does not count.
    while (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    QTextDocument doc;
    if (font)
        doc.setDefaultFont(*font);
    doc.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setPlainText(t);
    doc.setTextWidth(width >= std::numeric_limits<float>::max() ? -1 : width);
    const QSizeF used = doc.documentLayout()->documentSize();
    return QSizeF(doc.idealWidth() < used.width() ? doc.idealWidth() : used.width(), std::min(used.height(), height));
}

qreal StyledText::heightForWidth(qreal width) const
{
    return sizeForWidth(width, std::numeric_limits<float>::max()).height();
}

qreal StyledText::widthForHeight(qreal height) const
{
    return sizeForWidth(std::numeric_limits<float>::max(), height).width();
}

float StyledText::centeredY(qreal rectY, qreal rectHeight, qreal textHeight)
{
    return float(rectY) + float(rectHeight) * 0.5f - float(textHeight) * 0.5f;
}
