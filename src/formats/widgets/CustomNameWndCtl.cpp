/*
 * Asks for one line of text in a dialog that can be run again and again. The constructor builds
 * the controls once; each runModal() clears the field, places the window and blocks until it is
 * closed. The text stays in the field afterwards, so customName() is to be read after runModal()
 * returns 1 and before the next run.
 */
#include "CustomNameWndCtl.h"

#include "Localizer.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

CustomNameWndCtl::CustomNameWndCtl(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Localizer::string(QStringLiteral("Create Custom")));
    m_caption = new QLabel(Localizer::string(QStringLiteral("Please input a name for your customized format:")), this);
    m_name = new QLineEdit(this);
    m_name->setAccessibleName(m_caption->text());
    m_caption->setBuddy(m_name);
    m_ok = new QPushButton(Localizer::string(QStringLiteral("OK")), this);
    m_cancel = new QPushButton(Localizer::string(QStringLiteral("Cancel")), this);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CustomNameWndCtl::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CustomNameWndCtl::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_name);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

int CustomNameWndCtl::runModal()
{
    m_name->clear();
    adjustSize();
    // Centres on the parent's top-level window, or else on the primary screen. With neither, the
    // rectangle is invalid and the move is skipped.
    const QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = anchor
        ? anchor->frameGeometry()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    m_name->setFocus();
    return exec() == QDialog::Accepted ? 1 : 0;
}

QString CustomNameWndCtl::customName() const
{
    return m_name->text();
}

void CustomNameWndCtl::accept()
{
    // Returning without calling the base class keeps the dialog open.
    if (m_name->text().isEmpty())
        return;
    QDialog::accept();
}
