#pragma once

#include <QDialog>
#include <QStringList>

class MGHoverButton;
class QLabel;

// Where a user finds what to attach to a problem report. There is no feedback service to send to:
// the window lists the product's log files and opens their folder.
class FeedBack : public QDialog
{
    Q_OBJECT
public:
    explicit FeedBack(QWidget *parent = nullptr);

    // The files to list; the first one's folder is the one the button opens.
    void addProductLogPaths(const QStringList &paths);
    QStringList productLogPaths() const { return m_paths; }
    // Forgets the listed files.
    void resetFeedback();
    // 1 dark, 2 light.
    void setThemeStyle(int style);
    // Centres the window over the rectangle (screen coordinates).
    void setFrameOriginWithParentRect(const QRect &parentRect);
    // Opens the folder of the logs with the desktop's file manager.
    void openLogFolder();

    // The logs this product writes, in the order they are listed.
    static QStringList defaultLogPaths();

private:
    void refresh();

    QStringList m_paths;
    QLabel *m_text = nullptr;
    MGHoverButton *m_openFolder = nullptr;
    MGHoverButton *m_close = nullptr;
};
