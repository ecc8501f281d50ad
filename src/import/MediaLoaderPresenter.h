#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

// What the import front end shows: the open panel, its progress sheet (loading and VOB repair), its
// messages and the disc-load choice. The front end decides, the presenter only shows. Everything
// answers through callbacks: nothing runs a nested event loop, so the front end's own state is never
// re-entered from inside a call.
//
// The defaults show nothing: a panel answers as if cancelled, the disc choice goes on at once.
class MediaLoaderPresenter
{
public:
    struct OpenPanel
    {
        QString startFolder;
        QStringList fileTypes; // lower- or upper-case extensions without a dot; empty: all files
        bool canChooseFolders = false;
        bool allowsMultipleSelection = false;
        bool foldersOnly = false; // a folder chooser
    };
    struct Message
    {
        QString text;
        QStringList details; // one line each, listed under the text (scrolling when many)
        QString note; // a link text under the message, empty for none
        QString noteUrl;
        QString button; // the one button's title
        QSize size; // empty: the message box's own size
    };

    virtual ~MediaLoaderPresenter() = default;

    // The sheet's Cancel button calls this.
    void setCancelAction(std::function<void()> action) { m_cancel = std::move(action); }

    // Asks for sources; done gets the chosen paths, empty when the panel was cancelled. done may run
    // later or at once.
    virtual void runOpenPanel(const OpenPanel &panel, std::function<void(const QStringList &chosen)> done)
    {
        (void)panel;
        done({});
    }
    // The progress sheet while files load: the start text shown, the bar busy, Cancel enabled.
    virtual void beginLoadSheet(const QString &startText) { (void)startText; }
    // Only the start text shown (the other two hidden).
    virtual void showStartText(const QString &startText) { (void)startText; }
    // The per-file texts shown instead of the start text.
    virtual void showFileProgress(const QString &importText, const QString &mediaText)
    {
        (void)importText;
        (void)mediaText;
    }
    // The progress sheet while damaged VOB files are repaired: a bar with a value.
    virtual void beginRepairSheet(const QString &startText) { (void)startText; }
    virtual void setProgressValue(double percent) { (void)percent; }
    virtual void endSheet() { }
    // A message sheet with one button over the window the import belongs to.
    virtual void showMessage(const Message &message) { (void)message; }
    // The disc-load choice (main movies or all movies) before a disc loads; done runs when it ends.
    virtual void runDVDChoice(const QString &discPath, std::function<void()> done)
    {
        (void)discPath;
        done();
    }

protected:
    void cancelClicked() const
    {
        if (m_cancel)
            m_cancel();
    }

private:
    std::function<void()> m_cancel;
};
