/*
 * Asks for confirmation before tasks are deleted or the program quits, and can store that the
 * question is no longer wanted. runModalForType prepares the dialog for a type, runs it and
 * returns the code left by clickQuit or clickCancel. The type kept in m_windowType later decides
 * which user default clickQuit writes, and m_returnConfirms decides which of the two the Return
 * key calls.
 */
#include "QuitCheckDialogboxController.h"

#include "ColorRef.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "UserDefaults.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

QuitCheckDialogboxController::QuitCheckDialogboxController(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Localizer::string(QStringLiteral("Vantiqa")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, ColorRef::theme(QStringLiteral("commonTextColor")).resolve());
    m_text->setPalette(palette);
    column->addWidget(m_text);
    m_checkbox = new MGCheckButton(Localizer::string(QStringLiteral("Don't ask me again")), this);
    m_checkbox->setTextColor(ColorRef::theme(QStringLiteral("commonTextColor")));
    column->addWidget(m_checkbox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelBtn = new MGHoverButton(this);
    m_cancelBtn->setTitle(Localizer::string(QStringLiteral("Cancel")));
    m_cancelBtn->setAccessibleName(m_cancelBtn->title());
    m_okBtn = new MGHoverButton(this);
    m_okBtn->setTitle(Localizer::string(QStringLiteral("Delete")));
    m_okBtn->setAccessibleName(m_okBtn->title());
    for (MGHoverButton *b : {m_cancelBtn, m_okBtn}) {
        b->setMinimumSize(90, 26);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    connect(m_okBtn, &MGHoverButton::clicked, this, &QuitCheckDialogboxController::clickQuit);
    connect(m_cancelBtn, &MGHoverButton::clicked, this, &QuitCheckDialogboxController::clickCancel);
}

// Types 0 and 1 share one question. A type other than 0, 1, 2 and 5 leaves the question, the
// button title and the Return behaviour as they were.
void QuitCheckDialogboxController::prepareForType(int type)
{
    m_windowType = type;
    if (type == 0 || type == 1 || type == 2) {
        m_checkbox->show();
        m_text->setText(Localizer::string(
            type == 2 ? QStringLiteral("Are you sure you want to delete all of the tasks from the downloading queue?")
                      : QStringLiteral("Are you sure you want to delete these task(s) from the downloading queue?")));
        m_okBtn->setTitle(Localizer::string(QStringLiteral("Delete")));
        // Return presses Cancel for a deletion.
        m_returnConfirms = false;
        // The focus matches m_returnConfirms, so the highlighted button is the one that Return
        // stands for; the quit branch does the same with the other button.
        m_cancelBtn->setFocus();
    } else if (type == 5) {
        m_checkbox->show();
        m_text->setText(
            Localizer::string(QStringLiteral("Some tasks are in progress, are you sure you want to quit?")));
        m_okBtn->setTitle(Localizer::string(QStringLiteral("Quit")));
        m_returnConfirms = true;
        m_okBtn->setFocus();
    }
    m_okBtn->setAccessibleName(m_okBtn->title());
    setAccessibleName(m_text->text());
}

int QuitCheckDialogboxController::runModalForType(int type)
{
    prepareForType(type);
    // Starting from 1 makes a close by the title bar or Escape count as Cancel, since neither goes
    // through clickQuit.
    m_returncode = 1;
    exec();
    return m_returncode;
}

QString QuitCheckDialogboxController::questionText() const
{
    return m_text->text();
}

// The box takes effect only here, so ticking it and then cancelling stores nothing. Type 5 and
// type 2 have a key each, and the remaining types share the third: for type 1,
// AlertWhenDeleteDownloading becomes false.
void QuitCheckDialogboxController::clickQuit()
{
    if (m_checkbox->state() == 1) {
        const QString key = m_windowType == 5 ? QStringLiteral("isShowquitWhentaskRunning")
            : m_windowType == 2               ? QStringLiteral("AlertWhenDeleteAllDownloading")
                                              : QStringLiteral("AlertWhenDeleteDownloading");
        UserDefaults::standard().setObject(key, false);
        UserDefaults::standard().synchronize();
    }
    m_returncode = 0;
    accept();
}

// Both Enter keys are handled here and not passed to QDialog, which would otherwise look for a
// default button to press. Other keys go on to QDialog, so Escape still rejects.
void QuitCheckDialogboxController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_returnConfirms ? clickQuit() : clickCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void QuitCheckDialogboxController::clickCancel()
{
    m_returncode = 1;
    reject();
}
