#pragma once

#include <QColor>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <optional>

class CustomTableViewDelegate;
class CustomerCornerView;
class ZQCustomTableHeaderView;
class ZQCustomTableHoverDelegate;

// The themed list: selected rows filled with a flat theme colour, the playing row marked with a strip
// at its left, a picture when the list is empty, its own drop highlight, drag pictures (the dragged
// row's view, or the owner's picture with a count badge), the row under the pointer lit at half the
// selection's strength (and reported to the hover delegate), a
// right-click selection rule, and reports of clicks, double clicks, wheel events and the delete keys
// to the owner (CustomTableViewDelegate).
//
// The header is a ZQCustomTableHeaderView 32 points high; the square beside it above the vertical
// scroll bar is a CustomerCornerView. Keys other than Delete and Backspace are left to the parent: the
// table has no keyboard navigation of its own.
class ZQCustomTableView : public QTableView
{
    Q_OBJECT
public:
    explicit ZQCustomTableView(QWidget *parent = nullptr);
    ~ZQCustomTableView() override;

    void setHeaderViewHeight(int height);
    ZQCustomTableHeaderView *customHeader() const;
    CustomerCornerView *cornerView() const { return corner_; }

    qint64 playIndex() const { return playIndex_; }
    // Repaints.
    void setPlayIndex(qint64 row);
    CustomTableViewDelegate *extenalDelegate() const { return extenalDelegate_; }
    void setExtenalDelegate(CustomTableViewDelegate *delegate) { extenalDelegate_ = delegate; }
    ZQCustomTableHoverDelegate *hoverDelegate() const { return hoverDelegate_; }
    void setHoverDelegate(ZQCustomTableHoverDelegate *delegate);
    // The fill of selected rows: the theme's tableViewSelete_Color until set; an invalid colour fills
    // nothing.
    QColor highLightCellColor() const;
    void setHighLightCellColor(const QColor &color) { highLightCellColor_ = color; }
    // The fill of the row under the pointer (not selected): the selection's colour at half its alpha.
    QColor hoverCellColor() const;
    QColor playItemColor() const { return playItemColor_; }
    void setPlayItemColor(const QColor &color) { playItemColor_ = color; }
    QImage emptyRowImage() const { return emptyRowImage_; }
    void setEmptyRowImage(const QImage &image);
    // The table's background: the theme's backgroundColor until set.
    void setBackgroundColor(const QColor &color) { backgroundColor_ = color; }
    int mouseOverRow() const { return mouseOverRow_; }
    // The menu of the right button (not owned).
    QMenu *menu() const { return menu_; }
    void setMenu(QMenu *menu) { menu_ = menu; }

    // The snapshot of a row's view from the owner, outlined in grey; null when there is none.
    QImage imageForRow(int row) const;
    // The picture of a drag: for one row, that row's snapshot; for several, the owner's picture at 80 %
    // opacity with the count as a badge in its top right corner; otherwise the rows as drawn.
    QImage dragImageForRows(const QList<int> &rows) const;
    // The selected rows, ascending.
    QList<int> selectedRowList() const;
    // Selects for a right click on the row (-1: below the rows) as the mouse does, without opening
    // the menu; true when the menu would open. Nothing happens while the window shows a sheet.
    bool selectForMenuAt(int row);
    void setSelectionModel(QItemSelectionModel *selectionModel) override;

    // Forwarded to the header (and the corner view where it has the setting).
    void setHeaderNeedDrawDivider(bool draw);
    void setHeaderDividerColor(const QColor &color);
    void setHeaderNeedDrawTopLine(bool draw);
    void setHeaderTopLineColor(const QColor &color);
    void setHeaderNeedDrawBottomLine(bool draw);
    void setHeaderBottomLineColor(const QColor &color);
    void setHeaderTextColor(const QColor &color);
    void setHeaderTextMarginLeft(uint margin);
    void setHeaderBackgroundColor(const QColor &color);

Q_SIGNALS:
    // The selection changed, or a right click confirmed the single selected row.
    void selectionDidChange();

protected:
    void paintEvent(QPaintEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    // The rectangle of a row in the viewport, across the whole width.
    QRect rowRect(int row) const;
    // Row decorations of the variants: before the cells and after them.
    virtual void drawRowBackground(QPainter &painter, int row, const QRect &rect);
    virtual void drawRowOverlay(QPainter &painter, int row, const QRect &rect);
    // Whether any column of the row shows a value.
    bool rowHasValue(int row) const;
    // Draws the drop highlight on a row (-1: on the whole visible table).
    void drawDropHighlightOnRow(QPainter &painter, int row, const QColor &color);

private:
    void handleLeftPress(QMouseEvent *event);
    bool windowHasAttachedSheet() const;
    int rowCount() const;

    CustomTableViewDelegate *extenalDelegate_ = nullptr;
    ZQCustomTableHoverDelegate *hoverDelegate_ = nullptr;
    std::optional<QColor> highLightCellColor_;
    QColor playItemColor_;
    QColor backgroundColor_;
    qint64 playIndex_ = -1;
    QImage emptyRowImage_;
    bool mouseOverView_ = false;
    int mouseOverRow_ = -1;
    int lastOverRow_ = -1;
    bool inDoubleClick_ = false;
    std::optional<int> dropRow_; // while a drag hovers: the row, or -1 for the whole table
    QPointer<QMenu> menu_;
    CustomerCornerView *corner_ = nullptr;
};
