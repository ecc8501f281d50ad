#pragma once

#include <QDialog>

class MGHoverButton;
class MGProgressIndicator;
class QLabel;

// The import's progress sheet: a start text ("Loading file...", "Analyzing IFO files...", "Repairing
// damaged VOB files...") or, per file, the count and the file's name; a progress bar, busy while files
// load and with a value while VOB files are repaired; and Cancel. Escape and the close box act as
// Cancel. It only shows; cancelRequested says the user asked to stop.
class MediaLoaderSheet : public QDialog
{
    Q_OBJECT
public:
    explicit MediaLoaderSheet(QWidget *parent = nullptr);
    ~MediaLoaderSheet() override;

    // Only the start text shown.
    void showStartText(const QString &text);
    // The per-file texts shown instead of the start text.
    void showFileProgress(const QString &importText, const QString &mediaText);
    // Busy (animated, no value) or with a value from 0 to 100.
    void setBusy(bool busy);
    void setProgressValue(double percent);

    void reject() override;

    QLabel *startLabel() const { return m_start; }
    QLabel *importLabel() const { return m_import; }
    QLabel *mediaLabel() const { return m_media; }
    MGProgressIndicator *progressIndicator() const { return m_progress; }
    MGHoverButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelRequested();

private:
    QLabel *m_start = nullptr;
    QLabel *m_import = nullptr;
    QLabel *m_media = nullptr;
    MGProgressIndicator *m_progress = nullptr;
    MGHoverButton *m_cancel = nullptr;
};
