#pragma once

#include <QString>

// The one rule for the names of the files the app makes (conversion and merge outputs; downloads,
// GIFs, images and snapshots as well), so that every name is one the file system takes, together
// with the hidden temporary name the file is first written under. Stateless; any thread.
namespace OutputFileName {

// What a worker adds to a name for its temporary file: "." before it and ".<10-character
// tag>.part" after its title.
inline constexpr int kTemporaryReserve = 17;

// The title made safe for the file title + extension (extension with its dot, kept as it is):
// "/" and NUL become "-"; a leading "-" (read as an option by programs given the name) or "." (a
// hidden file) becomes "_"; the title is cut at a character boundary so that the name, with reserve
// bytes more, has at most 255 bytes of UTF-8. An empty title becomes "_".
QString fitTitle(const QString &title, const QString &extension, int reserve = kTemporaryReserve);
// The same for a whole name, whose extension is what follows its last dot.
QString fitName(const QString &name, int reserve = kTemporaryReserve);

} // namespace OutputFileName
