#pragma once

#include <QValidator>

#include <functional>

// Number-only input while typing: the empty text and one whole number (an optional sign, then digits)
// pass; anything else is refused as it is typed, with the refusal hook (a beep) called.
class OnlyNumberFormatter : public QValidator
{
    Q_OBJECT
public:
    explicit OnlyNumberFormatter(std::function<void()> refused, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    // The rule alone: whether text is empty or one whole number.
    static bool isPartialStringValid(const QString &text);

private:
    std::function<void()> m_refused;
};
