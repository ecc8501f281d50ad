#pragma once

#include "FSTabViewDelegate.h"
#include "FormatSelectModel.h"

#include <QWidget>

#include <functional>

class AGNSSplitView;
class BackgroundView;
class FormatDetailTCV;
class FormatSelectListView;
class FormatSelector;
class FSTabView;
class HoverTableView;
class KPXBox;
class MGHoverButton;
class MGSearchField;
class QLabel;
class QStandardItemModel;

// The content of the format picker: a tab strip (Recently, then the catalogue's top categories), a
// search field, the sub-category list on the left, the format list on the right and a bottom bar with
// "Create Custom". What it shows is FormatSelectModel's; this widget draws the model and turns clicks
// into the model's operations and the FormatSelector's calls.
//
// A click on a format row chooses it (after the codec check); moving the selection with the keyboard
// only selects. Format rows are plain buttons (FormatSelectListView), so assistive technology finds
// and presses them and their modify and delete buttons.
class FormatSelectViewCtrl : public QWidget, public FSTabViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 420;
    static constexpr int kCategoryListWidth = 148;
    static constexpr int kBottomBarHeight = 48;

    // What checkCodec() answers for a format (0: it can be encoded here); replaceable for tests.
    using CodecCheck = std::function<int(const FormatItem &format)>;

    explicit FormatSelectViewCtrl(EncFormatMgr *catalogue, QWidget *parent = nullptr);
    ~FormatSelectViewCtrl() override;

    FormatSelector *delegate() const { return m_delegate; }
    void setDelegate(FormatSelector *delegate) { m_delegate = delegate; }
    void setCodecCheck(CodecCheck check) { m_codecCheck = std::move(check); }

    FormatSelectModel &model() { return m_model; }
    void setFormatItemID(int formatID);
    int formatID() const { return m_model.formatID(); }

    // --- actions ---------------------------------------------------------------------------------
    // "Create Custom": the settings sheet on the first format of the sub-category (posted, so the
    // button's click returns before the modal sheet runs).
    void addCustom();
    void modify(int row);
    void deleteCustom(int row);
    void deleteRecently(int row);
    void updateFilter(const QString &text);
    void setAsRecently();
    // The codec check before a format is handed over; a refusal shows why.
    bool willSelectedFormatItem(const FormatItemPtr &format);

    // --- parts (tests and the gallery look at them) -----------------------------------------------
    FSTabView *tabview() const { return m_tabview; }
    AGNSSplitView *splitView() const { return m_splitView; }
    HoverTableView *tblvCategoryList() const { return m_tblvCategoryList; }
    FormatSelectListView *tblvFormatList() const { return m_tblvFormatList; }
    BackgroundView *bottomBar() const { return m_bottomBar; }
    MGSearchField *searchField() const { return m_filter; }
    MGHoverButton *addCustomButton() const { return m_btnAddCustom; }
    QWidget *noteView() const { return m_noteView; }
    KPXBox *shadow() const { return m_theShadow; }
    FormatDetailTCV *formatRow(int row) const;
    bool isCollapsed() const { return m_collapsed; }
    int categoryPaneWidth() const;

    // FSTabViewDelegate
    void tabviewDidSelectItem(FSTabView *tabView, FSTabViewItem *item) override;
    // A format row was clicked (or pressed through assistive technology).
    void formatRowClicked(int row);

private:
    void buildLayout();
    void setupTheme();
    void buildTabs();
    // Shows the model: the tab, both lists, their selection, the note and the Recently layout.
    void refresh();
    void reloadCategoryList();
    void reloadFormatList();
    void toggleRecently(bool recently);
    void categorySelectionChanged();
    void formatSelectedByKeyboard(int row);
    void selectFormatRowInTable(int row);

    FormatSelectModel m_model;
    FormatSelector *m_delegate = nullptr;
    CodecCheck m_codecCheck;
    bool m_syncing = false;
    bool m_collapsed = false;
    int m_lastExpandedWith = kCategoryListWidth;

    FSTabView *m_tabview = nullptr;
    MGSearchField *m_filter = nullptr;
    AGNSSplitView *m_splitView = nullptr;
    HoverTableView *m_tblvCategoryList = nullptr;
    FormatSelectListView *m_tblvFormatList = nullptr;
    QStandardItemModel *m_categoryRows = nullptr;
    QList<int> m_listedFormats; // the IDs the format rows show
    bool m_listedRecently = false;
    bool m_reloadRows = true;
    BackgroundView *m_bottomBar = nullptr;
    MGHoverButton *m_btnAddCustom = nullptr;
    KPXBox *m_theShadow = nullptr;
    QWidget *m_noteView = nullptr;
    QLabel *m_lblNote = nullptr;
    QLabel *m_imgNote = nullptr;
};
