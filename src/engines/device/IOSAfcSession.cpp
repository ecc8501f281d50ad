/*
 * Moves files to and from an iOS device over one AFC connection, which the constructor opens and
 * the destructor closes. Failures come back as false, an empty list or no value, and a session
 * that did not open answers the same way. Both copy directions write under a temporary name and
 * give the final name only to a complete file: upload goes through putInPlace and then remove,
 * download through a local rename.
 */
#include "IOSAfcSession.h"

#include "IM_Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <libimobiledevice/afc.h>
#include <libimobiledevice/libimobiledevice.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

struct IOSAfcSession::Handles
{
    idevice_t device = nullptr;
    afc_client_t afc = nullptr;
};

IOSAfcSession::IOSAfcSession(const QString &udid)
    : m_handles(std::make_unique<Handles>())
{
    // A failed step leaves its handle null, which is all that isOpen and the destructor look at.
    // When only the AFC service fails, the device handle is kept and still freed at the end.
    if (idevice_new_with_options(&m_handles->device, udid.toUtf8().constData(), IDEVICE_LOOKUP_USBMUX)
        != IDEVICE_E_SUCCESS) {
        m_handles->device = nullptr;
        return;
    }
    if (afc_client_start_service(m_handles->device, &m_handles->afc, "vantiqa") != AFC_E_SUCCESS)
        m_handles->afc = nullptr;
}

IOSAfcSession::~IOSAfcSession()
{
    // The client talks through the device handle, so it is freed first.
    if (m_handles->afc)
        afc_client_free(m_handles->afc);
    if (m_handles->device)
        idevice_free(m_handles->device);
}

bool IOSAfcSession::isOpen() const
{
    return m_handles->afc != nullptr;
}

QStringList IOSAfcSession::list(const QString &path) const
{
    QStringList names;
    char **entries = nullptr;
    // A folder that cannot be read gives the same empty list as an empty one.
    if (!isOpen() || afc_read_directory(m_handles->afc, path.toUtf8().constData(), &entries) != AFC_E_SUCCESS)
        return names;
    for (char **entry = entries; entry && *entry; ++entry) {
        const QString name = QString::fromUtf8(*entry);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    afc_dictionary_free(entries);
    return names;
}

std::optional<qint64> IOSAfcSession::fileSize(const QString &path) const
{
    char **info = nullptr;
    if (!isOpen() || afc_get_file_info(m_handles->afc, path.toUtf8().constData(), &info) != AFC_E_SUCCESS || !info)
        return std::nullopt;
    std::optional<qint64> size;
    bool isFile = false;
    // The answer is a flat, null-ended array of keys and values: "st_size", "2048", "st_ifmt",
    // "S_IFREG" gives 2048. Both keys are gathered before deciding, so their order does not
    // matter.
    for (char **kv = info; kv[0] && kv[1]; kv += 2) {
        if (qstrcmp(kv[0], "st_size") == 0)
            size = QByteArray(kv[1]).toLongLong();
        if (qstrcmp(kv[0], "st_ifmt") == 0)
            isFile = qstrcmp(kv[1], "S_IFREG") == 0;
    }
    afc_dictionary_free(info);
    // A folder or a link has a size too, but gives nothing here.
    return isFile ? size : std::nullopt;
}

bool IOSAfcSession::makeDirectory(const QString &path) const
{
    return isOpen() && afc_make_directory(m_handles->afc, path.toUtf8().constData()) == AFC_E_SUCCESS;
}

bool IOSAfcSession::upload(const QString &localPath, const QString &path, const QString &working,
                           const std::function<void(int)> &progress, QString *leftover) const
{
    QFile in(localPath);
    if (!isOpen() || !in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray partial = working.toUtf8();
    uint64_t handle = 0;
    // This mode creates the working file, or empties one left under the same name, so no old bytes
    // stay behind the new ones.
    if (afc_file_open(m_handles->afc, partial.constData(), AFC_FOPEN_WR, &handle) != AFC_E_SUCCESS)
        return false;
    // At least 1, so the percentage never divides by zero. For a 4 MiB file the first 1 MiB chunk
    // reports 25.
    const qint64 total = std::max<qint64>(in.size(), 1);
    qint64 done = 0;
    bool ok = true;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0) {
            // 0 is the end of the local file, a negative count a read error.
            ok = n == 0;
            break;
        }
        uint32_t written = 0;
        // A short write counts as a failure; the rest of the chunk is not sent again.
        ok = afc_file_write(m_handles->afc, handle, buffer.constData(), uint32_t(n), &written) == AFC_E_SUCCESS
            && written == uint32_t(n);
        done += n;
        if (progress)
            progress(int(done * 100 / total));
    }
    // Closed before the file is linked, renamed or removed under its working name.
    afc_file_close(m_handles->afc, handle);
    // The count is compared with the size as it is now, so a source that grew or shrank during the
    // copy is refused. putInPlace runs only when everything before it held.
    ok = ok && done == in.size() && putInPlace(working, path);
    // Whole and in place, the working name is a second name of the file (or gone, after a rename).
    if (!remove(working) && leftover)
        *leftover = working;
    return ok;
}

bool IOSAfcSession::putInPlace(const QString &working, const QString &path) const
{
    const QByteArray from = working.toUtf8();
    const QByteArray to = path.toUtf8();
    // A hard link is refused when the name is taken, in the same step that takes it: a file that
    // appeared there meanwhile is kept.
    if (afc_make_link(m_handles->afc, AFC_HARDLINK, from.constData(), to.constData()) == AFC_E_SUCCESS)
        return true;
    // The link's error does not tell why it was refused, so the name is looked up to separate a
    // taken one from a device that makes no links.
    if (fileSize(path))
        return false;
    // Links refused for another reason: the look, then the rename (which replaces what stands there).
    return afc_rename_path(m_handles->afc, from.constData(), to.constData()) == AFC_E_SUCCESS;
}

bool IOSAfcSession::remove(const QString &path) const
{
    // Without a connection nobody can tell whether the file is gone, so the answer is no.
    if (!isOpen())
        return false;
    const afc_error_t removed = afc_remove_path(m_handles->afc, path.toUtf8().constData());
    // A missing file counts as removed. That is what upload relies on after putInPlace fell back
    // to the rename: the working name no longer exists, and no leftover is reported.
    return removed == AFC_E_SUCCESS || removed == AFC_E_OBJECT_NOT_FOUND;
}

std::optional<QByteArray> IOSAfcSession::readRange(const QString &path, qint64 offset, qint64 length,
                                                   const std::function<bool()> &stopped) const
{
    uint64_t handle = 0;
    if (!isOpen() || length <= 0
        || afc_file_open(m_handles->afc, path.toUtf8().constData(), AFC_FOPEN_RDONLY, &handle) != AFC_E_SUCCESS)
        return std::nullopt;
    QByteArray bytes;
    bool ok = afc_file_seek(m_handles->afc, handle, offset, SEEK_SET) == AFC_E_SUCCESS;
    constexpr qint64 kChunk = 1 << 20;
    while (ok && bytes.size() < length) {
        if (stopped && stopped()) {
            ok = false;
            break;
        }
        // A length of 2.5 MiB is asked for as 1, 1 and 0.5 MiB, with stopped consulted before
        // each.
        const qint64 want = std::min(kChunk, length - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        uint32_t read = 0;
        ok = afc_file_read(m_handles->afc, handle, bytes.data() + at, uint32_t(want), &read) == AFC_E_SUCCESS;
        // The buffer grew by what was wanted and is cut back to what arrived, so no uninitialised
        // bytes are returned.
        bytes.resize(at + (ok ? qsizetype(read) : 0));
        // End of the file: what was read so far is the answer, empty when offset is already there.
        if (read == 0)
            break;
    }
    afc_file_close(m_handles->afc, handle);
    // A failed or stopped read drops the bytes already gathered.
    if (!ok)
        return std::nullopt;
    return bytes;
}

bool IOSAfcSession::download(const QString &path, const QString &localPath,
                             const std::function<void(int)> &progress) const
{
    // Also covers a session that is not open, since fileSize then has no value.
    const std::optional<qint64> expected = fileSize(path);
    uint64_t handle = 0;
    if (!expected
        || afc_file_open(m_handles->afc, path.toUtf8().constData(), AFC_FOPEN_RDONLY, &handle) != AFC_E_SUCCESS)
        return false;
    // In the same folder as the target, so the rename stays on one file system; the random part
    // keeps two downloads of one file apart.
    const QString partial = localPath + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile out(partial);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    qint64 done = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (ok) {
        uint32_t read = 0;
        if (afc_file_read(m_handles->afc, handle, buffer.data(), uint32_t(buffer.size()), &read) != AFC_E_SUCCESS) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        ok = out.write(buffer.constData(), read) == qint64(read);
        done += read;
        if (progress)
            progress(int(done * 100 / std::max<qint64>(*expected, 1)));
    }
    afc_file_close(m_handles->afc, handle);
    // Buffered bytes reach the disk before the file takes its final name.
    out.close();
    std::error_code error;
    if (ok && done == *expected)
        std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(localPath).toStdString(),
                                error);
    // The rename is skipped for a failed or incomplete copy and leaves error clear, so all three
    // conditions are needed. A file already at localPath is replaced only by a successful rename.
    if (!ok || done != *expected || error) {
        IM_Logger::error(QStringLiteral("Copy of %1 from the device failed").arg(path));
        QFile::remove(partial);
        return false;
    }
    return true;
}
