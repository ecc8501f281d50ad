#include "ConvertingListView.h"

#include "BackgroundView.h"
#include "CMMenu.h"
#include "ConvertListMenu.h"
#include "ConverterTableViewModel.h"
#include "ConvertingViewCtrl.h"
#include "Localizer.h"
#include "NotificationCenter.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "ViewDrawing.h"

#include <QEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const kTipText = "Add or Drag files here to start conversion.";

} // namespace

ConvertingListView::ConvertingListView(ConvertingViewCtrl &list, QWidget *parent)
    : QWidget(parent)
    , list_(&list)
{
    setObjectName(QStringLiteral("ConvertingListView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_ = new ConverterTableView(this);
    table_->setAccessibleName(Localizer::string(QStringLiteral("Converting")));
    model_ = new ConverterTableViewModel(list, this);
    table_->setListModel(model_);
    table_->setTableDelegate(this);
    layout->addWidget(table_);

    // The empty list's look lies over the table's rows; drops on it still reach the table.
    table_->viewport()->installEventFilter(this);
    auto *empty = new BackgroundView(table_->viewport());
    empty_ = empty;
    empty_->setObjectName(QStringLiteral("ConvertingEmptyView"));
    tip_ = new QLabel(Localizer::string(QString::fromLatin1(kTipText)), empty_);
    tip_->setAlignment(Qt::AlignCenter);
    tip_->setFont(ViewDrawing::systemFont(13));
    tipButton_ = new QPushButton(empty_);
    tipButton_->setFlat(true);
    tipButton_->setCursor(Qt::PointingHandCursor);
    tipButton_->setToolTip(Localizer::string(QStringLiteral("Add Files")));
    tipButton_->setAccessibleName(tipButton_->toolTip());
    connect(tipButton_, &QPushButton::clicked, this, &ConvertingListView::addFilesClicked);

    connect(&list, &ConvertingViewCtrl::rowsRefreshed, this, &ConvertingListView::refresh);
    connect(&list, &ConvertingViewCtrl::selectionChanged, this, &ConvertingListView::selectionFromList);
    connect(&list, &ConvertingViewCtrl::renameRequested, this, [this](MediaItemViewCtr *row) {
        if (list_)
            table_->renameRow(int(list_->indexOfRow(row)));
    });
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ConvertingListView::selectionFromTable);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // A reset model comes with a fresh selection: the list's is the one that counts.
        connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &ConvertingListView::selectionFromTable, Qt::UniqueConnection);
        selectionFromList();
    });

    auto &center = NotificationCenter::defaultCenter();
    deleteObserver_ = center.addObserver(QStringLiteral("DeleteNotification"), table_, [this](const Notification &) {
        if (list_)
            list_->deleteSelectItems();
    });
    themeObserver_ = center.addObserver(QStringLiteral("kAppThemeDidChange"), nullptr,
                                        [this](const Notification &) { applyTheme(); });
    applyTheme();
    refresh();
    selectionFromList();
}

ConvertingListView::~ConvertingListView()
{
    deleteObserver_.reset();
    themeObserver_.reset();
}

void ConvertingListView::refresh()
{
    const bool empty = !list_ || list_->getMediaNodeArray().isEmpty();
    empty_->setVisible(empty);
    if (empty)
        layoutEmptyView();
}

void ConvertingListView::selectionFromList()
{
    if (syncing_ || !list_)
        return;
    syncing_ = true;
    const QList<int> rows = list_->selectedRows();
    table_->selectRows(rows);
    if (!rows.isEmpty())
        table_->scrollTo(model_->index(rows.last(), 0));
    syncing_ = false;
}

void ConvertingListView::selectionFromTable()
{
    if (syncing_ || !list_)
        return;
    syncing_ = true;
    list_->setSelectedRows(table_->selectedRowList());
    syncing_ = false;
}

void ConvertingListView::addFilesClicked()
{
    if (isSignalConnected(QMetaMethod::fromSignal(&ConvertingListView::addFilesRequested)))
        Q_EMIT addFilesRequested();
    else if (list_)
        list_->loaderFiles();
}

// --- the table's questions -------------------------------------------------------------------------

QWidget *ConvertingListView::tableViewItemViewOfIndex(ConverterTableView &table, int row)
{
    return table.rowWidget(row);
}

void ConvertingListView::tableViewRightClick(ConverterTableView &table, const QPoint &point, int)
{
    if (!list_)
        return;
    // The selection the menu acts on is the one the right click just made.
    selectionFromTable();
    const QList<ConvertListMenu::Entry> entries = ConvertListMenu::entries(*list_);
    if (entries.isEmpty())
        return;
    if (!menu_) {
        menu_ = new CMMenu(this);
        menu_->setObjectName(QStringLiteral("ConvertingListMenu"));
    }
    menu_->cancelTracking();
    menu_->removeAllItems();
    for (const ConvertListMenu::Entry &entry : entries) {
        if (entry.action == ConvertListMenu::Action::Separator) {
            menu_->addSeparator();
            continue;
        }
        const ConvertListMenu::Action action = entry.action;
        CMMenuItem *item = menu_->addItemWithTitle(Localizer::string(entry.title), [this, action](CMMenuItem *) {
            if (list_)
                list_->performMenuAction(action);
        });
        item->setEnabled(entry.enabled);
    }
    menu_->popUpContextMenuAtLocation(point, table.viewport());
}

// --- look ------------------------------------------------------------------------------------------

bool ConvertingListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table_->viewport() && event->type() == QEvent::Resize && !empty_->isHidden())
        layoutEmptyView();
    return QWidget::eventFilter(watched, event);
}

void ConvertingListView::layoutEmptyView()
{
    empty_->setGeometry(table_->viewport()->rect());
    const QRect area = empty_->rect();
    const int labelHeight = tip_->sizeHint().height();
    // The button is as wide as the hint plus 40 points, at least 400, centred like the hint.
    const int buttonWidth = std::max(tip_->sizeHint().width() + 40, 400);
    const int buttonHeight = 160;
    const int top = std::max(0, (area.height() - buttonHeight - 16 - labelHeight) / 2);
    tipButton_->setGeometry(area.center().x() - buttonWidth / 2, top, buttonWidth, buttonHeight);
    tip_->setGeometry(0, top + buttonHeight + 16, area.width(), labelHeight);
    const QSize size = tipButton_->size();
    QIcon face(
        QPixmap::fromImage(combineImage(QStringLiteral("KPX-icon-162_"), QStringLiteral("x753bx677f-copy-141"), size)));
    face.addPixmap(
        QPixmap::fromImage(combineImage(QStringLiteral("KPX-icon-163_"), QStringLiteral("x753bx677f-copy-144"), size)),
        QIcon::Active);
    tipButton_->setIcon(face);
    tipButton_->setIconSize(size);
}

void ConvertingListView::applyTheme()
{
    const QColor background = ThemeColor::tableViewcommon_Color().resolvedThemeColor();
    static_cast<BackgroundView *>(empty_)->setBackgroundColor(background);
    QPalette palette = table_->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    table_->setPalette(palette);
    tip_->setStyleSheet(
        QStringLiteral("color: %1;").arg(ThemeColor::commonTextColor().resolvedThemeColor().name(QColor::HexArgb)));
    layoutEmptyView();
    table_->viewport()->update();
}

QImage ConvertingListView::combineImage(const QString &background, const QString &foreground, const QSize &size)
{
    if (size.isEmpty())
        return {};
    const QString sheet = QStringLiteral("TBFuctions");
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QImage back = UIManager::sliceNamed(background, sheet);
    if (!back.isNull()) {
        const int width = int(ViewDrawing::pointSize(back).width());
        const QList<QImage> parts = UIManager::cropThreePartImages(back, uint(std::max(width / 2, 1)), 1);
        if (parts.size() == 3)
            ViewDrawing::drawThreePartImage(painter, QRectF(QPointF(0, 0), size), parts.at(0), parts.at(1),
                                            parts.at(2));
    }
    const QImage front = UIManager::sliceNamed(foreground, sheet);
    if (!front.isNull()) {
        const QSizeF frontSize = ViewDrawing::pointSize(front);
        ViewDrawing::drawImageAt(
            painter, QPointF((size.width() - frontSize.width()) / 2, (size.height() - frontSize.height()) / 2), front);
    }
    return image;
}
