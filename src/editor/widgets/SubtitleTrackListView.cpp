/*
 * Shows the subtitle choices it is handed and reports the user's clicks as signals, changing no
 * item itself. The constructor builds the boxes, the two-column table and the Add button once;
 * showTracks then refills the table and sets the boxes each time the choice changes. Filling and
 * selecting rows from code also moves the table's current row, so both showTracks and selectRow
 * raise m_filling, which keeps rowChosen for changes the user makes.
 */
#include "SubtitleTrackListView.h"

#include "CustomHighLightTableView.h"
#include "EditTabParts.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "ThemeColor.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QToolTip>
#include <QVBoxLayout>

using EditTabParts::localized;

namespace {

// Sets both texts together, so that screen readers hear the same words that the tooltip shows.
void setTip(MGHoverButton *button, const QString &tip)
{
    button->setToolTip(tip);
    button->setAccessibleName(tip);
}

// A small "?" button that shows its tip under itself when pressed (the tip it holds at that moment).
MGHoverButton *subtitleTipButton(const QString &tip, QWidget *parent)
{
    MGHoverButton *button = EditTabParts::textButton(QStringLiteral("?"), 1, parent);
    button->setFixedSize(20, 20);
    setTip(button, tip);
    QObject::connect(button, &QAbstractButton::clicked, button, [button] {
        QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), button->toolTip(), button);
    });
    return button;
}

} // namespace

SubtitleTrackListView::SubtitleTrackListView(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(localized("Subtitle"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ThemeColor::popWinBackgroundColor().resolvedThemeColor());
    setPalette(p);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    m_noSubtitle = EditTabParts::radioButton(localized("No Subtitle"), this);
    connect(m_noSubtitle, &QAbstractButton::clicked, this, &SubtitleTrackListView::noSubtitleClicked);
    column->addWidget(m_noSubtitle);

    auto *keepRow = new QHBoxLayout;
    m_keepAll = EditTabParts::radioButton(localized("Keep all subtitle track(s)"), this);
    connect(m_keepAll, &QAbstractButton::clicked, this, &SubtitleTrackListView::keepAllClicked);
    // The tip depends on the item's tracks: showTracks sets it.
    m_keepTip = subtitleTipButton(QString(), this);
    keepRow->addWidget(m_keepAll);
    keepRow->addWidget(m_keepTip);
    keepRow->addStretch();
    column->addLayout(keepRow);

    auto *embedRow = new QHBoxLayout;
    m_embedLabel = EditTabParts::label(localized("Embed subtitle(s)"), this);
    m_embedTip = subtitleTipButton(localized("The subtitle will be printed on video."), this);
    embedRow->addWidget(m_embedLabel);
    embedRow->addSpacing(8);
    embedRow->addWidget(m_embedTip);
    embedRow->addStretch();
    column->addLayout(embedRow);

    m_listLabel = EditTabParts::label(localized("Subtitle"), this);
    column->addWidget(m_listLabel);
    // Column 0 holds the check mark and column 1 the title; showTracks appends its rows in that
    // order.
    m_model = new QStandardItemModel(0, 2, this);
    m_table = new CustomHighLightTableView(this);
    m_table->setModel(m_model);
    m_table->setAccessibleName(localized("Subtitle"));
    const QColor listBackground = ThemeColor::popWinBackgroundColor().resolvedThemeColor();
    // A factor of 130 makes the highlight 30 percent brighter than the list's background, so it
    // follows the theme colour.
    m_table->setHighlightColor(listBackground.lighter(130));
    QPalette listPalette = m_table->palette();
    listPalette.setColor(QPalette::Base, listBackground);
    listPalette.setColor(QPalette::Text, ThemeColor::commonTextColor().resolvedThemeColor());
    m_table->setPalette(listPalette);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(false);
    // The table's corner button hides with the headers; it still has a name for screen readers.
    for (QAbstractButton *corner : m_table->findChildren<QAbstractButton *>())
        corner->setAccessibleName(localized("Select All"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumSize(260, 110);
    // Must come after setModel, which gives the table a new selection model; a connection to the
    // earlier one would hear nothing. The signal fires only when the current row changes, so a
    // click on the row that is already current reports nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!m_filling && current.isValid())
                    Q_EMIT rowChosen(current.row());
            });
    column->addWidget(m_table, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_add = EditTabParts::textButton(localized("Add"), 3, this);
    connect(m_add, &QAbstractButton::clicked, this, &SubtitleTrackListView::addClicked);
    bottom->addWidget(m_add);
    column->addLayout(bottom);
}

// Rebuilds the whole list from the item instead of changing single rows, so any selection and
// scroll position from before must be set again, as selectRow does.
void SubtitleTrackListView::showTracks(const RowSubtitles &tracks, const IM_MediaItem &item)
{
    const QList<RowSubtitles::Row> rows = tracks.rows(item);
    // Removing rows can move the current index to another row; without the flag that would be
    // reported as a choice by the user.
    m_filling = true;
    m_model->removeRows(0, m_model->rowCount());
    const QColor text = ThemeColor::commonTextColor().resolvedThemeColor();
    int checkedRow = -1;
    for (const RowSubtitles::Row &row : rows) {
        auto *check = new QStandardItem(row.checked ? QStringLiteral("\u2713") : QString());
        check->setData(row.checked ? Qt::Checked : Qt::Unchecked, Qt::AccessibleDescriptionRole);
        check->setForeground(text);
        auto *title = new QStandardItem(row.title);
        title->setForeground(text);
        // The full title as a tooltip helps when the column is too narrow for it.
        title->setToolTip(row.title);
        if (row.checked)
            checkedRow = int(m_model->rowCount());
        m_model->appendRow({check, title});
    }
    m_table->clearSelection();
    // clearSelection leaves the current index in place, so it is cleared separately. With no
    // current row, the next click on any row, even the one in use, counts as a change and emits
    // rowChosen.
    m_table->setCurrentIndex(QModelIndex());
    m_filling = false;
    (void)checkedRow;
    m_noSubtitle->setState(tracks.noSubtitleOn() ? 1 : 0);
    m_keepAll->setState(tracks.keepAllOn() ? 1 : 0);
    m_keepAll->setEnabled(tracks.keepAllEnabled());
    setTip(m_keepTip, RowSubtitles::keepAllTip(item));
    // An item without any subtitle keeps the short window: nothing to list or keep.
    m_hasRows = !rows.isEmpty();
    for (QWidget *part :
         std::initializer_list<QWidget *> {m_keepAll, m_keepTip, m_embedLabel, m_embedTip, m_listLabel, m_table})
        part->setVisible(m_hasRows);
    // Comes after the visibility changes, since hidden parts take no room in the layout: the view
    // shrinks to its short form or grows back.
    adjustSize();
}

// Highlights a row without emitting rowChosen, so a caller can show a choice already made without
// starting it again. A row outside the list, such as -1 for none, is ignored. Call it after
// showTracks, which clears the selection.
void SubtitleTrackListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_filling = true;
    m_table->selectRow(row);
    m_table->scrollTo(m_model->index(row, 1));
    m_filling = false;
}
