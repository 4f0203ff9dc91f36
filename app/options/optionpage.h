// OptionPage: the base of every page of the options sheet (optiondialog.h).
//
// A page is a QWidget tab of the sheet. It makes its widgets on its first activation
// (MakeWidgets, then OnInitPage loads the values); a page that was never made takes no part in
// apply, cancel or sibling queries. Derived pages override the hooks they need:
//
//  - OnApply: write the page's values; false keeps the sheet open on this page.
//  - OnCancel: the sheet closes by Cancel; discard uncommitted edits.
//  - OnQueryCancel: may the sheet close by Cancel? Project pages ask QuerySiblings(0).
//  - OnKillActive: may the user leave this page (another tab, OK)? false stays.
//  - OnQuerySiblings(code, name): this page's answer to another page's question (codes in
//    optiondialog.h); 0 when the page has nothing to say.
//  - ApplyReadOnly: make the made widgets read-only; SetReadOnly may come before they exist.
//
// A page tells the sheet about an edit with SetModified (enables Apply) and asks the other
// pages with QuerySiblings. User-interface thread.
#pragma once

#include <QWidget>
#include <string>

namespace dorvane {

class COptionDialog;

class OptionPage : public QWidget {
  Q_OBJECT
 public:
  explicit OptionPage(QString caption, QWidget* parent = nullptr);
  ~OptionPage() override;

  const QString& Caption() const { return caption_; }
  bool IsMade() const { return made_; }
  // Makes the widgets and loads the values once; later calls do nothing.
  void EnsureMade();

  // Marks the page read-only; applied to the widgets now or when they are made.
  void SetReadOnly();
  bool IsReadOnly() const { return readOnly_; }

  virtual bool OnApply() { return true; }
  virtual void OnCancel() {}
  virtual bool OnQueryCancel() { return true; }
  virtual bool OnKillActive() { return true; }
  virtual intptr_t OnQuerySiblings(int code, const std::string& name);

  void SetSheet(COptionDialog* sheet) { sheet_ = sheet; }
  COptionDialog* Sheet() const { return sheet_; }

 protected:
  // Builds the page's widgets (child widgets of this page).
  virtual void MakeWidgets() = 0;
  // Loads the values into the made widgets.
  virtual void OnInitPage() {}
  virtual void ApplyReadOnly() {}

  void SetModified(bool modified = true);
  // The sheet's sibling query (0 without a sheet).
  intptr_t QuerySiblings(int code, const std::string& name = {});

 private:
  QString caption_;
  COptionDialog* sheet_ = nullptr;
  bool made_ = false;
  bool readOnly_ = false;
};

}  // namespace dorvane
