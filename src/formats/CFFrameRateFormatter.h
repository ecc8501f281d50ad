#pragma once

#include <QString>
#include <QVariant>

// The settings sheet's input rule for a frame rate: digits and dots, optionally followed by " fps"
// ("29.97 fps"); typing refuses a second ".".
class CFFrameRateFormatter
{
public:
    QString stringForObjectValue(const QVariant &value) const;
    // The text itself when it is "digits-and-dots" or "digits-and-dots fps"; no value otherwise.
    QVariant objectValueForString(const QString &text) const;
    bool isPartialStringValid(const QString &text) const;
};
