#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QTableWidget;

// The files waiting for a device, as the Transfer page's pop-up shows them: one row per file and,
// on the row under the mouse, a delete button. The button stands for the file of its row: when the
// list changes while it shows, it follows that file to its new row (or hides when the file is gone),
// so a press never removes another file.
class TransferWaitListView : public QWidget
{
    Q_OBJECT
public:
    using Entry = QPair<QString, QVariant>; // the name shown, the record it stands for

    explicit TransferWaitListView(QWidget *parent = nullptr);

    void setEntries(const QList<Entry> &entries);
    int rowCount() const { return int(m_entries.size()); }
    // The row under the mouse (-1: none); setting it places the delete button as a mouse move does.
    int focusRowIndex() const { return m_focusRow; }
    void setFocusRow(int row);
    QVariant focusRecord() const { return m_focusRecord; }
    QAbstractButton *deleteButton() const { return m_deleteButton; }
    QTableWidget *tableView() const { return m_table; }
    // The height that shows every row (at most ten).
    int preferredHeight() const;

Q_SIGNALS:
    void deleteRequested(const QVariant &record);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeDeleteButton();

    QTableWidget *m_table = nullptr;
    QAbstractButton *m_deleteButton = nullptr;
    QList<Entry> m_entries;
    int m_focusRow = -1;
    QVariant m_focusRecord;
};
