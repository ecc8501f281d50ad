#pragma once

#include "GrowthFrame.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;

// A field of several names (actors, directors...): each name shows as a token, and the tokens wrap
// onto as many lines as they need, the field growing with them (never below one line). Typing a name
// and then a comma, "|" or Return makes it a token; Backspace in the empty typing place removes the
// last token; pressing a token takes it back into the typing place to be edited.
//
// Each token is a push button named by its name, the typing place a text field named like the field.
class TSTTokenGrowth : public QWidget
{
    Q_OBJECT
public:
    explicit TSTTokenGrowth(QWidget *parent = nullptr);
    ~TSTTokenGrowth() override;

    // The names, in order; a name in the typing place counts where it stands: in the place of the
    // token it was taken back from, else as the last one.
    QStringList tokens() const;
    // Shows these names as tokens and empties the typing place (not a change by the user).
    void setTokens(const QStringList &names);
    // The field's name for assistive tools (also given to its typing place).
    void setFieldName(const QString &name);

    QLineEdit *typingField() const { return m_input; }
    QList<QPushButton *> tokenButtons() const { return m_buttons; }
    GrowthFrame &growth() { return m_growth; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user added, removed or edited a name.
    void tokensEdited();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where each token and the typing place go at that width; returns the height they take.
    int placeItems(int width, bool move) const;
    // Shows the name as a token at that place among the tokens; false if the name is blank.
    bool addToken(const QString &name, qsizetype index);
    // A name ended in the typing place becomes a token where the typing place stands.
    void addTypedToken(const QString &name);
    // Where the name in the typing place stands among the tokens.
    qsizetype typedIndex() const;
    // Puts this text in the typing place (not an edit of the user's).
    void setTyped(const QString &text);
    // After the user changed the typing place from `before` to `text`: each name ended by a
    // separator the user put in becomes a token.
    void splitTyped(const QString &before, const QString &text);
    // What is in the typing place becomes a token.
    void takeTyped();
    void editToken(QPushButton *button);
    void removeToken(QPushButton *button);
    void relayout();

    QLineEdit *m_input = nullptr;
    QList<QPushButton *> m_buttons;
    QString m_typed; // what the typing place held after the last change seen
    qsizetype m_typedIndex = -1; // the place of a name taken back from its token; -1: after the last
    GrowthFrame m_growth;
};
