#pragma once

#include <QString>
#include <QValidator>

// Caps a typed output title at kMaxLength characters. An edit is refused when it makes the title
// longer than that and longer than it was: a longer title set by the program stays, and deleting
// from it, or any change that does not lengthen it, is still accepted. A refused edit leaves the text
// and the caret as they were (the line edit's own undo of a refused change).
//
// The formatter learns the text as it was through setPreviousString, which its field calls whenever
// its text changes (QValidator itself is only shown the proposed text).
class TitleFormatter : public QValidator
{
public:
    static constexpr qsizetype kMaxLength = 240;

    explicit TitleFormatter(QObject *parent = nullptr);

    static bool isPartialStringValid(const QString &proposed, const QString &previous);

    void setPreviousString(const QString &text) { previous_ = text; }
    QString previousString() const { return previous_; }
    State validate(QString &input, int &pos) const override;

private:
    QString previous_;
};
