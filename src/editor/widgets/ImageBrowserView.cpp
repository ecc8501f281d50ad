#include "ImageBrowserView.h"

#include "GlobalQueue.h"
#include "ImageBrowserCell.h"
#include "Localizer.h"
#include "MainThread.h"
#include "OwnImage.h"
#include "ThemeColor.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>

ImageBrowserView::ImageBrowserView(QWidget *parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setItemDelegate(new ImageBrowserCell(this));
    // Each cell's drawn area takes its share of the spacing on every side.
    setGridSize(QSizeF(ImageBrowserCell::kCellSize + ImageBrowserCell::kCellSpacing).toSize());
    setSpacing(0);
    setUniformItemSizes(true);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setAccessibleName(Localizer::string(QStringLiteral("Effect")));
    QPalette p = palette();
    p.setColor(QPalette::Base, ThemeColor::boxContentColor());
    p.setColor(QPalette::Text, ThemeColor::commonTextColor());
    p.setColor(QPalette::Highlight, QColor::fromRgbF(1.0, 0.2, 0.5));
    setPalette(p);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            Q_EMIT changeEffectIndex(row);
    });
}

QString ImageBrowserView::imageTitle(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return {};
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return Localizer::string(dot < 0 ? name : name.left(dot));
}

void ImageBrowserView::setThumbnails(const QStringList &paths)
{
    const QSignalBlocker quiet(this);
    clear();
    const QFontMetrics metrics(font());
    for (const QString &path : paths) {
        const QString title = imageTitle(path);
        auto *cell = new QListWidgetItem(title, this);
        cell->setData(Qt::UserRole, path);
        // Only a title the cell cannot show whole gets a tip.
        if (metrics.horizontalAdvance(title) > ImageBrowserCell::kCellSize.width())
            cell->setToolTip(title);
    }
    // Each path is read as a picture, off the main thread: whatever lies there (a FIFO, a device, a
    // link to /dev/zero) never holds the window, and is only refused.
    m_thumbnailsAlive = std::make_shared<bool>(true);
    const std::weak_ptr<bool> alive = m_thumbnailsAlive;
    GlobalQueue::async([this, alive, paths] {
        QList<QImage> pictures;
        for (const QString &path : paths)
            pictures << OwnImage::readChosen(path);
        dispatchOnMainThread([this, alive, pictures] {
            if (!alive.lock())
                return;
            for (int row = 0; row < pictures.size() && row < count(); ++row) {
                if (!pictures[row].isNull())
                    item(row)->setData(ImageBrowserCell::kPictureRole, QPixmap::fromImage(pictures[row]));
            }
        });
    });
}

void ImageBrowserView::selectIndexQuietly(int row)
{
    const QSignalBlocker quiet(this);
    setCurrentRow(row);
}

void ImageBrowserView::mousePressEvent(QMouseEvent *event)
{
    // A press on empty space keeps the selection.
    if (!itemAt(event->position().toPoint()))
        return;
    QListWidget::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags ImageBrowserView::selectionCommand(const QModelIndex &index,
                                                                       const QEvent *event) const
{
    // Exactly one filter stays chosen: no click, key or modifier (Ctrl toggles a cell in a plain
    // list) takes a cell out of the selection without choosing another.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command == QItemSelectionModel::NoUpdate)
        return command;
    return QItemSelectionModel::ClearAndSelect;
}
