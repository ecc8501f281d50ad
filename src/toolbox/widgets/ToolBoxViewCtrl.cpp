#include "ToolBoxViewCtrl.h"

#include "Localizer.h"

#include <QLabel>
#include <QVBoxLayout>

ToolBoxViewCtrl::ToolBoxViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    auto *note = new QLabel(Localizer::string(QStringLiteral("The toolbox is not available yet.")), this);
    note->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
}

void ToolBoxViewCtrl::setup()
{
    // Nothing to lay out until the tools exist.
}
