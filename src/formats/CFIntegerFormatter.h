#pragma once

#include <QString>
#include <QVariant>

// The settings sheet's input rule for whole numbers (bit rates, sample rates): typing accepts only
// decimal digits; a finished text becomes a number kept within the bounds, and 0, an empty text or
// anything else gives no value.
class CFIntegerFormatter
{
public:
    int maxMumValue() const { return m_max; }
    void setMaxMumValue(int value) { m_max = value; }
    int minMumValue() const { return m_min; }
    void setMinMumValue(int value) { m_min = value; }

    // "" for no value, else the number's text.
    QString stringForObjectValue(const QVariant &value) const;
    // The bounded number of a text of decimal digits above 0; an invalid QVariant otherwise.
    QVariant objectValueForString(const QString &text) const;
    // Whether a text being typed may stand (false: refuse the key stroke).
    bool isPartialStringValid(const QString &text) const;

private:
    int m_max = 16;
    int m_min = 16;
};
