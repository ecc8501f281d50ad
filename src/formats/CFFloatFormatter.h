#pragma once

#include <QString>
#include <QVariant>

// The settings sheet's input rule for decimal numbers: typing accepts digits and at most one ".";
// a finished text whose integer part is above 0 becomes a float kept within the bounds.
class CFFloatFormatter
{
public:
    float maxMumFloatValue() const { return m_max; }
    void setMaxMumFloatValue(float value) { m_max = value; }
    float minMumFloatValue() const { return m_min; }
    void setMinMumFloatValue(float value) { m_min = value; }

    QString stringForObjectValue(const QVariant &value) const;
    QVariant objectValueForString(const QString &text) const;
    bool isPartialStringValid(const QString &text) const;

private:
    float m_max = 16.0f;
    float m_min = 16.0f;
};
