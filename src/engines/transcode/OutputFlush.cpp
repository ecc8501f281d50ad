/*
 * Carries out the flush and rename steps of a finished output, where toDisk prefers a replacement
 * function if one is set and otherwise hands the encoded path to DurableRename.
 */
#include "OutputFlush.h"

#include "DurableRename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace OutputFlush {

namespace {

struct Hook
{
    std::mutex mutex;
    Function function;
};

Hook &hook()
{
    static Hook instance;
    return instance;
}

} // namespace

int toDisk(const QString &path, What what)
{
    {
        // The lock is held while the replacement runs, so a replacement must not call toDisk or
        // setFunctionForTesting: std::mutex is not recursive.
        std::lock_guard lock(hook().mutex);
        if (hook().function)
            return hook().function(path, what);
    }
    const std::string native = QFile::encodeName(path).toStdString();
    switch (what) {
    case What::StartWriteback:
        return DurableRename::startWriteback(native);
    case What::Folder:
        return DurableRename::syncFolderOf(native);
    case What::File:
        break;
    }
    return DurableRename::syncFile(native);
}

int rename(const QString &from, const QString &to)
{
    // The encoded names are temporaries that live until the end of the full expression, so both
    // pointers stay valid during the call.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

QString errorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString mayNotBeOnDiskNote()
{
    return QStringLiteral("Converted; the file may not be on the disk yet");
}

void setFunctionForTesting(Function function)
{
    std::lock_guard lock(hook().mutex);
    hook().function = std::move(function);
}

} // namespace OutputFlush
