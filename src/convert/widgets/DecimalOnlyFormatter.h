#pragma once

#include <QValidator>

// The size field's input rule: a plain decimal number with at most one digit after the point (or
// nothing). Anything else is refused as it is typed.
class DecimalOnlyFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};
