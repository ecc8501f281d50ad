/*
 * Shows format rows in a scrolled column and tracks one selected index, -1 for none. setRows
 * replaces the rows and clears the selection; setSelectedRow marks the rows and scrolls. Arrow
 * keys only emit the wanted index, so the selection moves when setSelectedRow is called.
 */
#include "FormatSelectListView.h"

#include "FormatDetailTCV.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

FormatSelectListView::FormatSelectListView(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Takes up spare height so that a short list stays at the top; rows are inserted ahead of it.
    m_layout->addStretch(1);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    viewport()->setAutoFillBackground(false);
}

// The content widget becomes the parent and owner of the rows. They must be new and not null: a
// row carried over from the old list would still be deleted.
void FormatSelectListView::setRows(std::vector<FormatDetailTCV *> rows)
{
    for (FormatDetailTCV *old : m_rows) {
        old->hide();
        m_layout->removeWidget(old);
        // A row may be the sender of what rebuilt the list.
        old->deleteLater();
    }
    m_rows = std::move(rows);
    m_selected = -1;
    int index = 0;
    for (FormatDetailTCV *row : m_rows) {
        row->setParent(m_content);
        m_layout->insertWidget(index++, row);
        row->show();
    }
}

FormatDetailTCV *FormatSelectListView::row(int index) const
{
    return index >= 0 && index < rowCount() ? m_rows.at(std::size_t(index)) : nullptr;
}

void FormatSelectListView::setSelectedRow(int index)
{
    // An index out of range clears the selection.
    m_selected = row(index) ? index : -1;
    for (int i = 0; i < rowCount(); ++i)
        m_rows.at(std::size_t(i))->setSelected(i == m_selected);
    if (FormatDetailTCV *selected = row(m_selected))
        ensureWidgetVisible(selected, 0, 0);
    // New rows get their places at the next layout pass: look again then.
    QTimer::singleShot(0, this, [this] {
        // Looks the row up again, since setRows may have replaced the rows by now.
        if (FormatDetailTCV *selected = row(m_selected))
            ensureWidgetVisible(selected, 0, 0);
    });
}

void FormatSelectListView::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Down ? 1 : event->key() == Qt::Key_Up ? -1 : 0;
    if (step == 0 || rowCount() == 0) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    // With nothing selected, either arrow asks for row 0. At the ends the clamp gives back the
    // current row, so with five rows Down on row 4 emits nothing.
    const int next = m_selected < 0 ? 0 : std::clamp(m_selected + step, 0, rowCount() - 1);
    if (next != m_selected)
        Q_EMIT rowSelectedByKeyboard(next);
}
