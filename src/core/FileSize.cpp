/*
 * Adds up the sizes of the regular files below a folder, using error codes so that file-system
 * failures do not throw.
 */
#include "FileSize.h"

#include <QFile>

#include <filesystem>

namespace FileSize {

quint64 sizeOfItemAtPath(const QString &path)
{
    namespace fs = std::filesystem;
    if (path.isEmpty())
        return 0;
    const fs::path root(QFile::encodeName(path).toStdString());
    std::error_code ec;
    // The second test follows links, so a link to a folder is accepted as the starting point.
    if (!fs::is_directory(fs::symlink_status(root, ec)) && !fs::is_directory(fs::status(root, ec)))
        return 0;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return 0;
    quint64 total = 0;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            ec.clear();
            continue;
        }
        // An entry that cannot be examined adds nothing and leaves the walk's own error code
        // alone.
        std::error_code entryError;
        const fs::file_status status = it->symlink_status(entryError);
        if (!entryError && fs::is_regular_file(status)) {
            const auto size = it->file_size(entryError);
            if (!entryError)
                total += size;
        }
    }
    return total;
}

} // namespace FileSize
