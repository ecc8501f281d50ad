#pragma once

#include <QList>
#include <QString>

// A dotted version number ("4.4.1", "10"), compared part by part as numbers: 10.0 is above 4.4.1.
// Missing parts count as 0; a part's leading digits are its value ("5a" is 5).
class Version
{
public:
    static Version createFromString(const QString &text);
    // -1, 0 or 1.
    int compare(const Version &other) const;
    bool operator>(const Version &other) const { return compare(other) > 0; }

private:
    QList<int> m_parts;
};
