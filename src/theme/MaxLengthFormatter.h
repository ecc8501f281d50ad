#pragma once

#include <QValidator>

#include <limits>

// Limits the length of a text field's content (in UTF-16 units): an edit that would make the text
// longer than the maximum is refused. Without a maximum every length is accepted.
class MaxLengthFormatter : public QValidator
{
public:
    explicit MaxLengthFormatter(QObject *parent = nullptr)
        : QValidator(parent)
    {
    }
    int maximumLength() const { return maxLength_; }
    void setMaximumLength(int length) { maxLength_ = length; }
    State validate(QString &input, int &) const override { return input.size() <= maxLength_ ? Acceptable : Invalid; }

private:
    int maxLength_ = std::numeric_limits<int>::max();
};
