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
#include "UserDefaults.h"
#include "ViewDrawing.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const char *const kTipText = "Add or Drag files here to start conversion.";

// A hint bubble that goes with its OK button, or with the user's next click elsewhere or key press,
// without taking that click or key from where it goes (it never grabs the input, as a pop-up would).
class HintBubble : public QFrame
{
public:
    explicit HintBubble(QWidget *parent)
        : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameShape(QFrame::StyledPanel);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if ((press || event->type() == QEvent::KeyPress) && isVisible()) {
            // Events reach the window objects too: only widgets outside the bubble count.
            auto *target = qobject_cast<QWidget *>(watched);
            if (target && target != this && !isAncestorOf(target))
                QTimer::singleShot(0, this, &QWidget::close);
        }
        return QFrame::eventFilter(watched, event);
    }
};

// Runs its action once, in a later turn, when the watched window hides: a modal window that is done.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget &watched, std::function<void()> action)
        : QObject(&watched)
        , action_(std::move(action))
    {
        watched.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && action_) {
            QTimer::singleShot(0, std::exchange(action_, {}));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void ConvertingListView::setRowFactory(ConverterTableView::RowFactory factory)
{
    table_->setRowFactory([this, factory = std::move(factory)](const MediaItemViewCtrPtr &row, QWidget *parent) {
        QWidget *widget = factory ? factory(row, parent) : nullptr;
        rowWidgetGiven(widget, row);
        return widget;
    });
}

void ConvertingListView::setRowBinder(ConverterTableView::RowBinder binder)
{
    table_->setRowBinder([this, binder = std::move(binder)](QWidget *widget, const MediaItemViewCtrPtr &row) {
        if (binder)
            binder(widget, row);
        rowWidgetGiven(widget, row);
    });
}

void ConvertingListView::rowWidgetGiven(QWidget *widget, const MediaItemViewCtrPtr &row)
{
    // The hint stands where the first row's button was: once that widget shows another row, it points
    // at nothing.
    if (hint_ && widget == hintRow_)
        hint_->close();
    // The hint waits for the first row's widget to be placed and shown.
    if (widget && list_ && !list_->getMediaNodeArray().isEmpty() && list_->getMediaNodeArray().first() == row)
        QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(widget)] { showCompressHint(shown); });
}

void ConvertingListView::showCompressHint(QWidget *row)
{
    UserDefaults &defaults = UserDefaults::standard();
    if (!row || !row->isVisible() || hint_ || defaults.boolForKey(compressHintShownKey()))
        return;
    // A modal window (a question, the list of files that failed to load) has the user's attention: the
    // hint would lie over its buttons and could not be closed. It comes once that window is done.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window()) {
        new HideWatcher(*modal, [self = QPointer<ConvertingListView>(this), shown = QPointer<QWidget>(row)] {
            if (self)
                self->showCompressHint(shown);
        });
        return;
    }
    defaults.setObject(compressHintShownKey(), true);
    // Below the row's compress button, when the row shows one.
    auto *anchor = row->findChild<QWidget *>(QStringLiteral("compress"));
    if (!anchor || !anchor->isVisible())
        return;
    auto *hint = new HintBubble(this);
    hint->setObjectName(QStringLiteral("compressFeatureHint"));
    hint->setAccessibleName(Localizer::string(QStringLiteral("New feature: Hit to compress the video size.")));
    auto *layout = new QHBoxLayout(hint);
    auto *text = new QLabel(hint->accessibleName(), hint);
    text->setWordWrap(true);
    text->setMaximumWidth(240);
    auto *ok = new QPushButton(Localizer::string(QStringLiteral("OK")), hint);
    connect(ok, &QPushButton::clicked, hint, &QWidget::close);
    layout->addWidget(text);
    layout->addWidget(ok);
    hint->adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    hint->move(below.x() - hint->width() / 2, below.y() + 4);
    hint->show();
    hint_ = hint;
    hintRow_ = row;
}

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
    // The compress hint is a window of its own at the button's place on the screen: when the rows move
    // away under it, it goes.
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (hint_)
            hint_->close();
    });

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
        // A refresh (an edit saved, a status changed) leaves the list where the user scrolled it: only
        // a new selection brings its rows into view.
        showListSelection(false);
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
    showListSelection(true);
}

void ConvertingListView::showListSelection(bool scrollToIt)
{
    if (syncing_ || !list_)
        return;
    syncing_ = true;
    const QList<int> rows = list_->selectedRows();
    table_->selectRows(rows);
    if (scrollToIt && !rows.isEmpty())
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

QList<ConvertListMenu::Entry> ConvertingListView::menuEntriesForRow(int row) const
{
    QList<ConvertListMenu::Entry> shown;
    if (!list_)
        return shown;
    for (const ConvertListMenu::Entry &entry : ConvertListMenu::entries(*list_, table_->selectionForMenuAt(row))) {
        if (entry.action != ConvertListMenu::Action::Separator)
            shown << entry;
    }
    return shown;
}

void ConvertingListView::chooseMenuEntry(int row, ConvertListMenu::Action action)
{
    if (!list_ || !table_->model() || row < 0 || row >= table_->model()->rowCount())
        return;
    table_->scrollTo(model_->index(row, 0));
    if (!table_->selectForMenuAt(row))
        return;
    selectionFromTable();
    // The menu of that selection decides, as it would have shown the entry.
    for (const ConvertListMenu::Entry &entry : menuEntriesForRow(row)) {
        if (entry.action == action) {
            if (entry.enabled)
                list_->performMenuAction(action);
            return;
        }
    }
}

void ConvertingListView::showMenuForRow(int row)
{
    if (!table_->model() || row < 0 || row >= table_->model()->rowCount())
        return;
    table_->scrollTo(model_->index(row, 0));
    const QPoint at(table_->viewport()->width() / 2, table_->rowViewportPosition(row) + table_->rowHeight(row) / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table_->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table_->viewport(), &event);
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
