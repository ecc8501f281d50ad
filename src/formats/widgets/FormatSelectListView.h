#pragma once

#include <QScrollArea>

#include <vector>

class FormatDetailTCV;
class QVBoxLayout;

// The picker's list of formats: one FormatDetailTCV per format, stacked in a scroll area. The rows
// are ordinary widgets (buttons), so assistive technology lists them with their own modify and delete
// buttons and can press each one. The arrow keys move the selection (rowSelectedByKeyboard); they
// never choose a format.
class FormatSelectListView : public QScrollArea
{
    Q_OBJECT
public:
    explicit FormatSelectListView(QWidget *parent = nullptr);

    // Replaces the rows (the list takes them; the old ones are deleted once their events are done).
    void setRows(std::vector<FormatDetailTCV *> rows);
    int rowCount() const { return int(m_rows.size()); }
    FormatDetailTCV *row(int index) const;
    int selectedRow() const { return m_selected; }
    // Marks a row selected (-1: none) and scrolls it into view.
    void setSelectedRow(int index);

Q_SIGNALS:
    void rowSelectedByKeyboard(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
    std::vector<FormatDetailTCV *> m_rows;
    int m_selected = -1;
};
