#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class AVCHDFolderDelegate;
class AVCHDFolder;
using AVCHDFolderPtr = std::shared_ptr<AVCHDFolder>;

// A camcorder folder the user brought in (a card's copy on disk, say): its name, its path (which is
// also its identity) and the video files its search found.
class AVCHDFolder : public std::enable_shared_from_this<AVCHDFolder>
{
public:
    static AVCHDFolderPtr create(const QString &path);

    QString folderName() const { return m_folderName; }
    QString serialNumber() const { return m_path; }
    QString AVCHDFolderPath() const { return m_path; }
    QStringList videoPathArr() const;

    // Searches the folder's camera folders on the global queue; when it finds videos the delegate is
    // told on the main thread (unless it is gone by then). An empty result tells nobody.
    void searchAVCHDVideoforDelegate(AVCHDFolderDelegate *delegate);

private:
    explicit AVCHDFolder(const QString &path);

    const QString m_path;
    const QString m_folderName;
    mutable std::mutex m_mutex;
    QStringList m_videoPaths;
};
