#pragma once

#include "RowSubtitles.h"

#include <QWidget>

class CustomHighLightTableView;
class MGCheckButton;
class MGHoverButton;
class QLabel;
class QStandardItemModel;

// The content of the Subtitle tab's track window: "No Subtitle", "Keep all subtitle track(s)", the
// list of added files (newest first) and embedded streams (last first) with a check mark on the one
// in use, and "Add". It shows what it is given and reports clicks; the tab decides.
class SubtitleTrackListView : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitleTrackListView(QWidget *parent = nullptr);

    // The item's rows, the state of the two boxes and the keep tip that fits the item's tracks. Without
    // any subtitle only "No Subtitle" and "Add" show.
    void showTracks(const RowSubtitles &tracks, const IM_MediaItem &item);
    void selectRow(int row);

    CustomHighLightTableView *table() const { return m_table; }
    MGCheckButton *noSubtitleButton() const { return m_noSubtitle; }
    MGCheckButton *keepAllButton() const { return m_keepAll; }
    MGHoverButton *keepTipButton() const { return m_keepTip; }
    MGHoverButton *addButton() const { return m_add; }
    // The list part is shown (the item has subtitles).
    bool showsList() const { return m_hasRows; }

Q_SIGNALS:
    void rowChosen(int row);
    void noSubtitleClicked();
    void keepAllClicked();
    void addClicked();

private:
    QStandardItemModel *m_model = nullptr;
    CustomHighLightTableView *m_table = nullptr;
    MGCheckButton *m_noSubtitle = nullptr;
    MGCheckButton *m_keepAll = nullptr;
    MGHoverButton *m_keepTip = nullptr;
    MGHoverButton *m_embedTip = nullptr;
    QLabel *m_listLabel = nullptr;
    QLabel *m_embedLabel = nullptr;
    MGHoverButton *m_add = nullptr;
    bool m_hasRows = false;
    bool m_filling = false;
};
