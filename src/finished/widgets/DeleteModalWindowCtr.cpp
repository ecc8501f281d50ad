/*
 * Asks for confirmation of a deletion and blocks until it is answered. The four public questions
 * differ in their wording and in whether the check box shows, and all go through ask(), which
 * prepares the shared dialog anew each time. The answer is 0 for cancel, 1 to delete and 2 to
 * delete the original files as well.
 */
#include "DeleteModalWindowCtr.h"

#include "ColorRef.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

DeleteModalWindowCtr::DeleteModalWindowCtr(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Localizer::string(QStringLiteral("Vantiqa")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    lblTip_ = new QLabel(this);
    lblTip_->setWordWrap(true);
    QFont bold = lblTip_->font();
    bold.setPointSize(13);
    bold.setBold(true);
    lblTip_->setFont(bold);
    QPalette palette = lblTip_->palette();
    palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("commonTextColor")).resolve());
    lblTip_->setPalette(palette);
    column->addWidget(lblTip_);
    checKButton_ = new MGCheckButton(Localizer::string(QStringLiteral("Delete original file(s) as well.")), this);
    checKButton_->setTextColor(ColorRef::theme(QStringLiteral("commonTextColor")));
    column->addWidget(checKButton_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new MGHoverButton(this);
    cancelButton_->setTitle(Localizer::string(QStringLiteral("Cancel")));
    cancelButton_->setAccessibleName(cancelButton_->title());
    deleteButton_ = new MGHoverButton(this);
    deleteButton_->setTitle(Localizer::string(QStringLiteral("Delete")));
    deleteButton_->setAccessibleName(deleteButton_->title());
    for (MGHoverButton *b : {cancelButton_, deleteButton_}) {
        b->setMinimumSize(90, 26);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    // 0 is also QDialog's code for a rejected dialog, so Escape and the close button count as
    // Cancel.
    connect(cancelButton_, &MGHoverButton::clicked, this, [this] { done(0); });
    connect(deleteButton_, &MGHoverButton::clicked, this, [this] { done(checKButton_->state() == 1 ? 2 : 1); });
}

QPoint DeleteModalWindowCtr::frameOriginWithParentRect(const QRect &parentRect, const QSize &windowSize)
{
    // A parent at (100, 50) of 800 by 600 and a window of 400 by 200 give offsets of 200 and 200,
    // so (300, 250). A window larger than its parent gets negative offsets and overhangs it on
    // both sides.
    const int dx = (parentRect.width() - windowSize.width()) / 2;
    const int dy = (parentRect.height() - windowSize.height()) / 2;
    return parentRect.topLeft() + QPoint(dx, dy);
}

int DeleteModalWindowCtr::ask(int displayType, bool showCheck, const QRect &parentRect)
{
    lblTip_->setText(Localizer::string(
        displayType == 1 ? QStringLiteral("Are you sure you want to delete all item(s)?")
                         : QStringLiteral("Are you sure you want to delete the item(s) from the list?")));
    // The dialog can be asked again, so a tick left from the last question must not carry over to
    // this one.
    checKButton_->setState(0);
    checKButton_->setVisible(showCheck);
    // The texts and the check box change the height, so the size is settled before size() is used
    // for centring.
    adjustSize();
    // Without a usable parent rectangle the dialog is centred in the primary screen's available
    // area.
    if (parentRect.isNull() || parentRect.isEmpty()) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(frameOriginWithParentRect(screen->availableGeometry(), size()));
    } else {
        move(frameOriginWithParentRect(parentRect, size()));
    }
    // Keyboard input starts on Cancel, not on Delete.
    cancelButton_->setFocus();
    asking_ = true;
    // Runs a nested event loop, so other code can run before it returns; asking_ is true for just
    // that time.
    const int answer = exec();
    asking_ = false;
    // With the check box hidden the answer is capped at 1, since the original files were not part
    // of the question; a cancel stays 0.
    return showCheck ? answer : std::min(answer, 1);
}

int DeleteModalWindowCtr::showDeleteItemsTip(const QRect &parentRect)
{
    return ask(0, true, parentRect);
}

int DeleteModalWindowCtr::showDeleteAllItemsTip(const QRect &parentRect)
{
    return ask(1, true, parentRect);
}

int DeleteModalWindowCtr::showDeleteItemsTipHiddenCheck(const QRect &parentRect)
{
    return ask(0, false, parentRect);
}

int DeleteModalWindowCtr::showDeleteAllItemsTipHiddenCheck(const QRect &parentRect)
{
    return ask(1, false, parentRect);
}
