/*
 * Wraps the conversion view in a modal dialog and ties the life of the conversion to it: reject
 * settles a running conversion before the dialog closes, and the destructor stops the model once
 * more for a dialog destroyed by another way.
 */
#include "VRConverter.h"

#include "Localizer.h"
#include "MGMessageBox.h"
#include "ThemeColor.h"
#include "VRConvertionViewCtrl.h"
#include "WidgetHelpers.h"

#include <QVBoxLayout>

VRConverter::VRConverter(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Localizer::string(QStringLiteral("VR Converter")));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    WidgetHelpers::fillBackground(*this, ThemeColor::backgroundColor());
    auto *layout = new QVBoxLayout(this);
    m_content = new VRConvertionViewCtrl(this);
    layout->addWidget(m_content);
    resize(560, 480);
}

VRConverter::~VRConverter()
{
    // The view is a child widget, deleted only after this body by the base class, so its model can
    // still be used.
    m_content->model().stop();
}

// Hides QWidget::show, which is not virtual; a call through a QWidget pointer would show the
// dialog without running it modally.
int VRConverter::show()
{
    if (QWidget *main = WidgetHelpers::applicationMainWindow())
        WidgetHelpers::moveWindowToCenter(this, main->frameGeometry());
    return exec();
}

void VRConverter::reject()
{
    VRConvertionModel &model = m_content->model();
    if (model.statu() == 3) {
        model.pause();
        const bool cancel = MGMessageBox::messageTitleDefaultButtonOtherButtonAdjustButtonSizeParentRect(
                                Localizer::string(QStringLiteral("Are you sure you want to cancel converting?")),
                                QString(), Localizer::string(QStringLiteral("Yes")),
                                Localizer::string(QStringLiteral("No")), true, frameGeometry())
            == MGMessageBox::DefaultButton;
        // Resumed on either answer, so that cancel does not meet the pause made for the question.
        model.resume();
        if (!cancel)
            return;
        model.cancel();
        // Too late to undo: the output took its name meanwhile. The window stays to say so.
        if (model.statu() == 7)
            return;
    }
    model.stop();
    QDialog::reject();
}
