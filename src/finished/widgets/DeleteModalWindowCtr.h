#pragma once

#include <QDialog>
#include <QRect>

class MGCheckButton;
class MGHoverButton;
class QLabel;

// The delete question of the finished lists: "the item(s) from the list" or "all item(s)", with an
// optional "Delete original file(s) as well." check box. Answers 0 Cancel, 1 remove the entries,
// 2 remove them and delete their files. The check box starts off for every question.
class DeleteModalWindowCtr : public QDialog
{
    Q_OBJECT
public:
    explicit DeleteModalWindowCtr(QWidget *parent = nullptr);

    // The questions, placed over the parent rectangle (centred on the screen for an empty one).
    int showDeleteItemsTip(const QRect &parentRect);
    int showDeleteAllItemsTip(const QRect &parentRect);
    int showDeleteItemsTipHiddenCheck(const QRect &parentRect);
    int showDeleteAllItemsTipHiddenCheck(const QRect &parentRect);

    // The window's origin over a parent rectangle: half the gaps, rounded toward zero.
    static QPoint frameOriginWithParentRect(const QRect &parentRect, const QSize &windowSize);

    QLabel *lblTip() const { return lblTip_; }
    MGCheckButton *checkButton() const { return checKButton_; }
    MGHoverButton *cancelButton() const { return cancelButton_; }
    MGHoverButton *deleteButton() const { return deleteButton_; }
    // Set while a question is being asked, for tests and screen readers.
    bool isAsking() const { return asking_; }

private:
    int ask(int displayType, bool showCheck, const QRect &parentRect);

    QLabel *lblTip_ = nullptr;
    MGCheckButton *checKButton_ = nullptr;
    MGHoverButton *cancelButton_ = nullptr;
    MGHoverButton *deleteButton_ = nullptr;
    bool asking_ = false;
};
