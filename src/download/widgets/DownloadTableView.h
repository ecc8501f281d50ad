#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QSet>

#include "CMMenu.h"

class DownloadTableViewDataSource;

// The table of the download lists: one column of rows whose views belong to row controllers. It keeps
// the selection, paints selected and plain row backgrounds, posts "DeleteNotification" and
// "SpaceDownNotification" (object: the table) for the Delete and Space keys, moves the selection with
// the arrow keys, reports the row under the mouse, and shows its themed context menu.
class DownloadTableView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static inline const QString kDeleteNotification = QStringLiteral("DeleteNotification");
    static inline const QString kSpaceDownNotification = QStringLiteral("SpaceDownNotification");

    explicit DownloadTableView(QWidget *parent = nullptr);
    ~DownloadTableView() override;

    void setDataSource(DownloadTableViewDataSource *source) { m_source = source; }
    // Asks the data source again and places the rows; the selection keeps the rows that still exist.
    void reloadData();
    int numberOfRows() const { return m_rowTops.isEmpty() ? 0 : int(m_rowTops.size()) - 1; }

    QList<int> selectedRowIndexes() const;
    int selectedRow() const; // the first selected row, -1 for none
    void selectRowIndexes(const QList<int> &rows, bool extend);
    void deselectAll();
    bool isRowSelected(int row) const { return m_selected.contains(row); }
    void scrollRowToVisible(int row);

    int rowAtPoint(const QPoint &inViewport) const;
    QRect rectOfRow(int row) const; // in the viewport

    void setCmMenu(CMMenu *menu) { m_cmMenu = menu; }
    CMMenu *cmMenu() const { return m_cmMenu; }
    void setIsShowMenuWithEmptyTable(bool on) { m_showMenuWithEmptyTable = on; }
    // The menu to show for a right click at that point, selecting the row as it does; null for none.
    CMMenu *cmMenuForPoint(const QPoint &inViewport);

    // A modal window, or a sheet on this table's window, is up: keys and menus do nothing.
    bool isBlockedByModal() const;

Q_SIGNALS:
    void selectionDidChange();
    void rowHovered(int row); // -1: over no row
    void mouseExited();
    void menuWillShow();

protected:
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layoutRows();
    void paintBackgrounds();

    DownloadTableViewDataSource *m_source = nullptr;
    QList<int> m_rowTops; // top of each row and the end
    QList<QPointer<QWidget>> m_rowViews;
    QSet<int> m_selected;
    QPointer<CMMenu> m_cmMenu;
    bool m_showMenuWithEmptyTable = false;
};
