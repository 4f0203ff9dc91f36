/*
 * Shows the links of a requirement as a sorted list with an entry area, and adds, changes and
 * deletes them at once. The base page drives it: ReadItems supplies the items, RowTexts,
 * DecorateRow and SortKey present them, and LoadEntry and ResetEntry fill or clear the fields.
 * Update and Delete work on the selected row or, in add mode, on a new item, and report the result
 * back to the base. All of them depend on files_, the list object from the last ReadItems, which
 * is null until a requirement has supplied one.
 */
#include "editor/requestfile.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/colorlistctrl.h"
#include "controls/colorref.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "controls/xfiledialog.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"

namespace dorvane {

namespace {

namespace com = valdo::com;
using tessaly::_FileItem;

constexpr uint32_t kFileEnterName = 168;
constexpr uint32_t kFileEnterPath = 201;
constexpr uint32_t kFileUnexpected = 502;
constexpr uint32_t kFileRemoveFailed = 407;
constexpr uint32_t kFileAllFilesFilter = 143;
constexpr uint32_t kFileChooserTitle = 689;
// A COLORREF keeps red in its lowest byte and blue in the third, the reverse of the usual RGB
// notation.
constexpr COLORREF kFileChangedColor = 0x0000FF;  // red

// One static object is handed to every page of this class, so it outlives the single page and is
// created on first use.
ListSortFlags& FileSortFlags() {
  static ListSortFlags flags(4);
  return flags;
}

CXEdit* FileEdit(QWidget* parent, const char* id) {
  auto* edit = new CXEdit(parent);
  edit->setObjectName(id);
  return edit;
}

// The row methods use the result without a null check; this relies on ReadItems putting nothing
// but file items into the list.
com::ComPtr<_FileItem> FileOf(com::IDispatch& item) { return com::ComPtr<com::IDispatch>(&item).As<_FileItem>(); }

QString FileText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CRequestFile::CRequestFile(int templateId, EditorController& editor, QWidget* parent)
    : CListEntryPage(templateId, "Files", editor, FileSortFlags(), parent) {
  m_nSplitterMinTop = 120;
  m_nSplitterMinBottom = 80;
  m_strPageName = "File";

  auto* above = new QWidget(this);
  auto* below = new QWidget(this);
  auto* grid = new QGridLayout(above);
  grid->setContentsMargins(9, 9, 9, 3);
  // The fields are created with the page as parent, but adding them to the grid moves them under
  // the upper widget. A recursive findChild on the page still reaches them.
  name_ = FileEdit(this, "1068");
  fileId_ = FileEdit(this, "1062");
  path_ = FileEdit(this, "1008");
  QPushButton* browse = MakePageButton(this, "1049", "Browse");
  grid->addWidget(new QLabel("Name:", this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel("File ID:", this), 0, 2);
  grid->addWidget(fileId_, 0, 3, 1, 2);
  grid->addWidget(new QLabel("Path / URL:", this), 1, 0);
  grid->addWidget(path_, 1, 1, 1, 3);
  grid->addWidget(browse, 1, 4);
  grid->addWidget(new QLabel("Note:", this), 2, 0, 1, 5);
  box_ = new CXEditBox(Session(), this);
  box_->setObjectName("1004");
  box_->SetNotifyID(1004);
  grid->addWidget(box_, 3, 0, 1, 5);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* lower = new QGridLayout(below);
  lower->setContentsMargins(9, 3, 9, 9);
  QPushButton* open = MakePageButton(this, "1058", "&Open");
  lower->addLayout(MakeEntryButtons("File list:", {open}), 0, 0);
  links_ = new CColorListCtrl(this);
  SetupPageList(*links_, "1002", {177, 230, 231, 232});
  lower->addWidget(links_, 1, 0);
  lower->setRowStretch(1, 1);
  // The list and the entry widgets must exist by now, since the base receives their pointers here.
  SplitInto(above, below, {480, 400}, 200);
  SetList(links_, "Files", {30, 60, 121, 182});
  SetEntryWidgets(box_, name_);

  connect(browse, &QPushButton::clicked, this, &CRequestFile::OnButtonBrowse);
  connect(open, &QPushButton::clicked, this, &CRequestFile::OnButtonOpen);
  // Qt emits textChanged for SetText from code as well as for typing, so code that fills a field
  // must reckon with this handler, as OnButtonBrowse does with Filling.
  for (CXEdit* edit : {name_, fileId_, path_}) connect(edit, &QLineEdit::textChanged, this, [this] { MarkEntryModified(); });
  connect(box_, &CXEditBox::editChanged, this, [this] { MarkEntryModified(); });
  SetEntryButtons(0);
}

CRequestFile::~CRequestFile() = default;

// The old list is dropped first, so that a failed or empty load cannot leave Update or Delete
// working on the previous requirement's links. No requirement is a valid empty page and returns
// true; a requirement without a list object disables the entry and returns false.
bool CRequestFile::ReadItems(tessaly::_Requirement* requirement, Items& items) {
  files_ = nullptr;
  if (!requirement) return true;
  files_ = requirement->GetFileItemList();
  if (!files_) {
    // Open is looked up by its object name because the page keeps no member for it.
    DisableEntry({name_, fileId_, path_, findChild<QPushButton*>("1058")});
    return false;
  }
  for (int32_t i = 0, n = files_->Count(); i < n; ++i) items.emplace_back(files_->GetAt(i));
  return true;
}

// The order File ID, Name, address, Note has to match the column numbers in SortKey, or a click on
// one heading would sort by another column.
QStringList CRequestFile::RowTexts(com::IDispatch& item) {
  com::ComPtr<_FileItem> f = FileOf(item);
  return {FileText(f->get_FileID()), FileText(f->get_Name()), FileText(f->get_Address()), FileText(f->get_Note())};
}

void CRequestFile::DecorateRow(int row, com::IDispatch& item) {
  // The normal colour is set explicitly too, so a row that was red returns to it when it is
  // decorated again.
  links_->SetItemTextColor(row, FileOf(item)->IsNew() ? kFileChangedColor : GetSysColorRef(SystemColor::WindowText));
}

std::string CRequestFile::SortKey(com::IDispatch& item, int column) {
  com::ComPtr<_FileItem> f = FileOf(item);
  switch (column) {
    case 0: return f->get_FileID();
    case 1: return f->get_Name();
    case 2: return f->get_Address();
    case 3: return f->get_Note();
    // An unknown column gives each row the same empty key, so it sets no order between them.
    default: return {};
  }
}

void CRequestFile::LoadEntry(com::IDispatch& item) {
  com::ComPtr<_FileItem> f = FileOf(item);
  fileId_->SetText(FileText(f->get_FileID()));
  name_->SetText(FileText(f->get_Name()));
  path_->SetText(FileText(f->get_Address()));
  box_->SetText(FileText(f->get_Note()));
}

void CRequestFile::ResetEntry() {
  for (CXEdit* edit : {path_, name_, fileId_}) edit->SetText(QString());
  box_->SetText(QString());
}

// Serves both adding and changing. Name is checked before path, and each check is just for
// emptiness: with name "Spec" and no path the second message appears and nothing is created; a
// single space would pass. File ID and note may stay empty.
void CRequestFile::OnButtonUpdate() {
  if (name_->GetText().isEmpty()) {
    ShowMessageBox(ResourceString(kFileEnterName));
    return;
  }
  if (path_->GetText().isEmpty()) {
    ShowMessageBox(ResourceString(kFileEnterPath));
    return;
  }
  // Without a list (a requirement not yet stored) there is nothing to add to.
  if (!files_) return;
  // Add mode asks the list for a fresh item; otherwise the item behind the entry's row is changed
  // in place.
  com::ComPtr<_FileItem> f = entry_.IsAddMode() ? files_->AddNew() : ItemAt<_FileItem>(entry_.Row());
  if (!f) {
    ShowMessageBox(ResourceString(kFileUnexpected));
    TraceLog("CRequestFile::OnButtonAdd NG2");
    return;
  }
  f->put_FileID(fileId_->GetText().toStdString());
  f->put_Name(name_->GetText().toStdString());
  f->put_Address(path_->GetText().toStdString());
  f->put_Note(box_->GetText().toStdString());
  // The values set above are stored by this call. On failure the method ends without
  // StoreSucceeded, and the item's last error goes to the base with a format that takes one
  // string.
  if (!f->Update()) {
    StoreFailed(f->GetLastError(), "CRequestFile::OnButtonUpdate Update() ERROR [%s]");
    return;
  }
  StoreSucceeded(f, f->get_TLAID(), true);
}

// In add mode there is no stored item, so nothing happens. The key is the address held by the
// item, not the text in the path field: if the link is "a.txt" and the field now reads "b.txt",
// "a.txt" is deleted.
void CRequestFile::OnButtonDelete() {
  com::ComPtr<_FileItem> f = entry_.IsAddMode() ? nullptr : ItemAt<_FileItem>(entry_.Row());
  if (!f || !files_) return;
  if (!files_->DeleteByName(f->get_Address())) {
    ShowMessageBox(ResourceString(kFileRemoveFailed));
    return;
  }
  // The item pointer is still held here, so its id can be read after the deletion to tell the base
  // which row to remove.
  RemoveSucceeded(f->get_TLAID());
}

void CRequestFile::OnButtonBrowse() {
  // OFN_NODEREFERENCELINKS makes choosing a shortcut return the path of the .lnk file itself
  // instead of its target.
  CXFileDialog dialog(true, QString(), QString(), OFN_HIDEREADONLY | OFN_NODEREFERENCELINKS,
                      FileText(ResourceString(kFileAllFilesFilter)), this);
  dialog.SetTitle(kFileChooserTitle);
  // Cancelling leaves both the path and the modified state as they were.
  if (dialog.DoModal() != valdo::win::IDOK) return;
  Filling([&] { path_->SetText(dialog.GetPathName()); });
  // The same path chosen again counts as a change too.
  MarkEntryModified();
}

void CRequestFile::OnButtonOpen() {
  const std::string path = path_->GetText().toStdString();
  if (path.empty()) {
    ShowMessageBox(ResourceString(kFileEnterPath));
    return;
  }
  // The callback is optional; without one the button has no effect.
  if (Editor().Context().openFileLink) Editor().Context().openFileLink(path);
}

}  // namespace dorvane

#include "moc_requestfile.cpp"
