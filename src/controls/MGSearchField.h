#pragma once

#include "MGTextFieldCell.h"
#include "ObserverToken.h"

#include <QLineEdit>

class QAction;

// The skinned search field: the skin's field background, a search button at the left and a cancel
// button at the right (shown while there is text), the localised placeholder "Search", text and caret
// in the theme's text colour, no focus ring. Return or the search button reports the text.
class MGSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit MGSearchField(QWidget *parent = nullptr);

    // The slices of the two buttons and the colours, taken from the current skin and theme.
    void theme();

    void setDrawMode(int mode);
    int drawMode() const { return drawMode_; }
    void setImageName(const QString &sheet) { imageName_ = sheet; }
    QString imageName() const { return imageName_; }
    void setNormalSliceName(const QString &name) { normalSliceName_ = name; }
    QString normalSliceName() const { return normalSliceName_; }
    void setHighlightSliceName(const QString &name) { highlightSliceName_ = name; }
    QString highlightSliceName() const { return highlightSliceName_; }

    // Draws a slice of the field's sheet into a rectangle (whole, three or nine parts by the draw mode).
    void drawWithSliceName(QPainter &painter, const QString &slice, const QRectF &frame) const;

    QAction *searchAction() const { return search_; }
    QAction *cancelAction() const { return cancel_; }

Q_SIGNALS:
    void searchRequested(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int drawMode_ = 1;
    QString imageName_ = QStringLiteral("MainSlice");
    QString normalSliceName_, highlightSliceName_;
    MGTextFieldCell inner_;
    QAction *search_;
    QAction *cancel_;
    ObserverToken themeObserver_;
};
