#pragma once

#include <QDialog>

class MGHoverButton;
class QLabel;
class QLineEdit;

// The small window in which the user types or pastes a page address when the clipboard holds none.
// Download accepts an address of at least 9 characters that begins with "http://", "https://" or
// "www." (any case); anything else shows the tip and the window stays.
class PasteURLWndCtrl : public QDialog
{
    Q_OBJECT
public:
    explicit PasteURLWndCtrl(QWidget *parent = nullptr);

    // 1 when an address was accepted, 0 when the window was closed.
    int showModal();
    // The address as typed (nothing trimmed).
    QString getURL() const;

    QLineEdit *urlField() const { return m_txtURL; }
    MGHoverButton *downloadButton() const { return m_btnDownload; }
    bool isTipShown() const;
    void clickDownload();

private:
    QLabel *m_lblCopyURL = nullptr;
    QLineEdit *m_txtURL = nullptr;
    QLabel *m_txtTip = nullptr;
    MGHoverButton *m_btnDownload = nullptr;
};
