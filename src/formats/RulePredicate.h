#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// A condition of the parameter rules: a small predicate language over the numeric fields of an
// encoding record, read from our own rules resource.
//
// Grammar (keywords in any case, blanks anywhere between tokens):
//     predicate  := or
//     or         := and { ("OR" | "||") and }
//     and        := not { ("AND" | "&&") not }
//     not        := ("NOT" | "!") not | "(" predicate ")" | comparison | "TRUEPREDICATE" | "FALSEPREDICATE"
//     comparison := operand op operand
//     op         := "<" | "<=" | "=<" | ">" | ">=" | "=>" | "=" | "==" | "!=" | "<>"
//     operand    := number | key
//     number     := ["-" | "+"] digits ["." digits] [("e" | "E") ["-" | "+"] digits]
//     key        := a letter followed by letters, digits or "_" (the record's field names: width,
//                   height, framerate, videobitrate, samplerate, channel, audiobitrate)
//
// Values compare as doubles. A text outside the grammar does not parse; a key the record does not
// answer makes the evaluation fail. Both count as "false" in `evaluate` and are logged once per text,
// so a broken rule never throws or stops the fitting: its entry simply does not match.
class RulePredicate
{
public:
    // Answers the value of a key, or nothing for an unknown key.
    using KeyLookup = std::function<std::optional<double>(const QString &key)>;

    // Parses the text; check isValid() / error().
    explicit RulePredicate(const QString &text);
    ~RulePredicate();
    RulePredicate(RulePredicate &&) noexcept;
    RulePredicate &operator=(RulePredicate &&) noexcept;

    bool isValid() const { return m_root != nullptr; }
    // Why the text did not parse (empty when it did).
    QString error() const { return m_error; }
    QString text() const { return m_text; }

    // The value of the predicate, or nothing when it did not parse or names an unknown key.
    std::optional<bool> value(const KeyLookup &lookup) const;

    // Parses (with a cache of parsed texts) and evaluates; false when the text does not parse or names
    // an unknown key, which is logged the first time it happens for that text. Any thread.
    static bool evaluate(const QString &text, const KeyLookup &lookup);

    struct Node;

private:
    QString m_text;
    QString m_error;
    std::unique_ptr<Node> m_root;
};
