#pragma once

#include "SBJsonBase.h"

#include <QVariant>

#include <optional>

// Parses JSON text (RFC 8259) into Qt values: an object becomes a QVariantMap, an array a
// QVariantList, a string a QString, true/false a bool, null a QVariant holding std::nullptr_t, and a
// number a qlonglong (integers that fit), a qulonglong (larger non-negative integers) or a double.
//
// Only an object or an array is accepted as a whole document. On failure the result is an invalid
// QVariant and the error trace says why; its last error carries the most specific code, and an
// outer context error (such as "Expected value while parsing array") is only added where it keeps
// that code. The scanner is iterative, so deep nesting costs heap, never the call stack.
class SBJsonParser : public SBJsonBase
{
    Q_OBJECT

public:
    explicit SBJsonParser(QObject *parent = nullptr);

    // A null QString counts as no input (error 12); an empty one as input that ended early (error 11).
    QVariant objectWithString(const QString &text);
    // As above; on failure *error (when given) receives the last error of the trace.
    QVariant objectWithString(const QString &text, std::optional<Error> *error);

private:
    class Scanner;
};
