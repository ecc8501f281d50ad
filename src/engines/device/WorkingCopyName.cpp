#include "WorkingCopyName.h"

#include <QRegularExpression>
#include <QUuid>

QString WorkingCopyName::forPath(const QString &path)
{
    // Split by hand: a device's path is not a local one, and "/" is its separator on every device.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? path.left(slash + 1) : QString();
    const QString name = path.mid(slash + 1);
    return folder + QLatin1Char('.') + name + QStringLiteral(".part-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool WorkingCopyName::isWorkingName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.part-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return pattern.match(fileName).hasMatch();
}
