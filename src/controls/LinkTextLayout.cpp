/*
 * Lays out a QTextDocument and works out from it where its links can be hit. The text and font
 * setters, and layout() when given a new rectangle, end in rebuild(), which first collects the
 * link runs by character position and then turns each run into rectangles. runAt() and draw()
 * therefore rely on the same layout. Until layout() has supplied a rectangle that is not empty,
 * runs exist but have no areas.
 */
#include "LinkTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

LinkTextLayout::LinkTextLayout()
{
    document_.setDocumentMargin(0);
}

void LinkTextLayout::setHtml(const QString &html)
{
    document_.setHtml(html);
    rebuild();
}

void LinkTextLayout::setPlainText(const QString &text)
{
    document_.setPlainText(text);
    rebuild();
}

void LinkTextLayout::setDefaultFont(const QFont &font)
{
    document_.setDefaultFont(font);
    rebuild();
}

bool LinkTextLayout::layout(const QRectF &rect)
{
    // The runs are still right in this case, since a change of text or font rebuilds them by
    // itself.
    if (rect == rect_)
        return false;
    rect_ = rect;
    rebuild();
    return true;
}

QUrl LinkTextLayout::urlOf(const QString &href)
{
    // Strict parsing rejects a malformed address instead of repairing it.
    const QUrl url(href, QUrl::StrictMode);
    return url.isValid() && !href.isEmpty() ? url : QUrl();
}

void LinkTextLayout::rebuild()
{
    runs_.clear();
    // QTextDocument takes a width of -1 as no limit, so a negative width is raised to 0.
    document_.setTextWidth(std::max<qreal>(0, rect_.width()));
    document_.documentLayout(); // lays it out
    // Runs: consecutive fragments with the same anchor.
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            // Formatting inside a link splits it into fragments: pieces at 10 (length 4) and 14
            // (length 3) with one address join into a run at 10 of length 7. A paragraph break
            // takes up a position, so a link that goes on in the next paragraph starts a new run.
            if (!runs_.isEmpty() && runs_.last().href == format.anchorHref()
                && runs_.last().start + runs_.last().length == f.position()) {
                runs_.last().length += f.length();
            } else {
                runs_.append({f.position(), f.length(), format.anchorHref(), {}});
            }
        }
    }
    // The rectangles of every run, line by line, in widget coordinates clipped to the text's rectangle.
    const QPointF origin = rect_.topLeft();
    for (Run &run : runs_) {
        const int end = run.start + run.length;
        for (QTextBlock block = document_.findBlock(run.start); block.isValid() && block.position() < end;
             block = block.next()) {
            const QTextLayout *layout = block.layout();
            const QPointF blockPos = layout->position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = block.position() + line.textStart();
                const int lineEnd = lineStart + line.textLength();
                const int from = std::max(run.start, lineStart), to = std::min(end, lineEnd);
                if (from >= to)
                    continue;
                const qreal x1 = line.cursorToX(from - block.position());
                const qreal x2 = line.cursorToX(to - block.position());
                // In right-to-left text x falls as the position grows, so the ends are put in
                // order here.
                QRectF r(std::min(x1, x2), line.y(), std::fabs(x2 - x1), line.height());
                r.translate(blockPos + origin);
                // Text beyond the rectangle is not drawn, so it must not be hit either.
                r = r.intersected(rect_);
                if (!r.isEmpty())
                    run.rects.append(r);
            }
        }
    }
}

std::optional<LinkTextLayout::Run> LinkTextLayout::runAt(const QPointF &point) const
{
    if (isEmpty() || !rect_.contains(point))
        return std::nullopt;
    for (const Run &run : runs_)
        for (const QRectF &r : run.rects)
            if (r.contains(point))
                return run;
    return std::nullopt;
}

void LinkTextLayout::draw(QPainter &painter, const QPalette &palette) const
{
    painter.save();
    painter.translate(rect_.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette;
    // The document draws text without a colour of its own in the Text role; this gives it the
    // WindowText colour instead.
    context.palette.setColor(QPalette::Text, palette.color(QPalette::WindowText));
    context.clip = QRectF(QPointF(0, 0), rect_.size());
    painter.setClipRect(context.clip);
    document_.documentLayout()->draw(&painter, context);
    painter.restore();
}
