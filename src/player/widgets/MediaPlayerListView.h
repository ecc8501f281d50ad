#pragma once

#include <QRectF>
#include <QStringList>
#include <QWidget>

// The small pop-up list of the player window (snapshot, subtitle and audio choices): a translucent
// grey panel with one line per row, a dot and orange text on the selected row, orange text under the
// pointer. A row titled "-" is a separator. The list never changes its selection itself: it reports
// the clicked row and its owner decides.
class MediaPlayerListView : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPlayerListView(QWidget *parent = nullptr);

    // Rebuilds the rows, resizes the view to fit them and redraws.
    void reloadData(const QStringList &titles);
    QStringList titles() const { return m_titles; }
    // The row drawn with a dot (-1 none); setting it does not redraw.
    void setSelectedItemIndex(int index) { m_selected = index; }
    int selectedItemIndex() const { return m_selected; }
    int focusItemIndex() const { return m_focus; }
    QRectF rowFrame(int row) const { return m_frames.value(row); }

    // The row a click at point chooses (-1 none: a separator or outside every row).
    int rowForClick(const QPointF &point) const;
    int rowForHover(const QPointF &point) const;

    // Performs a click on a row as the mouse would (accessibility).
    void clickRow(int row);

Q_SIGNALS:
    void itemDidClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static bool isSeparator(const QString &title) { return title == QLatin1String("-"); }

    QStringList m_titles;
    QList<QRectF> m_frames;
    int m_selected = -1;
    int m_focus = -1;
};
