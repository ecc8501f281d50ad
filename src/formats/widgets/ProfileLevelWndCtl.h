#pragma once

#include "ObserverToken.h"

#include <QDialog>

class MGPullDownButton;
class QLabel;

// The window in which the H.264 profile and level are chosen. Its items carry the numbers the
// encoding record stores as tags (profile 0 "Auto", 66, 77, 100; level 0 "Auto", 30 .. 51). The
// caller selects the record's tags, runs it and, once it has closed (its close box is the only way
// out), reads the selected tags.
class ProfileLevelWndCtl : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileLevelWndCtl(QWidget *parent = nullptr);

    // Shows the window modal over parent (hanging from its top, centred) and returns at once;
    // finished() tells when it closed. Without a parent it keeps its own place.
    void runModal(QWidget *parent);

    MGPullDownButton *cbxProfile() const { return m_profile; }
    MGPullDownButton *cbxLevel() const { return m_level; }

private:
    void applyTheme();

    QLabel *m_profileLabel = nullptr;
    QLabel *m_levelLabel = nullptr;
    MGPullDownButton *m_profile = nullptr;
    MGPullDownButton *m_level = nullptr;
    ObserverToken m_themeObserver;
};
