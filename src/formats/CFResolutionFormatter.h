#pragma once

#include <QString>
#include <QVariant>

// The settings sheet's input rule for a resolution "W*H": digits and at most one "*"; the finished
// text is kept as it is when its width is at least 1.
class CFResolutionFormatter
{
public:
    QString stringForObjectValue(const QVariant &value) const;
    QVariant objectValueForString(const QString &text) const;
    bool isPartialStringValid(const QString &text) const;
};
