#pragma once

#include <QList>
#include <QPalette>
#include <QRectF>
#include <QTextDocument>

#include <optional>

class QPainter;

// A rich text laid out in a rectangle of a widget, with the runs that carry a link (an anchor) and the
// rectangles each run covers, in the widget's coordinates (offset by the text's origin and clipped to
// its rectangle). The layout is redone whenever the text or the rectangle changes, so the areas always
// match what is drawn.
class LinkTextLayout
{
public:
    struct Run
    {
        int start = 0;
        int length = 0;
        QString href;
        QList<QRectF> rects;
    };

    LinkTextLayout();

    void setHtml(const QString &html);
    void setPlainText(const QString &text);
    void setDefaultFont(const QFont &font);
    QString plainText() const { return document_.toPlainText(); }
    bool isEmpty() const { return document_.isEmpty(); }

    // Lays the text out in the rectangle (widget coordinates); returns whether anything changed.
    bool layout(const QRectF &rect);
    QRectF rect() const { return rect_; }
    QList<Run> runs() const { return runs_; }
    // The run under a point, or none.
    std::optional<Run> runAt(const QPointF &point) const;
    // A link value as an address (a string that is not a valid address gives none).
    static QUrl urlOf(const QString &href);

    void draw(QPainter &painter, const QPalette &palette) const;

private:
    void rebuild();

    QTextDocument document_;
    QRectF rect_;
    QList<Run> runs_;
};
