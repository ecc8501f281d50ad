#pragma once

#include "AboutWindowContent.h"
#include "ObserverToken.h"

#include <QWidget>

class QLabel;
class ZQUrlLabel;

// The About window: the maker's brand, the application's name and version, the company's introduction,
// an optional "learn more" line, links to the home page and the product page, and the open-source
// libraries the application is built on with their licences. It is an ordinary window (close box
// only, Escape closes it too) that follows the theme while it is open.
class AboutWindowCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit AboutWindowCtrl(const AboutWindowContent &content = AboutWindowContent::fromApplication(),
                             QWidget *parent = nullptr);

    // Brings the window to the front, shown.
    void showWindow();
    // Restyles every text in the current theme's colours.
    void theme();

    QLabel *brandField() const { return displayBrand_; }
    QLabel *nameField() const { return displayName_; }
    QLabel *versionField() const { return displayVersion_; }
    QLabel *companyField() const { return companyInfo_; }
    QLabel *learnMoreField() const { return learnMore_; }
    QLabel *copyrightField() const { return copyright_; }
    // "Open-source libraries" and one line per library: its name and its licence.
    QLabel *librariesTitleField() const { return librariesTitle_; }
    QLabel *librariesField() const { return libraries_; }
    ZQUrlLabel *homePageLink() const { return homePage_; }
    ZQUrlLabel *productPageLink() const { return productPage_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutFields();

    QLabel *iconImageView_ = nullptr;
    QLabel *displayBrand_ = nullptr;
    QLabel *displayName_ = nullptr;
    QLabel *displayVersion_ = nullptr;
    QLabel *companyInfo_ = nullptr;
    QLabel *learnMore_ = nullptr;
    QLabel *copyright_ = nullptr;
    QLabel *librariesTitle_ = nullptr;
    QLabel *libraries_ = nullptr;
    ZQUrlLabel *homePage_ = nullptr;
    ZQUrlLabel *productPage_ = nullptr;
    ObserverToken themeObserver_;
};
