/*
 * Makes file names that fit the file system's byte limit by shortening the title and keeping the
 * extension. fitName splits a whole name and hands the title to fitTitle.
 */
#include "OutputFileName.h"

#include "FileNameBytes.h"

#include <algorithm>

namespace OutputFileName {

QString fitTitle(const QString &title, const QString &extension, int reserve)
{
    QString safe = title;
    safe.replace(QLatin1Char('/'), QLatin1Char('-'));
    safe.replace(QChar(u'\0'), QLatin1Char('-'));
    // Tested after the replacements, so "/a" becomes "-a" and then "_a".
    if (safe.startsWith(QLatin1Char('-')) || safe.startsWith(QLatin1Char('.')))
        safe[0] = QLatin1Char('_');

    // Counted in UTF-8 bytes, not characters: ".mp4" with a reserve of 17 leaves 234 for the
    // title.
    const qsizetype budget = qsizetype(FileNameBytes::kNameMax) - reserve - extension.toUtf8().size();
    const QByteArray bytes = safe.toUtf8();
    if (bytes.size() > budget) {
        const std::string cut
            = FileNameBytes::cutAtCharacter(bytes.toStdString(), std::size_t(std::max<qsizetype>(budget, 0)));
        safe = QString::fromStdString(cut);
    }
    return safe.isEmpty() ? QStringLiteral("_") : safe;
}

QString fitName(const QString &name, int reserve)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name such as ".profile" is all title, with no extension.
    if (dot <= 0)
        return fitTitle(name, QString(), reserve);
    QString extension = name.mid(dot);
    extension.replace(QLatin1Char('/'), QLatin1Char('-'));
    extension.replace(QChar(u'\0'), QLatin1Char('-'));
    return fitTitle(name.left(dot), extension, reserve) + extension;
}

} // namespace OutputFileName
