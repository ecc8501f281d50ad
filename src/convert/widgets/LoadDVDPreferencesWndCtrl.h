#pragma once

#include "LoadDVDPreferences.h"

#include <QDialog>

#include <functional>

class MGCheckButton;
class MGHoverButton;
class QLabel;

// The sheet shown before a disc loads (while "ShowLoadDVDPreferencesWindow" is on): load the main
// movies only or all movies, and "Don't show again". It has no cancel: Load, Return, Escape and the
// close box all keep the choice shown and end the sheet, and the end is the owner's signal to load
// the disc. The owner may keep one and open it for every disc.
class LoadDVDPreferencesWndCtrl : public QDialog
{
    Q_OBJECT
public:
    using Completion = std::function<void(LoadDVDPreferences::Choice choice)>;

    // parent: the window the sheet covers.
    explicit LoadDVDPreferencesWndCtrl(QWidget *parent = nullptr);
    ~LoadDVDPreferencesWndCtrl() override;

    // Opens the sheet (window-modal) with the stored choice selected; completion runs once when it
    // ends, with the choice made.
    void beginSheet(Completion completion);
    // The Load button: keeps the choice and the "Don't show again" tick in the user defaults, ends the
    // sheet.
    void loadDVD();

    void reject() override;

    QLabel *titleLabel() const { return m_title; }
    MGCheckButton *mainMoviesButton() const { return m_mainMovies; }
    MGCheckButton *allMoviesButton() const { return m_allMovies; }
    MGCheckButton *dontShowAgainButton() const { return m_dontShowAgain; }
    MGHoverButton *loadButton() const { return m_load; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    LoadDVDPreferences::Choice selectedChoice() const;

    QLabel *m_title = nullptr;
    MGCheckButton *m_mainMovies = nullptr;
    MGCheckButton *m_allMovies = nullptr;
    MGCheckButton *m_dontShowAgain = nullptr;
    MGHoverButton *m_load = nullptr;
    Completion m_completion;
};
