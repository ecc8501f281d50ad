/*
 * Shows one folder per tab, lists its files in the background and previews a single selected file.
 * reload() starts afresh for a page, while relist() repeats the listing and keeps the selection;
 * both end in showListing(), which fills the list and renews the set of watched folders. A change
 * in a watched folder starts a timer that leads back to relist(). Two checks keep late results
 * out: a listing must match the shown page's path, and a thumbnail must match the current
 * m_previewTask.
 */
#include "MediaBrowserView.h"

#include "BundleImages.h"
#include "HumanReadable.h"
#include "Localizer.h"
#include "MBMediaInfoDelegate.h"
#include "MGHoverButton.h"
#include "MediaBrowserPlayerCoverView.h"
#include "OwnImage.h"
#include "TextFieldColours.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Item data slot for the entry's path, by which selecting, previewing and adding identify a file;
// the visible text is only the entry's name.
constexpr int kPathRole = Qt::UserRole;

QImage audioCover()
{
    const QImage cover = BundleImages::imageNamed(QStringLiteral("AudioCover"));
    return cover.isNull() ? UIManager::sliceNamedInIllustration(QStringLiteral("illustration-175_")) : cover;
}

} // namespace

MediaBrowserView::MediaBrowserView(QList<MediaBrowserFolders::Folder> folders, ThumbnailCenter *center, QWidget *parent,
                                   MBProxyPlayer::EngineFactory engines, MBProxyPlayer::ViewFactory views)
    : QWidget(parent)
    , m_folders(std::move(folders))
    , m_thumbnails(std::make_unique<MBMediaInfoDelegate>(center))
{
    m_pages = new QTabBar(this);
    m_pages->setDrawBase(false);
    m_pages->setExpanding(false);
    m_pages->setUsesScrollButtons(false);
    // Tabs are added in folder order, so a tab's index is also the index into m_folders.
    for (const MediaBrowserFolders::Folder &folder : std::as_const(m_folders))
        m_pages->addTab(Localizer::string(folder.title));

    m_files = new QListWidget(this);
    m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_files->setAccessibleName(Localizer::string(QStringLiteral("Media files")));
    m_files->setUniformItemSizes(true);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);

    m_preview = new MediaBrowserPlayerCoverView(this);
    m_preview->setFixedSize(240, 135);
    // The chosen file plays over its still (or under nothing but the audio cover, for music).
    m_player = std::make_unique<MBProxyPlayer>(m_preview, std::move(engines), std::move(views));
    m_previewName = new QLabel(this);
    m_previewName->setWordWrap(true);
    m_previewName->setFixedWidth(240);
    m_add = new MGHoverButton(this);
    m_add->setTitle(Localizer::string(QStringLiteral("Add")));
    m_add->setButtonDisplayType(3);
    m_add->setFixedSize(100, 30);
    m_add->setEnabled(false);

    // The browser's window is a narrow column beside the main window: the list takes its width and
    // the preview sits under it.
    auto *previewRow = new QHBoxLayout;
    previewRow->addStretch(1);
    previewRow->addWidget(m_preview);
    previewRow->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->addWidget(m_pages);
    column->addWidget(m_status);
    column->addWidget(m_files, 1);
    column->addLayout(previewRow);
    column->addWidget(m_previewName, 0, Qt::AlignHCenter);
    column->addWidget(m_add, 0, Qt::AlignRight);
    resize(320, 620);

    // Connected only after the widgets exist: adding the first tab already changes the current
    // index, and a reload at that point would reach for a list not yet made. The reload() at the
    // end of the constructor does the first listing instead.
    connect(m_pages, &QTabBar::currentChanged, this, [this] { reload(); });
    connect(m_files, &QListWidget::itemSelectionChanged, this, [this] {
        m_add->setEnabled(canAdd() && !m_files->selectedItems().isEmpty());
        previewCurrent();
    });
    connect(m_files, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The double-clicked file becomes the only selection, so other files selected before are
        // not added along with it.
        m_files->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        addSelected();
    });
    connect(m_add, &QAbstractButton::clicked, this, &MediaBrowserView::addSelected);
    connect(&m_lister, &MediaFolderLister::listed, this, &MediaBrowserView::showListing);
    m_relistTimer.setSingleShot(true);
    m_relistTimer.setInterval(300);
    connect(&m_relistTimer, &QTimer::timeout, this, &MediaBrowserView::relist);
    // Each change starts the 300 ms wait again: changes at 0, 200 and 400 ms give one listing at
    // about 700 ms.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_relistTimer.start(); });

    applyTheme();
    m_themeObserver = TextFieldColours::onThemeChange([this] { applyTheme(); });
    reload();
}

MediaBrowserView::~MediaBrowserView() = default;

void MediaBrowserView::applyTheme()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ThemeColor::tableViewcommon_Color());
    palette.setColor(QPalette::Base, ThemeColor::tableViewcommon_Color());
    palette.setColor(QPalette::Highlight, ThemeColor::tableViewHighlight_Color());
    palette.setColor(QPalette::HighlightedText, ThemeColor::hBStrokeNormalTextColor());
    palette.setColor(QPalette::WindowText, ThemeColor::hBStrokeNormalTextColor());
    palette.setColor(QPalette::Text, ThemeColor::hBStrokeNormalTextColor());
    palette.setColor(QPalette::ButtonText, ThemeColor::hBStrokeNormalTextColor());
    setPalette(palette);
    // A child widget does not paint its Window colour by itself, so the fill is switched on for
    // when the browser sits inside another widget.
    setAutoFillBackground(true);
    for (QWidget *w : {static_cast<QWidget *>(m_files), static_cast<QWidget *>(m_pages),
                       static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_previewName)})
        w->setPalette(palette);
    update();
}

int MediaBrowserView::displayPage() const
{
    return m_pages->currentIndex();
}

void MediaBrowserView::setDisplayPage(int page)
{
    // Moving to another tab lists its folder through currentChanged; asking for the tab already
    // shown, or for one out of range, changes nothing.
    if (page >= 0 && page < m_pages->count())
        m_pages->setCurrentIndex(page);
}

void MediaBrowserView::reload()
{
    // The list is emptied before the listing starts, so showListing() finds no earlier selection
    // to carry over.
    m_files->clear();
    stopPreview();
    const int page = displayPage();
    // Without tabs the current index is -1, and there is no folder to list.
    if (page < 0 || page >= m_folders.size()) {
        m_status->clear();
        return;
    }
    const MediaBrowserFolders::Folder &folder = m_folders[page];
    m_status->setText(Localizer::string(QStringLiteral("Looking for media files...")));
    m_lister.list(folder.path, folder.extensions);
}

void MediaBrowserView::relist()
{
    // A hidden browser is not listed; showEvent() catches up later. The status text is left alone,
    // so a background listing does not flicker through the "Looking for" message.
    const int page = displayPage();
    if (page < 0 || page >= m_folders.size() || !isVisible())
        return;
    m_lister.list(m_folders[page].path, m_folders[page].extensions);
}

void MediaBrowserView::watch(const QStringList &folders)
{
    // The new set replaces the old one as a whole, so an empty list just ends the watching. Both
    // calls are guarded because QFileSystemWatcher prints a warning when given an empty list.
    const QStringList old = m_watcher.directories();
    if (!old.isEmpty())
        m_watcher.removePaths(old);
    // Only while the browser shows: a hidden one lists again when it is shown.
    if (isVisible() && !folders.isEmpty())
        m_watcher.addPaths(folders);
}

void MediaBrowserView::showEvent(QShowEvent *event)
{
    // An empty watch set means that hiding dropped it or that no listing has arrived while the
    // browser was visible; otherwise the folders are already followed.
    QWidget::showEvent(event);
    // What changed while it was hidden shows now.
    if (m_watcher.directories().isEmpty())
        relist();
}

void MediaBrowserView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A pending listing would be turned away while hidden anyway, and the next show starts its
    // own.
    m_relistTimer.stop();
    watch({});
}

void MediaBrowserView::showListing(const QString &folder, const QList<MediaFolderLister::Entry> &entries, bool exists,
                                   const QStringList &folders)
{
    // Results come by signal and may be late: a Videos listing that arrives after the switch to
    // Music has another path and is dropped.
    const int page = displayPage();
    if (page < 0 || page >= m_folders.size() || m_folders[page].path != folder)
        return;
    // A new listing of the same page keeps what was chosen, and the preview of it.
    QStringList chosen;
    for (const QListWidgetItem *item : m_files->selectedItems())
        chosen << item->data(kPathRole).toString();
    const QString current = m_files->currentItem() ? m_files->currentItem()->data(kPathRole).toString() : QString();
    {
        // Clearing and refilling would otherwise send selection changes to previewCurrent(), which
        // would stop a running preview even though the same file is still chosen. The comparison
        // after this block makes up for the blocked signals.
        const QSignalBlocker blocker(m_files);
        m_files->clear();
        const QString root = QDir(folder).absolutePath();
        for (const MediaFolderLister::Entry &entry : entries) {
            auto *item = new QListWidgetItem(entry.name, m_files);
            item->setData(kPathRole, entry.path);
            item->setToolTip(QStringLiteral("%1\n%2").arg(QDir(root).relativeFilePath(entry.path),
                                                          HumanReadable::stringWithFilesize(entry.size)));
            // NoUpdate moves the current item without selecting it, because a file can be current
            // and yet not chosen. The selection is restored separately, by path.
            if (entry.path == current)
                m_files->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            item->setSelected(chosen.contains(entry.path));
        }
    }
    // With A and B chosen and B deleted, only A is left, and previewCurrent() then shows A because
    // exactly one file is selected.
    QStringList still;
    for (const QListWidgetItem *item : m_files->selectedItems())
        still << item->data(kPathRole).toString();
    if (still != chosen) {
        // A chosen file went away: the button and the preview follow what is left.
        m_add->setEnabled(canAdd() && !still.isEmpty());
        previewCurrent();
    }
    // The folder itself too when it is missing: it may be made later.
    watch(exists ? folders : QStringList {QFileInfo(folder).absolutePath()});
    // The first case that holds decides the text: an empty Pictures folder says it has no media
    // files, not that pictures cannot be added.
    if (!exists)
        m_status->setText(Localizer::string(QStringLiteral("This folder does not exist.")) + QLatin1Char(' ') + folder);
    else if (entries.isEmpty())
        m_status->setText(Localizer::string(QStringLiteral("No media files in this folder.")) + QLatin1Char(' ')
                          + folder);
    else if (!canAdd())
        m_status->setText(Localizer::string(QStringLiteral("Pictures can be previewed here; only videos and music can "
                                                           "be added."))
                          + QLatin1Char(' ') + folder);
    else
        m_status->setText(folder);
}

MediaAdderInfoList MediaBrowserView::selectedMedias() const
{
    MediaAdderInfoList medias;
    // In list order, not in the order they were clicked.
    for (int row = 0; row < m_files->count(); ++row) {
        const QListWidgetItem *item = m_files->item(row);
        if (!item->isSelected())
            continue;
        const QString path = item->data(kPathRole).toString();
        // completeBaseName() drops only the last suffix, so "a.b.mp4" gets the title "a.b".
        medias.append({path, QFileInfo(path).completeBaseName()});
    }
    return medias;
}

bool MediaBrowserView::canAdd() const
{
    // The pages take videos and music only: pictures are shown here, not added.
    const int page = displayPage();
    // An index outside the folders counts as addable, which does no harm: the list is empty then
    // and addSelected() has nothing to hand on.
    return page < 0 || page >= m_folders.size() || m_folders[page].page != MediaBrowserFolders::Page::Pictures;
}

void MediaBrowserView::addSelected()
{
    // A double-click arrives here without the button, so disabling the button alone would not keep
    // pictures out.
    if (!canAdd())
        return;
    const MediaAdderInfoList medias = selectedMedias();
    if (!medias.isEmpty() && m_addHandler)
        m_addHandler(medias);
}

void MediaBrowserView::stopPreview()
{
    // The new number makes thumbnail requests still under way out of date, so a late one cannot
    // fill the preview that is emptied here.
    ++m_previewTask;
    m_player->stop();
    m_preview->setCover(QImage());
    m_previewName->clear();
}

void MediaBrowserView::previewCurrent()
{
    // Stopping comes first, so that selecting nothing or several files leaves the preview empty.
    stopPreview();
    const QList<QListWidgetItem *> selected = m_files->selectedItems();
    if (selected.size() != 1)
        return;
    const QString path = selected.first()->data(kPathRole).toString();
    m_previewName->setText(selected.first()->text());
    const int page = displayPage();
    const auto kind = page >= 0 && page < m_folders.size() ? m_folders[page].page : MediaBrowserFolders::Page::Videos;
    // Playing starts at once and does not wait for the still; the cover shows until the engine has
    // a picture.
    if (kind != MediaBrowserFolders::Page::Pictures)
        m_player->setPlayFile(path);
    if (kind == MediaBrowserFolders::Page::Music) {
        m_preview->setCover(audioCover());
        return;
    }
    // Read after stopPreview() has raised the number. If A was requested as task 5 and B as task
    // 6, A's thumbnail comes back with 5 and is ignored.
    const quintptr task = m_previewTask;
    QPointer<MediaBrowserView> self(this);
    m_thumbnails->snapshot({path,
                            [self, task](const QString &thumbnailPath) {
                                // The guarded pointer is tested first because the thumbnail may
                                // arrive after the view is gone; an empty path leaves the preview
                                // without a still.
                                if (!self || self->m_previewTask != task || thumbnailPath.isEmpty())
                                    return;
                                self->m_preview->setCover(OwnImage::read(thumbnailPath));
                            },
                            task});
}
