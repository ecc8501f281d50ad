/*
 * Displays a row's subtitle choices and reports what the user does as signals, without deciding
 * anything itself. The constructor builds the controls and wires them to the signals;
 * showSubtitles() then sets every state from a RowSubtitles and its item. A clicked radio button
 * or check box changes its own mark at once, and the next showSubtitles() brings it back in line
 * with the row's data.
 */
#include "SubtitleTrackWindow.h"

#include "IM_MediaItem.h"
#include "Localizer.h"
#include "RowSubtitles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Makes a "?" button that shows its tool tip on a click as well as on hovering. The tip doubles as
// the accessible name, since "?" alone tells a screen reader nothing.
QToolButton *tipButton(const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("?"));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    // The tip may change with the item shown (see showSubtitles): the click shows the current one.
    QObject::connect(button, &QToolButton::clicked, button, [button] {
        QToolTip::showText(button->mapToGlobal(QPoint(button->width(), 0)), button->toolTip(), button);
    });
    return button;
}

} // namespace

SubtitleTrackWindow::SubtitleTrackWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subtitleTrackWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    // Both radio buttons are off while a table entry is the choice, so they are not exclusive by
    // themselves: the row's logic sets them.
    m_noSubtitle = new QRadioButton(Localizer::string(QStringLiteral("No Subtitle")), this);
    m_noSubtitle->setAutoExclusive(false);
    layout->addWidget(m_noSubtitle);
    auto *keepRow = new QHBoxLayout;
    m_keepAll = new QRadioButton(Localizer::string(QStringLiteral("Keep all subtitle track(s)")), this);
    m_keepAll->setAutoExclusive(false);
    // This text holds only until the first showSubtitles(), which replaces it with the tip for the
    // item.
    m_keepTip = tipButton(Localizer::string(QStringLiteral(
                              "When choose mp4 or mov, all the subtitles will be saved for internal subtitles.")),
                          this);
    keepRow->addWidget(m_keepAll);
    keepRow->addWidget(m_keepTip);
    keepRow->addStretch();
    layout->addLayout(keepRow);

    auto *embedRow = new QHBoxLayout;
    m_embedLabel = new QLabel(Localizer::string(QStringLiteral("Embed subtitle(s)")), this);
    m_embedTip = tipButton(Localizer::string(QStringLiteral("The subtitle will be printed on video.")), this);
    embedRow->addWidget(m_embedLabel);
    embedRow->addSpacing(8);
    embedRow->addWidget(m_embedTip);
    embedRow->addStretch();
    layout->addLayout(embedRow);

    // Column 0 holds the tick and column 1 the title; lines are added by showSubtitles().
    m_table = new QTableWidget(0, 2, this);
    m_table->setAccessibleName(Localizer::string(QStringLiteral("Embed subtitle(s)")));
    m_table->horizontalHeader()->setVisible(false);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setShowGrid(false);
    m_table->setMinimumSize(260, 100);
    layout->addWidget(m_table);

    m_export = new QCheckBox(Localizer::string(QStringLiteral("Export subtitle(s)")), this);
    layout->addWidget(m_export);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(Localizer::string(QStringLiteral("Add")), this);
    m_edit = new QPushButton(Localizer::string(QStringLiteral("Edit")), this);
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    layout->addLayout(buttons);

    // These use clicked, which setChecked() does not emit, so showSubtitles() can set the radio
    // buttons and the export box without signal blockers.
    connect(m_noSubtitle, &QRadioButton::clicked, this, &SubtitleTrackWindow::noSubtitleClicked);
    connect(m_keepAll, &QRadioButton::clicked, this, &SubtitleTrackWindow::keepAllClicked);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        // selectedRows() counts a line only when all its columns are selected, which the
        // SelectRows behaviour ensures. The selection can also become empty, for instance by a
        // Ctrl+click on the selected line, and that is not reported as a choice.
        const auto rows = m_table->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            Q_EMIT rowChosen(rows.first().row());
    });
    connect(m_export, &QCheckBox::clicked, this, &SubtitleTrackWindow::exportToggled);
    connect(m_add, &QPushButton::clicked, this, &SubtitleTrackWindow::addClicked);
    connect(m_edit, &QPushButton::clicked, this, &SubtitleTrackWindow::editClicked);
}

void SubtitleTrackWindow::showSubtitles(const RowSubtitles &subtitles, const IM_MediaItem &item, bool exportChecked)
{
    // Without blocking, selectRow() below would emit rowChosen for a line the user did not pick.
    // The blockers last until the method returns, so they cover the whole refill.
    const QSignalBlocker blockTable(m_table);
    const QSignalBlocker blockSelection(m_table->selectionModel());
    m_noSubtitle->setChecked(subtitles.noSubtitleOn());
    m_keepAll->setChecked(subtitles.keepAllOn());
    m_keepAll->setEnabled(subtitles.keepAllEnabled());
    m_export->setEnabled(subtitles.exportEnabled());
    m_export->setChecked(exportChecked);
    m_edit->setEnabled(subtitles.editEnabled());
    // The tip depends on the item, so it is set on each fill, and the accessible name with it to
    // keep the two alike.
    const QString keepTip = RowSubtitles::keepAllTip(item);
    m_keepTip->setToolTip(keepTip);
    m_keepTip->setAccessibleName(keepTip);

    const QList<RowSubtitles::Row> rows = subtitles.rows(item);
    m_table->clearSelection();
    // Must come before the loop, because setItem() needs an existing line. Going from three lines
    // to two deletes the third; the cells of the other two are replaced, and the table, which owns
    // its items, deletes the old ones.
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto *check = new QTableWidgetItem;
        // Without ItemIsUserCheckable the tick is display only: a click on it selects the line and
        // so goes out as rowChosen.
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(rows.at(r).checked ? Qt::Checked : Qt::Unchecked);
        // The tick cell has no text of its own, so it borrows the title for screen readers.
        check->setData(Qt::AccessibleTextRole, rows.at(r).title);
        m_table->setItem(r, 0, check);
        auto *name = new QTableWidgetItem(rows.at(r).title);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_table->setItem(r, 1, name);
    }
    // While a radio button is the choice no line stays selected, so a click on any line is a
    // change of selection and gets reported. A click on a line already selected changes nothing
    // and emits nothing.
    if (!subtitles.noSubtitleOn() && !subtitles.keepAllOn()) {
        const int selected = subtitles.selectedRow(item);
        // A negative index means there is no line to select. Otherwise it is used as a table line,
        // so it has to follow the order of rows(item), and the lines must already be filled for
        // item() to find the cell to scroll to.
        if (selected >= 0) {
            m_table->selectRow(selected);
            m_table->scrollToItem(m_table->item(selected, 1));
        }
    }
}
