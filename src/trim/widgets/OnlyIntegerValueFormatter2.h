#pragma once

#include <QValidator>

// The validator of the trim window's time fields: a partial entry is accepted when empty, or when it
// reads wholly as one integer within the minimum and maximum and is not longer than the maximum
// length (0: no limit). Anything else is refused with the system beep.
class OnlyIntegerValueFormatter2 : public QValidator
{
    Q_OBJECT
public:
    OnlyIntegerValueFormatter2(int minimum, int maximum, int maxLength, QObject *parent = nullptr);

    // 0 is ignored.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    State validate(QString &input, int &pos) const override;
    bool isPartialStringValid(const QString &text) const;

private:
    int m_minimum;
    int m_maximum;
    int m_maxLength = 0;
};
