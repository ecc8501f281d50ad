#pragma once

#include <QStringList>
#include <QWidget>

class DragView;

class DragViewDelegate
{
public:
    virtual ~DragViewDelegate() = default;
    virtual void dragViewDidDragEnd(DragView *, const QStringList &files) { (void)files; }
};

// An invisible drop target for files: a drag is accepted when one of its paths is an existing folder
// (with folders supported) or has an accepted extension (a path that does not exist is judged by its
// extension). Every drop is handed to the delegate with all its paths.
class DragView : public QWidget
{
    Q_OBJECT
public:
    explicit DragView(QWidget *parent = nullptr);

    // Appends accepted extensions (lower case, without the dot).
    void setSupportFileType(const QStringList &extensions);
    void setSupportFolder(bool support) { supportFolder_ = support; }
    void setDelegate(DragViewDelegate *delegate) { delegate_ = delegate; }
    DragViewDelegate *delegate() const { return delegate_; }

    // The decision for a list of dragged paths.
    static bool acceptsPaths(const QStringList &paths, const QStringList &extensions, bool supportFolder);
    bool acceptsPaths(const QStringList &paths) const { return acceptsPaths(paths, fileType_, supportFolder_); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    DragViewDelegate *delegate_ = nullptr;
    QStringList fileType_;
    bool supportFolder_ = false;
};
