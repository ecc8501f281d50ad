/*
 * Refuses empty or invalid addresses and passes the others to the installed opener, or to
 * FileOperations when none is installed.
 */
#include "LinkOpener.h"

#include "FileOperations.h"

namespace {

// The static is built on first use, so it is ready whoever calls first.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> f;
    return f;
}

} // namespace

namespace LinkOpener {

bool open(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    if (opener())
        return opener()(url);
    return FileOperations::openUrl(url);
}

void setOpenerForTesting(std::function<bool(const QUrl &)> f)
{
    opener() = std::move(f);
}

} // namespace LinkOpener
