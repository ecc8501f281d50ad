#pragma once

#include <QString>
#include <QValidator>

// The crop size fields' input rule: empty, or one number with at most one digit after the decimal
// point ("12", "12.5" pass; "12.25", "1e" and letters do not).
class FSNumberFormatter : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    static bool stringIsNumber(const QString &text);
    State validate(QString &input, int &pos) const override;
};
