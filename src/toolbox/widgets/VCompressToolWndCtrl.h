#pragma once

#include "MediaImportFrontEnd.h"
#include "ObserverToken.h"
#include "VCompressToolModel.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class MGHoverButton;
class MediaLoaderCtr;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class VCompressSettingViewCtrl;

// The "Compress Video" tool: one video (Add or drop), its source facts, the compression settings
// (size, quality, resolution, reduction, output format, preview), an output folder, and Compress. The
// video comes through the import front end (its open panel starts in the folder last used, and it
// says why a file could not be loaded). The compression runs as a sized conversion; the window shows
// its progress, then a success page (OK, Show in Finder) or a failed page (Retry).
class VCompressToolWndCtrl : public QDialog, public MediaImportFrontEndDelegate
{
    Q_OBJECT
public:
    // What the window asks of the person; tests answer instead.
    struct Prompts
    {
        std::function<QString(QWidget *parent, const QString &folder)> chooseFolder;
        std::function<void(QWidget *parent, const QString &message)> warn;
        // "Cancel" (the default button) → true.
        std::function<bool(QWidget *parent, const QString &question)> confirmCancel;
        std::function<void(const QString &path)> reveal;
    };

    explicit VCompressToolWndCtrl(QWidget *parent = nullptr);
    ~VCompressToolWndCtrl() override;

    void setPrompts(Prompts prompts);
    int runModal();

    // Add: the import front end's panel for one video.
    void clickAddFileBtn();
    // Loads dropped files through the import front end (the first video is taken); videoLoaded
    // reports the outcome.
    void loadFiles(const QStringList &paths);
    void importFileDidEnd(MediaImportFrontEnd *loader, const IM_MediaItemList &items,
                          const QStringList &cancelledFiles) override;
    // The import front end (tests give it a presenter that answers for the person).
    MediaLoaderCtr &mediaLoader() const { return *m_loader; }
    VCompressToolModel &model() { return m_model; }
    VCompressSettingViewCtrl *settingView() const { return m_settings; }

    void clickBtnCompress();
    void clickBtnDone();
    void clickBtnShowInFinder();
    void clickBtnChooseOutput();
    void clickPreview();

    QLineEdit *outputField() const { return m_output; }
    MGHoverButton *compressButton() const { return m_compress; }
    QComboBox *formatList() const;
    QLabel *progressLabel() const { return m_progressLabel; }
    QStackedWidget *bottomPages() const { return m_bottom; }
    // The source facts, in the order resolution, format, size, length: each an icon (named for the
    // fact) and its text, both with the fact's name as tool tip.
    enum SourceFact { FactResolution, FactFormat, FactSize, FactLength, FactCount };
    QLabel *factIcon(SourceFact fact) const { return m_factIcons[fact]; }
    QLabel *factText(SourceFact fact) const { return m_factTexts[fact]; }

    void reject() override;

Q_SIGNALS:
    void videoLoaded(bool loaded);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Draws what follows the theme: the window's background and the source facts' icons.
    void applyTheme();
    void flush();
    void onWindowState(VCompressToolModel::WindowState state);
    void onProgress(int percent);
    void formatDidChange();

    VCompressToolModel m_model;
    Prompts m_prompts;
    VCompressSettingViewCtrl *m_settings = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_input = nullptr;
    std::array<QLabel *, FactCount> m_factIcons {};
    std::array<QLabel *, FactCount> m_factTexts {};
    QLineEdit *m_output = nullptr;
    MGHoverButton *m_compress = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QStackedWidget *m_bottom = nullptr;
    std::unique_ptr<MediaLoaderCtr> m_loader;
    ObserverToken m_themeObserver;
};
