/*
 * Lays five icon buttons in a right-aligned strip and turns a click into a number from 1 to 5 for
 * the delegate. The array position ties everything together: the order of the specs, the number
 * press() sends, the accessors and the columns of the state table all count alike, so moving a
 * button means changing each of them. The delegate may be null, and a click is then dropped.
 */
#include "DownloadingActionViewCtrl.h"

#include "DownloadingActionDelegate.h"
#include "Localizer.h"
#include "MGHoverButton.h"

#include <QHBoxLayout>

namespace {

void showActionButton(MGHoverButton *button, bool shown)
{
    button->setVisible(shown);
    button->setEnabled(shown);
}

} // namespace

DownloadingActionViewCtrl::DownloadingActionViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    struct Spec
    {
        const char *name;
        const char *normal;
        const char *pressed;
    };
    const Spec specs[] = {{"Delete", "Slice-picture-27_", "Slice-picture-29_"},
                          {"Pause", "mainform-761", "mainform-763"},
                          {"Retry", "mainform-753", "mainform-754"},
                          {"Resume", "mainform-769", "mainform-771"},
                          {"Stop", "mainform-745", "mainform-747"}};
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 16, 0);
    row->addStretch(1);
    for (int i = 0; i < 5; ++i) {
        auto *button = new MGHoverButton(this);
        button->setImageName(QStringLiteral("MainSlice"));
        button->setIconSliceName(QString::fromLatin1(specs[i].normal));
        button->setDownIconSliceName(QString::fromLatin1(specs[i].pressed));
        button->setAccessibleName(Localizer::string(QString::fromLatin1(specs[i].name)));
        button->setToolTip(Localizer::string(QString::fromLatin1(specs[i].name)));
        button->setFixedSize(28, 28);
        // The reported number is the array index plus one: Delete at index 0 sends 1, Stop at
        // index 4 sends 5.
        const int type = i + 1;
        connect(button, &MGHoverButton::clicked, this, [this, type] { press(type); });
        row->addWidget(button);
        m_buttons[i] = button;
    }
}

void DownloadingActionViewCtrl::press(int type)
{
    if (m_delegate)
        m_delegate->downloadingActionChangedWithType(type);
}

void DownloadingActionViewCtrl::setButtonStateWithTaskState(int state)
{
    // States above 9 have no table row: the retry button is hidden and the other four stay as the
    // last state left them. State 2, for instance, shows Delete and Retry.
    if (state > 9) {
        showActionButton(retryButton(), false);
        return;
    }
    // delete, pause, retry, resume, stop
    static const bool table[10][5] = {
        {1, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {1, 0, 1, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0},
        {1, 1, 0, 0, 0}, {1, 0, 0, 1, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
    };
    for (int i = 0; i < 5; ++i)
        showActionButton(m_buttons[i], table[state][i]);
}
