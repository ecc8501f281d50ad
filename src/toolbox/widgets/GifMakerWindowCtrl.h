#pragma once

#include "GifMakerModel.h"

#include <QDialog>

#include <functional>
#include <memory>

class MGHoverButton;
class PhotoMakerViewCtrl;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QWidget;
class VideoMakerViewCtrl;

// The GIF maker: a "Video to GIF" tab and a "Photos to GIF" tab, Add and Create GIF. Creating asks
// for a destination, collects the tab's frames (prepared photos, or the video span's frames taken on
// a worker thread), has gifmill make the GIF and reveals it. A progress panel covers the tool while it
// works; the window cannot be closed meanwhile.
class GifMakerWindowCtrl : public QDialog
{
    Q_OBJECT
public:
    // What the window asks of the person; tests answer instead.
    struct Prompts
    {
        std::function<QStringList(QWidget *parent, bool video, const QString &folder)> chooseFiles;
        std::function<QString(QWidget *parent, const QString &proposed)> chooseDestination; // empty: cancel
        std::function<void(QWidget *parent, const QString &message)> warn;
        std::function<void(const QString &path)> reveal;
    };

    explicit GifMakerWindowCtrl(QWidget *parent = nullptr);
    ~GifMakerWindowCtrl() override;

    void setPrompts(Prompts prompts);
    // Centred over rect (the screen when it is empty), shown on the video tab, run modally.
    int runModalWithRect(const QRect &rect);

    // 0 video, 1 photo.
    void setShowType(int type);
    int showType() const { return m_seleteTabType; }
    void photoToGifAction();
    void videoToGifAction();
    void addAction();
    // Adds files as Add does after the panel (photos are prepared on a worker thread).
    void addFiles(const QStringList &paths);
    void createGifAction();
    bool isCreateFinish() const { return m_isCreateFinish; }
    bool isLoading() const { return m_loading; }
    // The last GIF made, and whether it was made.
    QString gifNamePath() const { return m_gifNamePath; }
    int lastResult() const { return m_lastResult; }

    PhotoMakerViewCtrl *photoTab() const { return m_photo; }
    VideoMakerViewCtrl *videoTab() const { return m_video; }
    MGHoverButton *createButton() const { return m_create; }
    MGHoverButton *addButton() const { return m_add; }
    QLabel *progressText() const { return m_progressText; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void startLoading();
    void stopLoading();
    void updateProgress(double step);
    void popUpUserTip(bool success);
    void updateCreateButton();

    Prompts m_prompts;
    std::shared_ptr<GifMakerModel> m_model;
    int m_seleteTabType = 0;
    bool m_isCreateFinish = true;
    bool m_loading = false;
    int m_lastResult = 1;
    int m_frameBatch = 0;
    QString m_gifNamePath;
    QString m_photoSavePath;
    MGHoverButton *m_add = nullptr;
    MGHoverButton *m_videoTabButton = nullptr;
    MGHoverButton *m_photoTabButton = nullptr;
    MGHoverButton *m_create = nullptr;
    QStackedWidget *m_tabs = nullptr;
    VideoMakerViewCtrl *m_video = nullptr;
    PhotoMakerViewCtrl *m_photo = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_overlay = nullptr;
    QLabel *m_progressText = nullptr;
    QProgressBar *m_progress = nullptr;
    double m_progressValue = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
