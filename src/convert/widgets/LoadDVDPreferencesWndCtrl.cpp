/*
 * Asks which movies of a disc to load and hands the answer to a completion. beginSheet stores the
 * completion, presets the buttons from the user defaults and opens the dialog without blocking.
 * Load, Return and reject() all lead to loadDVD, which saves the choice, closes the dialog and
 * then runs the completion. The dialog can be opened again afterwards, as each opening resets its
 * state.
 */
#include "LoadDVDPreferencesWndCtrl.h"

#include "DialogLook.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "ThemeColor.h"
#include "UserDefaults.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

LoadDVDPreferencesWndCtrl::LoadDVDPreferencesWndCtrl(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(Localizer::string(QStringLiteral("Load DVD Files...")));
    m_title = new QLabel(Localizer::string(QStringLiteral("Load DVD Files...")), this);
    m_mainMovies = new MGCheckButton(Localizer::string(QStringLiteral("Main Movies Only")), this);
    m_allMovies = new MGCheckButton(Localizer::string(QStringLiteral("All Movies")), this);
    for (MGCheckButton *radio : {m_mainMovies, m_allMovies}) {
        radio->setCheckBoxStyle(1);
        // Auto-exclusive buttons with the same parent form one group, so ticking one unticks the
        // other. The "Don't show again" box is left out of it and toggles on its own.
        radio->setAutoExclusive(true);
        radio->setTextColor(ThemeColor::color_B1B1B1());
    }
    m_dontShowAgain = new MGCheckButton(Localizer::string(QStringLiteral("Don't show again")), this);
    m_dontShowAgain->setTextColor(ThemeColor::color_E1E1E1());
    m_load = new MGHoverButton(this);
    m_load->setTitle(Localizer::string(QStringLiteral("Load")));
    m_load->setButtonDisplayType(3);
    m_load->setMinimumSize(90, 32);
    connect(m_load, &QAbstractButton::clicked, this, &LoadDVDPreferencesWndCtrl::loadDVD);

    m_title->setStyleSheet(DialogLook::textColorCss(ThemeColor::commonTextColor()));
    DialogLook::setBackground(*this, ThemeColor::windowBackgroundColor());

    auto *radios = new QHBoxLayout;
    radios->addWidget(m_mainMovies);
    radios->addWidget(m_allMovies);
    radios->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_dontShowAgain);
    bottom->addStretch(1);
    bottom->addWidget(m_load);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);
    column->addWidget(m_title);
    column->addLayout(radios);
    column->addLayout(bottom);
    setMinimumWidth(380);
}

LoadDVDPreferencesWndCtrl::~LoadDVDPreferencesWndCtrl()
{
    IM_Logger::error(QStringLiteral("LoadDVDPreferencesWndCtrl dealloced"));
}

void LoadDVDPreferencesWndCtrl::beginSheet(Completion completion)
{
    m_completion = std::move(completion);
    // The sheet only shows while the user wants to be asked, so the box starts unticked.
    m_dontShowAgain->setChecked(false);
    // Any stored value other than MainMoviesOnly selects All Movies.
    const auto stored = LoadDVDPreferences::storedChoice(UserDefaults::standard());
    (stored == LoadDVDPreferences::MainMoviesOnly ? m_mainMovies : m_allMovies)->setChecked(true);
    if (QWidget *host = parentWidget()) {
        const QRect frame = host->window()->frameGeometry();
        // The size must be settled before width() is used to centre the sheet: a 380 wide sheet
        // over a 1000 wide frame at x = 100 goes to x = 410.
        adjustSize();
        move(frame.x() + (frame.width() - width()) / 2, frame.y() + 28);
    }
    m_load->setFocus();
    open();
}

LoadDVDPreferences::Choice LoadDVDPreferencesWndCtrl::selectedChoice() const
{
    return m_mainMovies->isChecked() ? LoadDVDPreferences::MainMoviesOnly : LoadDVDPreferences::AllMovies;
}

void LoadDVDPreferencesWndCtrl::loadDVD()
{
    // Once the sheet has ended and its completion is used up, a further call stores nothing.
    if (!isVisible() && !m_completion)
        return;
    const auto choice = selectedChoice();
    LoadDVDPreferences::store(UserDefaults::standard(), choice, m_dontShowAgain->isChecked());
    hide();
    done(Accepted);
    // The member is emptied before the call, so the completion runs once and may itself call
    // beginSheet without its new completion being lost.
    if (auto completion = std::exchange(m_completion, {}))
        completion(choice);
}

// QDialog routes both Escape and the close box here, so this one override covers them.
void LoadDVDPreferencesWndCtrl::reject()
{
    // No cancel: closing the sheet loads the disc as chosen.
    loadDVD();
}

void LoadDVDPreferencesWndCtrl::keyPressEvent(QKeyEvent *event)
{
    // Keys other than Return and Enter go on to QDialog, which turns Escape into reject().
    if (!DialogLook::pressDefaultOnReturn(*event, *m_load))
        QDialog::keyPressEvent(event);
}
