#pragma once

#include "DirectMediaImportFrontEnd.h"

#include <QObject>
#include <QPointer>

class QFileDialog;
class QWidget;

// An import front end that asks for the sources in an open panel first (files, a disc folder, an ISO
// image or an IFO file, by import type) and then loads them as the direct front end does. The panel is
// window-modal over the main window and answers through a callback: nothing waits in a nested loop.
class PanelMediaImportFrontEnd : public DirectMediaImportFrontEnd
{
public:
    explicit PanelMediaImportFrontEnd(QWidget *panelParent = nullptr);
    ~PanelMediaImportFrontEnd() override;

    void runSheet(int importType, const QVariantList &files) override;

    // The open panel while it is shown (for tests and accessibility); null otherwise.
    QFileDialog *panel() const { return m_panel; }

private:
    QPointer<QWidget> m_panelParent;
    QPointer<QFileDialog> m_panel;
    QObject m_context;
};
