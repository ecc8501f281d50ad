#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The prompt for a custom format's name: a caption, a name field, OK and Cancel. runModal() empties the
// field and runs the prompt modally: 1 for OK, 0 for Cancel or the close box. OK does nothing while
// the name is empty.
class CustomNameWndCtl : public QDialog
{
    Q_OBJECT
public:
    explicit CustomNameWndCtl(QWidget *parent = nullptr);

    int runModal();
    QString customName() const;

    QLineEdit *txtEncSaveName() const { return m_name; }
    QLabel *lblCustomCaption() const { return m_caption; }
    QPushButton *btnOK() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }

    void accept() override;

private:
    QLineEdit *m_name = nullptr;
    QLabel *m_caption = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
