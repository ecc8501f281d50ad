/*
 * Keeps the photos of a GIF as list items that carry both the path and the decoded picture, so
 * frame order, thumbnails and preview all come from one list. Photos enter through
 * addPhotoByArray, which also starts the timer; a tick runs previewGif, which advances
 * m_previewIndex and passes the row to showPhoto. Adding, removing or moving rows sets that index
 * to -1, so a running preview goes on from the first photo. The delete badges are separate buttons
 * laid over the list, and updateBadges rebuilds them after selection, scrolling or layout changes.
 * Removing the last photo stops the timer and emits listEmptied.
 */
#include "PhotoMakerViewCtrl.h"

#include "CustomizeScroller.h"
#include "GifMakerModel.h"
#include "Localizer.h"
#include "OwnImage.h"
#include "UIManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Path and picture are stored on the item itself, so they travel with the row when it moves and no
// parallel list has to be kept in step.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kPictureRole = Qt::UserRole + 2;
// Serves both as the decoding bound and as the side of the fixed square preview label.
constexpr int kPreviewSide = 320;
constexpr int kBadgeSide = 18;

// The badge sits on the top-left corner of the photo's thumbnail, inside the item's cell.
QRect badgeFrame(const QRect &item, QSize icon)
{
    // The thumbnail is centred in the cell and the badge straddles its left edge, but never starts
    // left of the cell. With a 96 px icon in a cell at x = 0, a width of 120 gives iconLeft 12 and
    // x = 3; a width of 100 gives iconLeft 2, and -7 is raised to 0.
    const int iconLeft = item.x() + (item.width() - icon.width()) / 2;
    const int x = std::max(item.x(), iconLeft - kBadgeSide / 2);
    return QRect(x, item.y(), kBadgeSide, kBadgeSide);
}

} // namespace

// Returns a QImage because a QPixmap belongs to the GUI thread; addPhotoByArray makes the pixmap
// later. No member is touched here.
PhotoMakerViewCtrl::PreparedPhoto PhotoMakerViewCtrl::preparedPhoto(const QString &path)
{
    // The copy made in the tool's work folder, or any photo a caller names: read as a picture, never
    // by its name, so that a FIFO or a device in its place does not hold the thread. A larger photo is
    // brought down to the preview's size as it is decoded.
    return {path, OwnImage::readOwnOrChosen(path, QSize(kPreviewSide, kPreviewSide))};
}

PhotoMakerViewCtrl::PhotoMakerViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    m_browser = new QListWidget(this);
    CustomizeScroller::installOn(m_browser);
    m_browser->setViewMode(QListView::IconMode);
    m_browser->setIconSize(QSize(96, 72));
    m_browser->setSpacing(16);
    m_browser->setMovement(QListView::Snap);
    m_browser->setDragDropMode(QAbstractItemView::InternalMove);
    m_browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_browser->setAccessibleName(Localizer::string(QStringLiteral("Photos to GIF")));
    // The viewport is watched, not the list, because the cells and the badges live in its
    // coordinates.
    m_browser->viewport()->installEventFilter(this);
    layout->addWidget(m_browser, 1);

    auto *side = new QVBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setAccessibleName(Localizer::string(QStringLiteral("Preview")));
    side->addWidget(m_preview);
    layout->addLayout(side);

    m_tip = new QLabel(
        Localizer::string(QStringLiteral("Add JPG, PNG, JPEG, BMP files to start making GIFs.")) + QLatin1Char(' ')
            + Localizer::string(QStringLiteral("To ensure the quality of GIF images, 20 photos can be added at most.")),
        this);
    m_tip->setWordWrap(true);
    m_tip->setAlignment(Qt::AlignCenter);
    side->addWidget(m_tip);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PhotoMakerViewCtrl::previewGif);
    // A move changes both the frame order and the cell under each badge, so stepping restarts and
    // the badges are placed anew.
    connect(m_browser->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        m_previewIndex = -1;
        updateBadges();
    });
    connect(m_browser, &QListWidget::itemSelectionChanged, this, &PhotoMakerViewCtrl::updateBadges);
    connect(m_browser->verticalScrollBar(), &QScrollBar::valueChanged, this, &PhotoMakerViewCtrl::updateBadges);
    updateLook();
}

QStringList PhotoMakerViewCtrl::getGifArray() const
{
    QStringList paths;
    for (int i = 0; i < m_browser->count(); ++i)
        paths << m_browser->item(i)->data(kPathRole).toString();
    return paths;
}

int PhotoMakerViewCtrl::count() const
{
    return m_browser->count();
}

// Photos beyond the limit are dropped without notice: with 18 in the list and 5 offered, the first
// 2 go in.
void PhotoMakerViewCtrl::addPhotoByArray(const QList<PreparedPhoto> &photos)
{
    for (const PreparedPhoto &photo : photos) {
        if (m_browser->count() >= GifMakerModel::kMaxPhotos)
            break;
        // Passing m_browser as parent appends the item at once and gives the list ownership, so
        // count() in the loop test already includes it.
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(photo.picture)), QString(), m_browser);
        item->setData(kPathRole, photo.path);
        item->setData(kPictureRole, photo.picture);
        item->setToolTip(photo.path);
    }
    m_previewIndex = -1;
    updateLook();
    // Does nothing while the timer runs; the running preview then reaches the first photo at its
    // next tick through the index of -1.
    startPreview();
}

// The indexes must be distinct. They are taken from the highest down, because removing a row
// shifts the ones after it: for 1 and 3, row 3 goes first and row 1 is still the same photo.
// takeItem gives up ownership, hence the delete.
void PhotoMakerViewCtrl::removeItemsAtIndexes(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int index : indexes)
        delete m_browser->takeItem(index);
    m_previewIndex = -1;
    updateLook();
    updateBadges();
    if (m_browser->count() == 0) {
        stopPreview();
        // Emitted last, when the list, the badges and the preview already show the empty state.
        Q_EMIT listEmptied();
    }
}

// Fits the output's shape into the 320 px square: 640 x 480 gives 320 x 240, and 300 x 600 gives
// 160 x 320. A square size takes the last branch and fills the whole box. The new size is used
// from the next showPhoto on.
void PhotoMakerViewCtrl::setPreviewSize(QSizeF size)
{
    if (size.isEmpty())
        m_previewSize = QSize(kPreviewSide, 240);
    else if (size.width() > size.height())
        m_previewSize = QSize(kPreviewSide, int(size.height() * kPreviewSide / size.width()));
    else
        m_previewSize = QSize(int(size.width() * kPreviewSide / size.height()), kPreviewSide);
}

void PhotoMakerViewCtrl::startPreview()
{
    if (m_timer->isActive() || m_browser->count() == 0)
        return;
    // The first photo is shown at once, since the timer's first tick comes only after a full
    // delay. The delay is read here alone, so a changed value takes effect after a stop and a new
    // start.
    showPhoto(0);
    m_previewIndex = 0;
    m_timer->start(int(GifMakerModel::photoDelayTime() * 1000));
}

void PhotoMakerViewCtrl::stopPreview()
{
    // Goes back to the first photo, or clears the preview when the list is empty, as showPhoto
    // treats row 0 as out of range then.
    m_timer->stop();
    showPhoto(0);
}

bool PhotoMakerViewCtrl::isPreviewing() const
{
    return m_timer->isActive();
}

QImage PhotoMakerViewCtrl::previewPicture() const
{
    return m_shown;
}

void PhotoMakerViewCtrl::previewGif()
{
    // The empty check also guards the modulo against zero. With 3 photos the index runs 0, 1, 2,
    // 0, and -1 leads to 0.
    const int n = m_browser->count();
    if (n == 0)
        return;
    m_previewIndex = (m_previewIndex + 1) % n;
    showPhoto(m_previewIndex);
}

// m_shown keeps the picture as decoded, while the label gets a copy scaled to m_previewSize.
// Scaling also enlarges: a 100 x 100 picture becomes 240 x 240 in a 320 x 240 box.
void PhotoMakerViewCtrl::showPhoto(int index)
{
    if (index < 0 || index >= m_browser->count()) {
        m_shown = QImage();
        m_preview->clear();
        return;
    }
    // The picture decoded when the photo came in: a tick reads no file.
    m_shown = m_browser->item(index)->data(kPictureRole).value<QImage>();
    m_preview->setPixmap(
        QPixmap::fromImage(m_shown.scaled(m_previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void PhotoMakerViewCtrl::updateLook()
{
    const bool empty = m_browser->count() == 0;
    m_tip->setVisible(empty);
    m_preview->setVisible(!empty);
}

QList<QAbstractButton *> PhotoMakerViewCtrl::deleteBadges() const
{
    return m_badges;
}

// Deletes all badges and builds new ones, so pointers obtained from deleteBadges() are valid only
// until the next call.
void PhotoMakerViewCtrl::updateBadges()
{
    qDeleteAll(m_badges);
    m_badges.clear();
    QList<int> rows;
    for (const QModelIndex &index : m_browser->selectionModel()->selectedIndexes())
        rows << index.row();
    // The selection model promises no row order, but the badges are handed out in row order.
    std::sort(rows.begin(), rows.end());
    const QImage badge = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-539_"));
    for (int row : std::as_const(rows)) {
        // visualItemRect answers in viewport coordinates, which fit the button's geometry because
        // the viewport is its parent.
        const QRect item = m_browser->visualItemRect(m_browser->item(row));
        if (item.isEmpty())
            continue;
        auto *button = new QToolButton(m_browser->viewport());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (!badge.isNull())
            button->setIcon(QIcon(QPixmap::fromImage(badge)));
        else
            button->setText(QStringLiteral("\u00d7"));
        button->setIconSize(QSize(kBadgeSide, kBadgeSide));
        button->setGeometry(badgeFrame(item, m_browser->iconSize()));
        button->setAccessibleName(Localizer::string(QStringLiteral("Delete")) + QLatin1Char(' ')
                                  + QString::number(row + 1));
        button->setToolTip(Localizer::string(QStringLiteral("Delete")));
        // The path is captured instead of the row, as rows can shift before the queued removal
        // runs.
        const QString path = m_browser->item(row)->data(kPathRole).toString();
        // Removed from the event loop: the badge itself goes with the list it changes.
        connect(button, &QToolButton::clicked, this, [this, path] {
            QTimer::singleShot(0, this, [this, path] {
                for (int i = 0; i < m_browser->count(); ++i) {
                    if (m_browser->item(i)->data(kPathRole).toString() == path) {
                        removeItemsAtIndexes({i});
                        return;
                    }
                }
            });
        });
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        button->show();
        m_badges << button;
    }
}

// The filter runs before the viewport handles the event, so the cells still have their old places.
// The zero timer waits for the new layout, and the event itself is passed on.
bool PhotoMakerViewCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // The cells move when the list is laid out again: the badges follow.
    if (watched == m_browser->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QTimer::singleShot(0, this, &PhotoMakerViewCtrl::updateBadges);
    return QWidget::eventFilter(watched, event);
}

// Gets the keys that the list leaves unhandled. With nothing selected, Delete and Backspace go to
// the base class, so a parent can still use them.
void PhotoMakerViewCtrl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        QList<int> rows;
        for (const QModelIndex &index : m_browser->selectionModel()->selectedIndexes())
            rows << index.row();
        if (!rows.isEmpty()) {
            removeItemsAtIndexes(rows);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
