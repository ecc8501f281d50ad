#pragma once

#include <QWidget>

class IM_MediaItem;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class RowSubtitles;

// The content of a conversion row's subtitle window: the "No Subtitle" and "Keep all subtitle
// track(s)" radio buttons, the table of external files and embedded tracks, the export box and the
// Add and Edit buttons, with two tip buttons. It shows a RowSubtitles and reports clicks.
class SubtitleTrackWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitleTrackWindow(QWidget *parent = nullptr);

    void showSubtitles(const RowSubtitles &subtitles, const IM_MediaItem &item, bool exportChecked);

    QRadioButton *noSubtitleButton() const { return m_noSubtitle; }
    QRadioButton *keepAllButton() const { return m_keepAll; }
    QTableWidget *table() const { return m_table; }
    QCheckBox *exportBox() const { return m_export; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *editButton() const { return m_edit; }
    QToolButton *embedTipButton() const { return m_embedTip; }
    QToolButton *keepTipButton() const { return m_keepTip; }

Q_SIGNALS:
    void noSubtitleClicked();
    void keepAllClicked();
    void rowChosen(int row);
    void exportToggled(bool checked);
    void addClicked();
    void editClicked();

private:
    QRadioButton *m_noSubtitle = nullptr;
    QRadioButton *m_keepAll = nullptr;
    QToolButton *m_keepTip = nullptr;
    QLabel *m_embedLabel = nullptr;
    QToolButton *m_embedTip = nullptr;
    QTableWidget *m_table = nullptr;
    QCheckBox *m_export = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_edit = nullptr;
};
