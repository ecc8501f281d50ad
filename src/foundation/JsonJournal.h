#pragma once

#include <QJsonArray>
#include <QString>

// A journal the app keeps of its own: one JSON array of records (objects), written whole each time
// (writeFileAtomically), holding what waits to be written elsewhere (the library's table). What it
// holds exists nowhere else, so a journal is never taken for empty when it cannot be read.
namespace JsonJournal {

struct Read
{
    QJsonArray records; // the array's elements; when it was damaged, the whole ones before the damage
    bool found = false; // something was at the name
    bool damaged = false; // it did not parse as a list of records
    // The name may be written over: it was free, held a journal read whole, or the damaged journal was
    // set aside. False when what is there could not be read, or is damaged and could not be moved: it
    // is left as it is, and nothing should be written over it.
    bool writable = true;
};

// Reads the journal at path through the own-file layer (a regular file only, within limit bytes).
// One that does not parse is set aside as damaged ("<name>.damaged-<time>", told as the own-file
// layer's set-asides are) with a log line naming it, where it is kept and how many whole records
// before the damage were read; owner names the journal's keeper in the log.
Read read(const QString &path, qint64 limit, const QString &owner);

// The elements of a JSON array damaged (or cut off) at byte damageAt: every element that ends before
// it. Empty when the bytes do not start as an array.
QJsonArray wholeRecordsBefore(const QByteArray &bytes, qsizetype damageAt);

} // namespace JsonJournal
