/*
 * Puts the stages of an import on screen: a file panel, one progress sheet, message boxes and an
 * optional disc question. Calls return without waiting for the user, and answers arrive through
 * callbacks. The sheet is created by the first begin call, reused by a following one and dropped
 * by endSheet; text and progress updates without a sheet do nothing. Panel and sheet are held by
 * QPointer, since Qt may delete them first, and callbacks are tied to m_context so that none runs
 * after the presenter is destroyed.
 */
#include "MediaLoaderSheetPresenter.h"

#include "Localizer.h"
#include "MGMessageBox.h"
#include "MediaLoaderSheet.h"
#include "WidgetHelpers.h"

#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace {

// A panel that takes folders too where files are asked for: "Load" on selected folders answers the
// folders instead of opening the first one.
class FilesOrFoldersPanel : public QFileDialog
{
public:
    FilesOrFoldersPanel(QWidget *parent, bool takesFolders)
        : QFileDialog(parent)
        , m_takesFolders(takesFolders)
    {
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        // all_of is true for an empty list, hence the separate check. A mix of files and folders
        // does not count as folders and takes the normal path.
        const bool folders = !chosen.isEmpty()
            && std::all_of(chosen.cbegin(), chosen.cend(), [](const QString &path) { return QFileInfo(path).isDir(); });
        if (m_takesFolders && folders && fileMode() != QFileDialog::Directory) {
            // Skips QFileDialog's own handling, which in the file modes would enter the folder
            // instead of finishing. In Directory mode the base class already accepts folders.
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

private:
    bool m_takesFolders;
};

} // namespace

MediaLoaderSheetPresenter::MediaLoaderSheetPresenter(QWidget *parentWindow)
    : m_parent(parentWindow)
{
}

MediaLoaderSheetPresenter::~MediaLoaderSheetPresenter()
{
    // Either may already be gone, deleted on close or along with its parent window; the pointer is
    // then null and delete does nothing.
    delete m_panel.data();
    delete m_sheet.data();
}

QFileDialog *MediaLoaderSheetPresenter::panel() const
{
    return m_panel;
}

QWidget *MediaLoaderSheetPresenter::parentWindow() const
{
    // Sheets cover a top-level window, so a nested widget is replaced by its window. The main
    // window serves when no parent was given or the given one has since been destroyed.
    QWidget *parent = m_parent ? m_parent->window() : WidgetHelpers::applicationMainWindow();
    return parent;
}

void MediaLoaderSheetPresenter::runOpenPanel(const OpenPanel &request,
                                             std::function<void(const QStringList &chosen)> done)
{
    auto *panel = new FilesOrFoldersPanel(parentWindow(), request.canChooseFolders);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setLabelText(QFileDialog::Accept, Localizer::string(QStringLiteral("Load")));
    panel->setDirectory(request.startFolder);
    // True only when folders are allowed, a single choice is asked for and the types include
    // exactly "dvdmedia". With multiple selection the same types lead to the ExistingFiles mode
    // below.
    const bool discFolder = request.canChooseFolders && !request.allowsMultipleSelection
        && request.fileTypes.contains(QStringLiteral("dvdmedia"));
    if (request.foldersOnly) {
        panel->setFileMode(QFileDialog::Directory);
        panel->setOption(QFileDialog::ShowDirsOnly);
    } else if (discFolder) {
        // A DVD folder is the usual answer here; a disc image can be typed or picked in the list.
        panel->setFileMode(QFileDialog::Directory);
    } else {
        panel->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.fileTypes.isEmpty() && !request.foldersOnly) {
        // Builds the filter from bare extensions: the types vob and mp4 give "Media files (*.vob
        // *.mp4)". Without types, or for folders only, no name filter is set.
        QStringList patterns;
        for (const QString &type : request.fileTypes)
            patterns << QStringLiteral("*.") + type;
        // The list's own filter first; "All files" for a file whose name does not tell what it holds.
        panel->setNameFilters({Localizer::string(QStringLiteral("Media files")) + QStringLiteral(" (")
                                   + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'),
                               Localizer::string(QStringLiteral("All files")) + QStringLiteral(" (*)")});
    }
    m_panel = panel;
    // Calls done once the panel finishes, with an empty list when it was cancelled. m_context as
    // the receiver breaks the connection when the presenter dies. The selection is read here
    // because the panel deletes itself after closing.
    QObject::connect(panel, &QFileDialog::finished, &m_context, [panel, done](int result) {
        done(result == QDialog::Accepted ? panel->selectedFiles() : QStringList());
    });
    panel->open();
}

MediaLoaderSheet &MediaLoaderSheetPresenter::ensureSheet()
{
    // Connecting only when a sheet is created keeps one press of Cancel to one cancelClicked call,
    // however often the sheet is reused.
    if (!m_sheet) {
        m_sheet = new MediaLoaderSheet(parentWindow());
        QObject::connect(m_sheet, &MediaLoaderSheet::cancelRequested, &m_context, [this] { cancelClicked(); });
    }
    return *m_sheet;
}

void MediaLoaderSheetPresenter::beginLoadSheet(const QString &startText)
{
    // Reuses a sheet that is still open, so going from loading to repairing changes the existing
    // dialog instead of stacking a second one.
    MediaLoaderSheet &sheet = ensureSheet();
    sheet.showStartText(startText);
    sheet.setBusy(true);
    sheet.open();
}

void MediaLoaderSheetPresenter::showStartText(const QString &startText)
{
    if (m_sheet)
        m_sheet->showStartText(startText);
}

void MediaLoaderSheetPresenter::showFileProgress(const QString &importText, const QString &mediaText)
{
    if (m_sheet)
        m_sheet->showFileProgress(importText, mediaText);
}

void MediaLoaderSheetPresenter::beginRepairSheet(const QString &startText)
{
    MediaLoaderSheet &sheet = ensureSheet();
    sheet.showStartText(startText);
    // Also resets the bar to 0, so the repair starts empty even when the sheet was busy just
    // before.
    sheet.setBusy(false);
    sheet.open();
}

void MediaLoaderSheetPresenter::setProgressValue(double percent)
{
    if (m_sheet)
        m_sheet->setProgressValue(percent);
}

void MediaLoaderSheetPresenter::endSheet()
{
    if (!m_sheet)
        return;
    // Gone, not hidden: a hidden window stays among the application's windows for assistive tools,
    // where it would be found as the open dialog under its old title.
    MediaLoaderSheet *sheet = m_sheet;
    // Cleared before the sheet is gone: updates that arrive from now on are ignored, and the next
    // begin call makes a new sheet although the old one still waits for deletion.
    m_sheet = nullptr;
    sheet->setBusy(false);
    sheet->hide();
    // Deferred because this can run inside the sheet's own cancelRequested signal, where deleting
    // the sender at once would destroy an object still in use.
    sheet->deleteLater();
}

void MediaLoaderSheetPresenter::showMessage(const Message &message)
{
    // Details take precedence over a note, and a note over the plain text. The form with details
    // takes no size, so message.size counts only in the other two.
    if (!message.details.isEmpty()) {
        MGMessageBox::beginSheetMessageDetailsNoteNoteUrlDefaultButtonImageParentWindow(
            message.text, message.details, message.note, message.noteUrl, message.button, QImage(), parentWindow());
        return;
    }
    if (message.note.isEmpty()) {
        MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(message.text, message.button, QImage(),
                                                                               message.size, parentWindow());
        return;
    }
    MGMessageBox::beginSheetMessageNoteNoteUrlDefaultButtonImageFrameSizeParentWindow(
        message.text, message.note, message.noteUrl, message.button, QImage(), message.size, parentWindow());
}

void MediaLoaderSheetPresenter::runDVDChoice(const QString &discPath, std::function<void()> done)
{
    // With no runner set, done runs at once, before this call returns; callers have to be ready
    // for that.
    if (!m_dvdChoice) {
        done();
        return;
    }
    // The choice may end after this presenter is gone: the import is not continued then.
    const QPointer<QObject> alive(&m_context);
    m_dvdChoice(parentWindow(), discPath, [alive, done = std::move(done)] {
        if (alive)
            done();
    });
}
