#pragma once

#include <QLineEdit>

class BXEditTitleDelegate;
class TitleFormatter;

// The output-title field of a conversion row. It reads as a plain label (long titles cut in the
// middle) until a click that its delegate allows turns it into an editable white field with the
// keyboard focus; Return or leaving the field ends the edit (editingEnded), and the owner turns it
// back into a label. Typed titles are capped by a TitleFormatter.
class BXEditTitle : public QLineEdit
{
    Q_OBJECT
public:
    explicit BXEditTitle(QWidget *parent = nullptr);
    ~BXEditTitle() override;

    // Not owned; cleared by the owner before it goes away.
    void setDelegate(BXEditTitleDelegate *delegate) { delegate_ = delegate; }
    BXEditTitleDelegate *delegate() const { return delegate_; }

    // Editable: a bordered white field with black text that takes the focus. Not editable: a label in
    // the theme's common text colour.
    void setIsEditable(bool editable);
    bool isEditable() const { return !isReadOnly(); }
    // Sets the text as the program's (not limited by the formatter).
    void setStringValue(const QString &text);
    const TitleFormatter &formatter() const { return *formatter_; }

Q_SIGNALS:
    // The user ended an edit with this text.
    void editingEnded(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void endEditing();

    BXEditTitleDelegate *delegate_ = nullptr;
    TitleFormatter *formatter_;
    bool ending_ = false;
};
