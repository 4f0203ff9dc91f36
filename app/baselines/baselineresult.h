// CBaselineResult: the window that shows a comparison of a baseline with the model.
//
// On the left a tree of the compared packages and requirements, those that differ in red; on
// the right, for the selected item, a table of its differences (attribute, baseline value,
// model value) or one line of text (its status, or a message for the whole comparison). The
// content comes from CBaselineResultReader and never changes after loading. The window is
// modeless and frees itself when closed, storing its size and the tree pane's width in the
// profile. Any number may be open at once. User-interface thread only.
#pragma once

#include <QDialog>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "baselines/baselineresultreader.h"

class QLabel;
class QSplitter;
class QStackedWidget;

namespace valdo::ui {
class ReportControl;
}

namespace dorvane {

class CDorvaneData;

// The reader's context of the open project: its category element types and the tool's version.
BaselineComparisonContext ComparisonContextOf(CDorvaneData& data);

// The tree pane: compared elements, each drawn in its colour unless selected.
class CBaselineResultTree : public QTreeWidget {
 public:
  explicit CBaselineResultTree(QWidget* parent = nullptr);
  void SetItemColor(QTreeWidgetItem* item, const QColor& color);
  // The colour stored for the item; invalid when none is (the normal text colour).
  QColor ItemColor(QTreeWidgetItem* item) const;
};

// The right pane: a word-wrapped text (1160) or the three-column table (1423).
class CBaselineResultListView : public QWidget {
 public:
  explicit CBaselineResultListView(QWidget* parent = nullptr);
  void ShowText(const std::string& text);
  void ShowList(const CBaselineResultDiffList& list);
  QLabel* Text() const { return m_pText; }
  valdo::ui::ReportControl* Report() const { return m_pReport; }
  bool ShowsReport() const;

 private:
  QStackedWidget* m_pStack;
  QLabel* m_pText;
  valdo::ui::ReportControl* m_pReport;
};

// The frame: a splitter of the tree and the right pane over one comparison.
class CBaselineResultFrame : public QWidget {
 public:
  CBaselineResultFrame(BaselineComparisonContext context, QWidget* parent);
  bool SetFile(const std::string& path);
  void ClearTree();
  void OnSelectItem(QTreeWidgetItem* item);
  void SetFont(const QFont& font);
  // Stores the tree pane's width ("BaselineResultFrmCX").
  void StoreTreeWidth();
  CBaselineResultTree* Tree() const { return m_pTree; }
  CBaselineResultListView* ListView() const { return m_pListView; }
  QSplitter* Splitter() const { return m_pSplitter; }
  const CBaselineResultReader& Reader() const { return m_reader; }
  void SetWhileLoading(std::function<void()> call) { m_reader.SetWhileLoading(std::move(call)); }

 private:
  QTreeWidgetItem* AddItems(int index, QTreeWidgetItem* parent);

  CBaselineResultReader m_reader;
  QSplitter* m_pSplitter;
  CBaselineResultTree* m_pTree;
  CBaselineResultListView* m_pListView;
};

class CBaselineResult : public QDialog {
 public:
  CBaselineResult(BaselineComparisonContext context, QWidget* parent);
  // Appends " [title]" to the caption and reads the comparison file; the caller shows the
  // window on true and deletes it on false.
  bool ShowResult(const std::string& path, const std::string& title);
  CBaselineResultFrame* Frame() const { return m_pFrame; }

  static constexpr const char* kCaption = "Baseline Compare Result";

 protected:
  void done(int result) override;

 private:
  CBaselineResultFrame* m_pFrame;
  bool m_bSizesStored = false;
};

}  // namespace dorvane
