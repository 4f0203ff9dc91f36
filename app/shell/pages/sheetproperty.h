// A page of a tabbed pane: its titles and the window it holds, and the list of pages of one
// pane with the rules by which pages are added, replaced, closed and selected.
//
// SheetProperty owns its page window and, in the main view, the bar (CSheetBase) that hosts
// it; destroying the page destroys the window, then the bar. SheetList is the pane's model:
// the pages in tab order and the current index (-1 for none); the panes (CLeftView,
// CDorvaneView) keep their tab bars in step with it. User-interface thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace dorvane {

class SheetPageWindow;

// Page types: list pages (layouts and list commands apply), the tree pages, and pictures (the
// relationship map), on which no list command applies.
inline constexpr int kListPage = 0;
inline constexpr int kTreePage = 1;
inline constexpr int kImagePage = 2;
// Tab titles longer than this many characters are cut and get "...".
inline constexpr size_t kTabTitleLength = 14;
// SelectTab's index for the last tab.
inline constexpr int kLastTab = 4096;

class SheetProperty {
 public:
  // titleFormat: a format with "%s" for the title, or a text appended to it.
  SheetProperty(std::string title, std::string titleFormat, std::unique_ptr<SheetPageWindow> page, int type);
  virtual ~SheetProperty();
  SheetProperty(const SheetProperty&) = delete;
  SheetProperty& operator=(const SheetProperty&) = delete;

  std::string GetTitle() const;
  std::string GetTabTitle() const;
  void AppendSuffix(const std::string& text) { suffix_ += text; }
  const std::string& GetSuffix() const { return suffix_; }
  int GetType() const { return type_; }
  SheetPageWindow* GetDialog() const { return page_.get(); }
  // The bar when there is one, else the page's window: what is shown, hidden and moved.
  QWidget* GetHostWnd() const;
  QWidget* GetSheetBase() const { return bar_.get(); }
  // Makes the bar the host of the page window; the page owns the bar from then on.
  void SetSheetBase(std::unique_ptr<QWidget> bar);
  // A list page's copy around a copy of its list window; null for other pages or a list that
  // cannot be copied.
  std::unique_ptr<SheetProperty> Duplicate() const;

 private:
  std::string title_;
  std::string format_;
  std::string suffix_;
  int type_;
  std::unique_ptr<QWidget> bar_;               // destroyed after the page window
  std::unique_ptr<SheetPageWindow> page_;
};

// The suffix a page gets when its list is filtered: in place (appended to the page), and for
// the copy filtered into a new tab.
std::string InPlaceFilterSuffix(const std::string& currentSuffix);
std::string NewTabFilterSuffix(const std::string& currentSuffix);

class SheetList {
 public:
  int Count() const { return static_cast<int>(pages_.size()); }
  SheetProperty* At(int index) const;
  int Current() const { return current_; }
  SheetProperty* CurrentPage() const { return At(current_); }
  int IndexOf(const SheetPageWindow* page) const;

  // The tree pane's rule: a page whose tab title equals the new one's is replaced in its place
  // (the old page is deleted); else the page is appended. The page becomes current; answers
  // its index and whether it replaced one.
  int AddByTabTitle(std::unique_ptr<SheetProperty> page, bool* replaced = nullptr);
  // The main view's rule: with replace, a page whose full title equals the new one's is
  // replaced in its place; else the page is appended.
  int Open(std::unique_ptr<SheetProperty> page, bool replace, bool* replaced = nullptr);
  // Removes the page at the index (deleting it); the previous tab, or the first, becomes
  // current; -1 when none is left. False for an index outside.
  bool Close(int index);
  void CloseAll();
  // Negative does nothing; kLastTab means the last; an index past the end does nothing.
  bool Select(int index);

  // Ctrl+Tab (forwards) and Ctrl+Shift+Tab: moves the current index; past the last or before
  // the first tab the pane hands the focus on.
  enum class Step { NoTabs, Moved, PastLast, BeforeFirst };
  Step Next(bool backwards);

 private:
  int Place(std::unique_ptr<SheetProperty> page, int match, bool* replaced);

  std::vector<std::unique_ptr<SheetProperty>> pages_;
  int current_ = -1;
};

}  // namespace dorvane
