#pragma once

#include "MediaOptionsModel.h"
#include "ZQMediaDownloadTask.h"
#include "ZQMediaDownloadTaskObserver.h"

#include <QDialog>
#include <QPointer>

class MGCheckButton;
class MGHoverButton;
class QComboBox;
class QLabel;
class QTableWidget;
class ZQMediaDownloadTaskDispatcher;

// The window in which the user chooses what to download from one page before the download starts:
// it has the engine analyse the page, lists the resolutions with their format and size, offers MP3,
// the page's subtitles in one language, and a box that makes the choice the default. Answers 1 for
// Download, 0 when closed, -1 when the analysis failed.
class MediaOptionsWndCtrl : public QDialog, public ZQMediaDownloadTaskObserver
{
    Q_OBJECT
public:
    MediaOptionsWndCtrl(ZQMediaDownloadTaskDispatcher *dispatcher, QWidget *parent = nullptr);
    ~MediaOptionsWndCtrl() override;

    int showModalWithURL(const QString &url, const QString &browser);
    // Starts the analysis without running the window (showModalWithURL does both).
    void startAnalysis(const QString &url, const QString &browser);

    int getVideoResolution() const;
    QString getVideoFormat() const;
    QString getSubtitleCode() const;
    ZQMediaDownloadTaskPtr curTask() const { return m_curTask; }
    const MediaOptionsModel &model() const { return m_model; }

    QTableWidget *videoTable() const { return m_tvVideoSelect; }
    QTableWidget *audioTable() const { return m_tblvAudioSelect; }
    MGHoverButton *downloadButton() const { return m_btnDownload; }
    MGCheckButton *defaultCheckBox() const { return m_chkDefault720P; }
    MGCheckButton *subtitleCheckBox() const { return m_chkBtnSubtitle; }
    QComboBox *languageMenu() const { return m_pullBtnLanguage; }
    QString titleText() const;
    qint64 chosenVideoRow() const { return m_tableViewCheckIndex; }
    qint64 chosenAudioRow() const { return m_tableViewAudioCheckIndex; }
    void chooseRow(bool audio, int row);
    void clickDownload();
    void clickYouTubeAutoMode();
    void closeWindowWithCode(int code);

    void mediaDownloadSniffingDidCompleted(ZQMediaDownloadTask &task) override;
    void mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &task, const FetchError *error) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void loadMediaFinish(int code);
    void reloadTables();
    void selectSubtitleCodes();

    QPointer<ZQMediaDownloadTaskDispatcher> m_dispatcher;
    ZQMediaDownloadTaskPtr m_curTask;
    std::optional<ZQMediaSniffingResult> m_snifferResult;
    MediaOptionsModel m_model;
    QString m_url;
    QString m_browser;
    qint64 m_tableViewCheckIndex = -1;
    qint64 m_tableViewAudioCheckIndex = -1;
    bool m_isWinClose = false;
    int m_code = 0;

    QLabel *m_lblMediaTitle = nullptr;
    QLabel *m_lblMediaDuration = nullptr;
    QTableWidget *m_tvVideoSelect = nullptr;
    QTableWidget *m_tblvAudioSelect = nullptr;
    MGCheckButton *m_chkBtnSubtitle = nullptr;
    QComboBox *m_pullBtnLanguage = nullptr;
    MGCheckButton *m_chkDefault720P = nullptr;
    MGHoverButton *m_btnDownload = nullptr;
    QLabel *m_busy = nullptr;
};
