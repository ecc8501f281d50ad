#pragma once

#include "ControlOrigin.h"
#include "MGTextFieldCell.h"
#include "ObserverToken.h"

#include <QLineEdit>

#include <optional>

// A token field whose background is drawn by an inner skinned text field look. Only a field placed by
// a layout has that inner look; one made in code draws no background, answers its style as 0 and
// ignores the look setters. The tokens are the comma-separated parts of the text.
class MGTokenTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit MGTokenTextField(QWidget *parent = nullptr, ControlOrigin origin = ControlOrigin::FromLayout);

    QStringList tokens() const;
    void setTokens(const QStringList &tokens);

    bool hasInnerCell() const { return inner_.has_value(); }
    void setDrawMode(int mode);
    void setStyle(uint style);
    uint style() const;
    void setStyleLink(uint style) { setStyle(style); }
    uint styleLink() const { return style(); }
    QString imageName() const;
    void setImageName(const QString &sheet);
    QString normalBGImageSliceName() const;
    void setNormalBGImageSliceName(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColours();

    std::optional<MGTextFieldCell> inner_;
    ObserverToken themeObserver_;
};
