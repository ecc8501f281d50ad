#pragma once

#include "DownloadedItemRowLook.h"
#include "ObserverToken.h"

#include <QElapsedTimer>
#include <QWidget>

class DownloadedActionDelegate;
class SkinButton;

// The strip of action buttons on the row under the mouse in a list of finished files. Each list has
// one and moves it from row to row (the row it sits on is its delegate). It only reports which button
// was pressed, as an action code; the row and the list decide what happens.
//
// The pause button swaps between pause (code 5) and resume (code 4) on every press, whether or not
// anyone listens, and ignores a second press that follows the first too closely.
class DownloadedActionViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadedActionViewCtrl(QWidget *parent = nullptr);
    ~DownloadedActionViewCtrl() override;

    DownloadedActionDelegate *delegate() const { return delegate_; }
    // Not owned; the owner clears it before it goes.
    void setDelegate(DownloadedActionDelegate *delegate) { delegate_ = delegate; }
    bool bTransfer() const { return bTransfer_; }
    void setBTransfer(bool on) { bTransfer_ = on; }

    // Which of Delete, Converter and transfer show.
    void displayWithDownloaed();
    void displayWithOnlyDelete();
    void displayWithConverter();
    void displayWithConverterFinish();
    void displayWithConvertering();
    void displayWith(DownloadedItemRowLook::ActionLayout layout);
    DownloadedItemRowLook::ActionLayout layout() const { return layout_; }

    // Re-skins the buttons for the current theme.
    void theme();

    SkinButton *deleteButton() const { return deleteButton_; }
    SkinButton *converterButton() const { return converterButton_; }
    SkinButton *transferButton() const { return transferButton_; }
    SkinButton *pauseButton() const { return pauseButton_; }
    SkinButton *stopButton() const { return stopButton_; }
    // The pause button now resumes.
    bool pauseButtonResumes() const { return resumes_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void send(int type);
    void setPauseAction();
    void setStartAction();
    void clickPause();
    void place();

    DownloadedActionDelegate *delegate_ = nullptr;
    bool bTransfer_ = false;
    bool resumes_ = false;
    DownloadedItemRowLook::ActionLayout layout_ = DownloadedItemRowLook::ActionLayout::Downloaded;
    SkinButton *deleteButton_;
    SkinButton *converterButton_;
    SkinButton *transferButton_;
    SkinButton *pauseButton_;
    SkinButton *stopButton_;
    QElapsedTimer lastPause_;
    ObserverToken themeObserver_;
};
