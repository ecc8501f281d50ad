#pragma once

#include <QPointer>
#include <QWidget>

class DownloadingViewCtr;

// The Download page as the main window uses it: its list of running downloads and whether anything
// runs or records. The downloader itself is not in this build: the page says so and lists the
// requests it was handed.
class DownloadViewCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadViewCtrl(QWidget *parent = nullptr);

    // Shows the list of running downloads.
    void changeToDownloadingView();
    bool isShowingDownloadingView() const;
    DownloadingViewCtr *downloadingViewCtr() const { return m_downloading; }
    bool isHasTask() const { return false; }
    bool isRecording() const { return false; }

private:
    QPointer<DownloadingViewCtr> m_downloading;
};
