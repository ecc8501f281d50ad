#pragma once

#include "MTMediaBrowserViewCell.h"

class MGCheckButton;
class MGHoverButton;

// The clip cell of the camcorder grid: the thumbnail, a check box under it (titled with the clip's
// output name) and a play button that shows while the pointer is over the cell.
class MTMediaBrowserItemView : public MTMediaBrowserViewCell
{
    Q_OBJECT
public:
    MTMediaBrowserItemView(int style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    explicit MTMediaBrowserItemView(QWidget *parent = nullptr);

    MGCheckButton *checkbox() const { return checkbox_; }
    MGHoverButton *playButton() const { return playButton_; }
    // Sets the box and its title (the clip's name) without reporting a change.
    void setChecked(bool checked);
    void setTitle(const QString &title);

    void reset() override;

protected:
    void layoutParts() override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void checkBoxStateChanged();
    void playButtonClicked();

    MGCheckButton *checkbox_ = nullptr;
    MGHoverButton *playButton_ = nullptr;
};
