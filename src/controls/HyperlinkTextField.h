#pragma once

#include "LinkTextLayout.h"

#include <QWidget>

// A non-editable rich text in which only the runs carrying a link are clickable: the pointing hand and
// the links' hover look show over those runs only (where they are visible), and a release on a run
// opens its link once.
class HyperlinkTextField : public QWidget
{
    Q_OBJECT
public:
    struct Info
    {
        int start = 0;
        int length = 0;
        QString url;
        QRectF rect;
    };

    explicit HyperlinkTextField(QWidget *parent = nullptr);

    // Links are anchors: <a href="https://...">text</a>.
    void setHtml(const QString &html);
    void setText(const QString &text);
    QString text() const { return layout_.plainText(); }

    // One entry per line rectangle of every link run; empty when the text has no link.
    QList<Info> hyperlinkInfos() const;
    // The rectangles where the pointing hand shows: the link rectangles that are visible.
    QList<QRectF> cursorRects() const;
    // The rectangle the text is laid out in.
    QRectF titleRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // The layout, brought in line with the current size first (a hidden widget gets no resize events).
    const LinkTextLayout &linkLayout() const;
    // The link under a point, as an address; empty when there is none or it is not an address.
    QUrl urlAt(const QPointF &point) const;

private:
    void relayout();
    void setHoveredRun(int start);

    mutable LinkTextLayout layout_;
    int hoveredRun_ = -1; // the start of the link run under the pointer
};
