#pragma once

#include "VCompressToolModel.h"

#include <QDialog>

#include <functional>
#include <memory>

class MGHoverButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class VCompressSettingViewCtrl;

// The "Compress Video" tool: one video (Add or drop), its source facts, the compression settings
// (size, quality, resolution) with an output format, an output folder, and Compress. The compression
// runs as a sized conversion; the window shows its progress, then a success page (OK, Show in Finder)
// or a failed page (Retry).
class VCompressToolWndCtrl : public QDialog
{
    Q_OBJECT
public:
    // Plays a short compressed section of the item with the settings; installed by the application
    // when a player is present (the Preview button is hidden otherwise).
    using PreviewHook = std::function<void(QWidget *window, const IM_MediaItemPtr &item, const QVariantMap &settings)>;
    static void setPreviewHook(PreviewHook hook);
    static bool hasPreviewHook();

    // What the window asks of the person; tests answer instead.
    struct Prompts
    {
        std::function<QStringList(QWidget *parent)> chooseVideo;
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

    // Loads files as Add or a drop does (the first video is taken), read on a worker thread;
    // videoLoaded reports the outcome.
    void loadFiles(const QStringList &paths);
    void importFileDidEnd(const IM_MediaItemList &items);
    VCompressToolModel &model() { return m_model; }
    VCompressSettingViewCtrl *settingView() const { return m_settings; }

    void clickBtnCompress();
    void clickBtnDone();
    void clickBtnShowInFinder();
    void clickBtnChooseOutput();
    void clickPreview();

    QLineEdit *outputField() const { return m_output; }
    MGHoverButton *compressButton() const { return m_compress; }
    QComboBox *formatList() const { return m_formats; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QStackedWidget *bottomPages() const { return m_bottom; }

    void reject() override;

Q_SIGNALS:
    void videoLoaded(bool loaded);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void flush();
    void onWindowState(VCompressToolModel::WindowState state);
    void onProgress(int percent);
    void buildFormatList();

    VCompressToolModel m_model;
    Prompts m_prompts;
    VCompressSettingViewCtrl *m_settings = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_input = nullptr;
    QLabel *m_facts = nullptr;
    QComboBox *m_formats = nullptr;
    QLineEdit *m_output = nullptr;
    MGHoverButton *m_compress = nullptr;
    MGHoverButton *m_preview = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressLabel = nullptr;
    QStackedWidget *m_bottom = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
