/*
 * Growth past the cap yields Invalid, never Intermediate: a 250-character title may shrink to 249
 * but not grow to 251.
 */
#include "TitleFormatter.h"

TitleFormatter::TitleFormatter(QObject *parent)
    : QValidator(parent)
{
}

bool TitleFormatter::isPartialStringValid(const QString &proposed, const QString &previous)
{
    return proposed.size() <= kMaxLength || proposed.size() <= previous.size();
}

QValidator::State TitleFormatter::validate(QString &input, int &) const
{
    return isPartialStringValid(input, previous_) ? Acceptable : Invalid;
}
