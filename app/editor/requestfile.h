// CRequestFile: the "Files" page: the documents and addresses linked to the requirement. The
// list ("1002", a colour list) shows File ID, Name, Path/URL and Note of each link, in red when
// the linked file (or the model item a "UML:" address names) changed after the link was
// stored; the entry holds Name ("1068"), File ID ("1062", may stay empty), Path/URL ("1008")
// with Browse ("1049") and the note ("1004"). Open ("1058") hands the typed path, stored or
// not, to the main window's opening of links; the page itself starts nothing.
//
// Links are written at once through the library's file objects, created in the list object
// read at the last load, and deleted by their path. GUI thread only.
#pragma once

#include "editor/listentrypage.h"

namespace tessaly {
struct _FileItemList;
}

namespace dorvane {

class CColorListCtrl;
class CXEdit;
class CXEditBox;

class CRequestFile : public CListEntryPage {
  Q_OBJECT

 public:
  CRequestFile(int templateId, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestFile() override;

  int GetImageIndex() const override { return 3; }

  void OnButtonUpdate() override;
  void OnButtonDelete() override;
  void OnButtonBrowse();
  void OnButtonOpen();

  CColorListCtrl* Links() const { return links_; }
  CXEdit* NameEdit() const { return name_; }
  CXEdit* FileIdEdit() const { return fileId_; }
  CXEdit* PathEdit() const { return path_; }
  CXEditBox* Note() const { return box_; }

 protected:
  bool ReadItems(tessaly::_Requirement* requirement, Items& items) override;
  QStringList RowTexts(valdo::com::IDispatch& item) override;
  void DecorateRow(int row, valdo::com::IDispatch& item) override;
  std::string SortKey(valdo::com::IDispatch& item, int column) override;
  void LoadEntry(valdo::com::IDispatch& item) override;
  void ResetEntry() override;

 private:
  CXEdit* name_ = nullptr;
  CXEdit* fileId_ = nullptr;
  CXEdit* path_ = nullptr;
  CXEditBox* box_ = nullptr;
  CColorListCtrl* links_ = nullptr;
  valdo::com::ComPtr<tessaly::_FileItemList> files_;
};

}  // namespace dorvane
