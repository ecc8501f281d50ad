#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One connection to an iOS device's media partition through AFC (libimobiledevice), opened for a
// piece of work and closed by the destructor. Blocking: use off the main thread.
class IOSAfcSession
{
public:
    explicit IOSAfcSession(const QString &udid);
    ~IOSAfcSession();
    IOSAfcSession(const IOSAfcSession &) = delete;
    IOSAfcSession &operator=(const IOSAfcSession &) = delete;

    bool isOpen() const;
    // Names in the folder, without "." and "..".
    QStringList list(const QString &path) const;
    // The size of a file, nothing when there is none.
    std::optional<qint64> fileSize(const QString &path) const;
    bool makeDirectory(const QString &path) const;
    // Copies a local file to path through the hidden working name (WorkingCopyName::forPath of path),
    // which takes path's name once complete; a file already at path, or one that takes it meanwhile, is
    // left as it is (the upload fails). On failure the working file is removed; when it cannot be (the
    // device went away), its path is put in *leftover.
    bool upload(const QString &localPath, const QString &path, const QString &working,
                const std::function<void(int)> &progress, QString *leftover = nullptr) const;
    // Gives the finished working file path's name, unless a file has it (false).
    bool putInPlace(const QString &working, const QString &path) const;
    // Removes a file; true once none is there.
    bool remove(const QString &path) const;
    // length bytes of path from offset (fewer at its end); nothing when it cannot be read or stopped
    // answered true between two reads.
    std::optional<QByteArray> readRange(const QString &path, qint64 offset, qint64 length,
                                        const std::function<bool()> &stopped) const;
    // Copies path to a local file through a temporary name, size checked, renamed once complete.
    bool download(const QString &path, const QString &localPath, const std::function<void(int)> &progress) const;

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};
