#include "PhotoMakerViewCtrl.h"

#include "GifMakerModel.h"
#include "Localizer.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

} // namespace

PhotoMakerViewCtrl::PhotoMakerViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    m_browser = new QListWidget(this);
    m_browser->setViewMode(QListView::IconMode);
    m_browser->setIconSize(QSize(96, 72));
    m_browser->setSpacing(16);
    m_browser->setMovement(QListView::Snap);
    m_browser->setDragDropMode(QAbstractItemView::InternalMove);
    m_browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_browser->setAccessibleName(Localizer::string(QStringLiteral("Photos to GIF")));
    layout->addWidget(m_browser, 1);

    auto *side = new QVBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setFixedSize(320, 320);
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
    connect(m_browser->model(), &QAbstractItemModel::rowsMoved, this, [this] { m_previewIndex = -1; });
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

void PhotoMakerViewCtrl::addPhotoByArray(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (m_browser->count() >= GifMakerModel::kMaxPhotos)
            break;
        auto *item = new QListWidgetItem(QIcon(QPixmap(path)), QString(), m_browser);
        item->setData(kPathRole, path);
        item->setToolTip(path);
    }
    m_previewIndex = -1;
    updateLook();
    startPreview();
}

void PhotoMakerViewCtrl::removeItemsAtIndexes(QList<int> indexes)
{
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    for (int index : indexes)
        delete m_browser->takeItem(index);
    m_previewIndex = -1;
    updateLook();
    if (m_browser->count() == 0) {
        stopPreview();
        Q_EMIT listEmptied();
    }
}

void PhotoMakerViewCtrl::setPreviewSize(QSizeF size)
{
    if (size.isEmpty())
        m_previewSize = QSize(320, 240);
    else if (size.width() > size.height())
        m_previewSize = QSize(320, int(size.height() * 320 / size.width()));
    else
        m_previewSize = QSize(int(size.width() * 320 / size.height()), 320);
}

void PhotoMakerViewCtrl::startPreview()
{
    if (m_timer->isActive() || m_browser->count() == 0)
        return;
    showPhoto(0);
    m_previewIndex = 0;
    m_timer->start(int(GifMakerModel::photoDelayTime() * 1000));
}

void PhotoMakerViewCtrl::stopPreview()
{
    m_timer->stop();
    showPhoto(0);
}

bool PhotoMakerViewCtrl::isPreviewing() const
{
    return m_timer->isActive();
}

void PhotoMakerViewCtrl::previewGif()
{
    const int n = m_browser->count();
    if (n == 0)
        return;
    m_previewIndex = (m_previewIndex + 1) % n;
    showPhoto(m_previewIndex);
}

void PhotoMakerViewCtrl::showPhoto(int index)
{
    if (index < 0 || index >= m_browser->count()) {
        m_preview->clear();
        return;
    }
    const QPixmap photo(m_browser->item(index)->data(kPathRole).toString());
    m_preview->setPixmap(photo.scaled(m_previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void PhotoMakerViewCtrl::updateLook()
{
    const bool empty = m_browser->count() == 0;
    m_tip->setVisible(empty);
    m_preview->setVisible(!empty);
}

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
