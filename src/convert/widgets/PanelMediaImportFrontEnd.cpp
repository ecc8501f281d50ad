/*
 * Turns an import type into a file dialog and feeds the picked paths to the direct front end.
 * runSheet() sets the dialog up and returns at once; the finished handler later calls the direct
 * runSheet() with type 0 or, with nothing chosen, tells the delegate that the import is over. Both
 * deferred steps are tied to m_context, a member, so they lapse when this object is destroyed.
 */
#include "PanelMediaImportFrontEnd.h"

#include "Localizer.h"
#include "WidgetHelpers.h"

#include <QFileDialog>
#include <QTimer>

PanelMediaImportFrontEnd::PanelMediaImportFrontEnd(QWidget *panelParent)
    : m_panelParent(panelParent)
{
}

PanelMediaImportFrontEnd::~PanelMediaImportFrontEnd()
{
    // The pointer is null once a closed panel has deleted itself, and deleting null does nothing.
    // A panel still open goes with the front end.
    delete m_panel.data();
}

void PanelMediaImportFrontEnd::runSheet(int importType, const QVariantList &files)
{
    // Type 0 means the paths are already in files, so no panel is needed. The other types do not
    // read files.
    if (importType == 0) {
        DirectMediaImportFrontEnd::runSheet(0, files);
        return;
    }
    QWidget *parent = m_panelParent ? m_panelParent.data() : WidgetHelpers::applicationMainWindow();
    auto *panel = new QFileDialog(parent);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    switch (importType) {
    case 2:
        panel->setWindowTitle(Localizer::string(QStringLiteral("Load DVD Folder")));
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
        break;
    case 3:
        panel->setWindowTitle(Localizer::string(QStringLiteral("Load ISO Files")));
        panel->setFileMode(QFileDialog::ExistingFile);
        panel->setNameFilter(Localizer::string(QStringLiteral("Disc images (*.iso *.ISO)")));
        break;
    case 4:
        panel->setWindowTitle(Localizer::string(QStringLiteral("Load IFO Files")));
        panel->setFileMode(QFileDialog::ExistingFile);
        panel->setNameFilter(Localizer::string(QStringLiteral("DVD title files (*.ifo *.IFO)")));
        break;
    default:
        panel->setWindowTitle(Localizer::string(QStringLiteral("Add Files")));
        panel->setFileMode(QFileDialog::ExistingFiles);
        break;
    }
    m_panel = panel;
    QObject::connect(panel, &QFileDialog::finished, &m_context, [this, panel](int result) {
        QVariantList chosen;
        if (result == QDialog::Accepted) {
            for (const QString &path : panel->selectedFiles())
                chosen << path;
        }
        // Only an accepted panel adds paths, so cancelling and accepting nothing end the same way.
        if (!chosen.isEmpty()) {
            DirectMediaImportFrontEnd::runSheet(0, chosen);
            return;
        }
        // Cancelled: the list hears that the import ended with nothing, after the panel has gone.
        QTimer::singleShot(0, &m_context, [this] {
            if (delegate())
                delegate()->importFileDidEnd(this, {}, {});
        });
    });
    panel->open();
}
