#pragma once

#include "MediaLoaderPresenter.h"
#include "MediaLoaderSheet.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QFileDialog;
class QWidget;

// Shows an import on screen: the open panel and the progress sheet window-modal over the window the
// import belongs to, and its messages as themed message sheets. Everything is opened with open() and
// answers through callbacks. What it opens dies with it.
class MediaLoaderSheetPresenter : public MediaLoaderPresenter
{
public:
    // Runs the disc-load choice over parent; done once it ended.
    using DVDChoiceRunner = std::function<void(QWidget *parent, const QString &discPath, std::function<void()> done)>;

    // parentWindow: the window the panel and sheets cover (default: the application's main window).
    explicit MediaLoaderSheetPresenter(QWidget *parentWindow = nullptr);
    ~MediaLoaderSheetPresenter() override;

    // Without one the disc loads without asking.
    void setDVDChoiceRunner(DVDChoiceRunner runner) { m_dvdChoice = std::move(runner); }

    void runOpenPanel(const OpenPanel &panel, std::function<void(const QStringList &chosen)> done) override;
    void beginLoadSheet(const QString &startText) override;
    void showStartText(const QString &startText) override;
    void showFileProgress(const QString &importText, const QString &mediaText) override;
    void beginRepairSheet(const QString &startText) override;
    void setProgressValue(double percent) override;
    void endSheet() override;
    void showMessage(const Message &message) override;
    void runDVDChoice(const QString &discPath, std::function<void()> done) override;

    // What is open now (tests and accessibility); null otherwise.
    QFileDialog *panel() const;
    MediaLoaderSheet *sheet() const { return m_sheet; }

private:
    QWidget *parentWindow() const;
    MediaLoaderSheet &ensureSheet();

    QPointer<QWidget> m_parent;
    QPointer<QFileDialog> m_panel;
    QPointer<MediaLoaderSheet> m_sheet;
    DVDChoiceRunner m_dvdChoice;
    QObject m_context; // callbacks die with the presenter
};
