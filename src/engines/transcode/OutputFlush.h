#pragma once

#include <QString>

#include <functional>

// How a conversion's result reaches the disk before it is put in place: the hidden file is flushed,
// renamed over the output, then the folder is flushed, so that after a crash or a power cut the
// output is the old file or the whole new one, never an empty or partial one. Any thread; the calls
// block on the disk, so never on the main thread.
namespace OutputFlush {

enum class What {
    StartWriteback, // start writing a growing file out, without waiting
    File, // flush a file
    Folder, // flush the folder that holds the path
};

// 0 or an errno value.
int toDisk(const QString &path, What what);
// rename(2): 0 or an errno value. An existing file at `to` is replaced in one step.
int rename(const QString &from, const QString &to);
// The text of an errno value.
QString errorText(int code);
// What a finished conversion's row says when its output is in place but the flush of its folder
// failed: the file is kept (a file it replaced is gone already), but a crash could still lose it.
QString mayNotBeOnDiskNote();

// Tests: what toDisk does instead (0 or an errno value); empty restores the system's calls. Set before
// any task starts.
using Function = std::function<int(const QString &path, What what)>;
void setFunctionForTesting(Function function);

} // namespace OutputFlush
