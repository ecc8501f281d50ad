#pragma once

#include "MBProxyPlayer.h"
#include "MediaAdderInfo.h"
#include "MediaBrowserFolders.h"
#include "MediaFolderLister.h"
#include "ObserverToken.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class MBMediaInfoDelegate;
class MGHoverButton;
class MediaBrowserPlayerCoverView;
class QLabel;
class QListWidget;
class QTabBar;
class ThumbnailCenter;

// The built-in media browser: a page per user media folder (Videos, Music, Pictures), the media
// files found in it and its sub-folders, a preview of the selected file (its picture; music shows the
// audio cover) and "Add", which hands the selected files on (a double-click adds one file). While it
// shows, the page's folders are followed: files made or removed there show without a refresh.
class MediaBrowserView : public QWidget
{
    Q_OBJECT
public:
    // folders: the pages (the user's folders by default); center: the thumbnail center for previews
    // (not owned; the app's when null); engines: the preview's players (the real engine when empty).
    explicit MediaBrowserView(QList<MediaBrowserFolders::Folder> folders = MediaBrowserFolders::userFolders(),
                              ThumbnailCenter *center = nullptr, QWidget *parent = nullptr,
                              MBProxyPlayer::EngineFactory engines = {}, MBProxyPlayer::ViewFactory views = {});
    ~MediaBrowserView() override;

    // Called with the files to add.
    void setAddHandler(std::function<void(const MediaAdderInfoList &)> handler) { m_addHandler = std::move(handler); }

    int displayPage() const;
    void setDisplayPage(int page);
    // Lists the shown page's folder again.
    void reload();
    // Leaves the preview empty.
    void stopPreview();
    void applyTheme();

    MediaAdderInfoList selectedMedias() const;
    // Hands the chosen files on; on the Pictures page nothing is added (the pages take videos and
    // music), and the page says so.
    void addSelected();
    bool canAdd() const;

    QTabBar *pageBar() const { return m_pages; }
    QListWidget *fileList() const { return m_files; }
    MGHoverButton *addButton() const { return m_add; }
    QLabel *statusLabel() const { return m_status; }
    MediaBrowserPlayerCoverView *preview() const { return m_preview; }
    MBProxyPlayer *previewPlayer() const { return m_player.get(); }
    bool isListing() const { return m_lister.isListing(); }
    // The folders followed now.
    QStringList watchedFolders() const { return m_watcher.directories(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showListing(const QString &folder, const QList<MediaFolderLister::Entry> &entries, bool exists,
                     const QStringList &folders);
    // Lists the shown page's folder again, keeping the list, its selection and the preview meanwhile.
    void relist();
    void watch(const QStringList &folders);
    void previewCurrent();

    QList<MediaBrowserFolders::Folder> m_folders;
    std::unique_ptr<MBMediaInfoDelegate> m_thumbnails;
    MediaFolderLister m_lister;
    QFileSystemWatcher m_watcher;
    QTimer m_relistTimer; // changes come in bursts (a copy, a conversion): one listing after them
    QTabBar *m_pages = nullptr;
    QListWidget *m_files = nullptr;
    QLabel *m_status = nullptr;
    MediaBrowserPlayerCoverView *m_preview = nullptr;
    QLabel *m_previewName = nullptr;
    std::unique_ptr<MBProxyPlayer> m_player;
    MGHoverButton *m_add = nullptr;
    std::function<void(const MediaAdderInfoList &)> m_addHandler;
    quintptr m_previewTask = 0;
    ObserverToken m_themeObserver;
};
