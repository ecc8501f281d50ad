/*
 * Shows the waiting files as a one-column table with a single delete button that moves to the row
 * under the mouse. Each entry pairs the text to show with the record it stands for. Mouse moves on
 * the table's viewport choose the focused row, and a click on the button emits that row's record.
 * The view removes nothing itself: its rows change only when setEntries is called with a new list.
 */
#include "TransferWaitListView.h"

#include "Localizer.h"
#include "SkinButton.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 24;
constexpr int kButtonSide = 16;

} // namespace

TransferWaitListView::TransferWaitListView(QWidget *parent)
    : QWidget(parent)
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("TransferWaitListView"));
    m_table->setColumnCount(1);
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // No selection highlight: the rows are only read, and deleted with their button.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(true);
    m_table->setAccessibleName(Localizer::string(QStringLiteral("Files waiting to be transferred")));
    // Without tracking, Qt sends move events only while a mouse button is held, so hovering would
    // not move the delete button.
    m_table->viewport()->setMouseTracking(true);
    m_table->viewport()->installEventFilter(this);

    // A child of the viewport, so it shares the coordinates visualRect returns and lies over the
    // cells.
    auto *button = SkinButton::iconButton(m_table->viewport(), Localizer::string(QStringLiteral("Delete")));
    button->setNormalSliceName(QStringLiteral("Slice-picture-31_"));
    button->setHoverSliceName(QStringLiteral("Slice-picture-31_"));
    button->setDownSliceName(QStringLiteral("Slice-picture-33_"));
    button->setFixedSize(kButtonSide, kButtonSide);
    button->hide();
    m_deleteButton = button;
    connect(m_deleteButton, &QAbstractButton::clicked, this, [this] {
        if (m_focusRecord.isValid())
            Q_EMIT deleteRequested(m_focusRecord);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 10, 6, 6);
    layout->addWidget(m_table);
}

void TransferWaitListView::setEntries(const QList<Entry> &entries)
{
    m_entries = entries;
    // Shrinking the count deletes the surplus items; setItem below takes ownership and replaces
    // the old item of a row.
    m_table->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        auto *item = new QTableWidgetItem(entries[row].first);
        item->setToolTip(entries[row].first);
        m_table->setItem(row, 0, item);
    }
    if (m_focusRow < 0)
        return;
    // The button keeps standing for its file; a file that is gone takes the button with it.
    int found = -1;
    // Matched by record, as row numbers shift: with the third of three files focused, removing the
    // first moves the focus from row 2 to row 1.
    for (int row = 0; row < entries.size(); ++row) {
        if (entries[row].second == m_focusRecord) {
            found = row;
            break;
        }
    }
    if (found < 0) {
        m_focusRow = -1;
        m_focusRecord = QVariant();
        m_deleteButton->hide();
        return;
    }
    m_focusRow = found;
    placeDeleteButton();
}

void TransferWaitListView::setFocusRow(int row)
{
    if (row < 0 || row >= m_entries.size()) {
        m_focusRow = -1;
        m_focusRecord = QVariant();
        m_deleteButton->hide();
        return;
    }
    m_focusRow = row;
    m_focusRecord = m_entries[row].second;
    placeDeleteButton();
}

void TransferWaitListView::placeDeleteButton()
{
    const QRect cell = m_table->visualRect(m_table->model()->index(m_focusRow, 0));
    // Centred vertically: a cell 24 high leaves 4 pixels above the 16-pixel button.
    m_deleteButton->move(cell.x() + cell.width() - 30, cell.y() + (cell.height() - kButtonSide) / 2);
    m_deleteButton->show();
    m_deleteButton->raise();
}

int TransferWaitListView::preferredHeight() const
{
    const QMargins margins = layout()->contentsMargins();
    // Grows up to ten rows: 3 files give 72 + 10 + 6 + 4 = 92, ten or more give 260.
    return std::min<int>(int(m_entries.size()), 10) * kRowHeight + margins.top() + margins.bottom() + 4;
}

bool TransferWaitListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            // rowAt gives -1 below the last row, which setFocusRow takes as no focus.
            const int row = m_table->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
            if (row != m_focusRow)
                setFocusRow(row);
        } else if (event->type() == QEvent::Leave) {
            // Leaving for the button itself keeps it.
            if (!m_deleteButton->underMouse())
                m_deleteButton->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}
