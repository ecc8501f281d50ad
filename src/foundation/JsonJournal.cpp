/*
 * Reads a journal, a JSON array of records, and recovers what it can from a damaged one. The bytes
 * are loaded and parsed; when that fails, the offset of the damage goes to wholeRecordsBefore,
 * which keeps the elements closed before it, and the file is then moved aside. A caller has to
 * check writable before writing to the same path, since an empty list of records alone does not
 * tell an empty journal from an unreadable one.
 */
#include "JsonJournal.h"

#include "DamagedFileAside.h"
#include "IM_Logger.h"
#include "OwnFile.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <optional>

namespace JsonJournal {

// Finds the last bracket that brings the depth back to 1, cuts there, adds the array's own bracket
// and parses the result again. With [{"a":1},{"b": cut off at its end, that bracket is at index 7,
// so [{"a":1}] is parsed and one record returned.
QJsonArray wholeRecordsBefore(const QByteArray &bytes, qsizetype damageAt)
{
    // Everything before damageAt is well formed as far as it goes: an element that closes there closes
    // where the parser would have closed it, so the array cut after it is whole.
    const qsizetype end = std::min(damageAt, bytes.size());
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype lastClosed = -1;
    for (qsizetype i = 0; i < end; ++i) {
        const char c = bytes.at(i);
        // Brackets inside a string must not change the depth, and an escaped quote must not end
        // the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            if (--depth == 1)
                lastClosed = i;
            break;
        default:
            break;
        }
    }
    if (lastClosed < 0)
        return {};
    // Bytes that open with a brace do not become an array by this, and give an empty list.
    const QJsonDocument whole = QJsonDocument::fromJson(bytes.left(lastClosed + 1) + ']');
    return whole.isArray() ? whole.array() : QJsonArray();
}

Read read(const QString &path, qint64 limit, const QString &owner)
{
    Read result;
    QString error;
    bool missing = false;
    const std::optional<QByteArray> bytes = OwnFile::read(path, limit, &error, &missing);
    if (missing)
        return result;
    result.found = true;
    if (!bytes) {
        IM_Logger::error(
            QStringLiteral("%1: the journal %2 cannot be read (%3); left as it is").arg(owner, path, error));
        result.writable = false;
        return result;
    }
    // An empty file holds nothing to lose.
    if (bytes->trimmed().isEmpty())
        return result;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &parse);
    if (parse.error == QJsonParseError::NoError && document.isArray()) {
        result.records = document.array();
        return result;
    }
    // JSON that parses but is not an array gets offset 0, so nothing is salvaged from it.
    const qsizetype damageAt = parse.error == QJsonParseError::NoError ? 0 : parse.offset;
    const QString why
        = parse.error == QJsonParseError::NoError ? QStringLiteral("not a list of records") : parse.errorString();
    result.damaged = true;
    result.records = wholeRecordsBefore(*bytes, damageAt);
    // Written over, the records after the damage would be lost for good: kept aside for the person.
    const QString keptAs = setDamagedFileAside(path);
    result.writable = !keptAs.isEmpty();
    IM_Logger::error(QStringLiteral("%1: the journal %2 is damaged at byte %3 (%4); the %5 whole records before "
                                    "the damage are read, and the file is %6")
                         .arg(owner, path, QString::number(damageAt), why, QString::number(result.records.size()),
                              keptAs.isEmpty() ? QStringLiteral("left as it is, as it cannot be set aside")
                                               : QStringLiteral("kept as %1").arg(keptAs)));
    return result;
}

} // namespace JsonJournal
