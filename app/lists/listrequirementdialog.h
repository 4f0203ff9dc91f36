// CListRequirementDialog: the list window of every list page of the main view.
//
// It owns its provider, the report control, the row icons and the status-colour cache; builds
// the columns from the provider's column set and the list options, fills the rows by the
// provider's walk and keeps them in step with the update kinds of the other views (OnUpdateSheet).
// Rows are found by handle through indexes, so one update costs the same on any list length.
// Data-layer failures raise DataCallError to the caller. User-interface thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lists/listrecorddatas.h"
#include "shell/dragcontroller.h"
#include "shell/pages/sheetpage.h"

namespace valdo::ui {
class CommandMenu;
class ImageList;
class ReportColumn;
class ReportControl;
class ReportRecord;
}  // namespace valdo::ui

namespace dorvane {

class CCacheStatuses;
class CListColumnCheckBox;
class CSearchDialog;

// What the list's commands ask of the main window; a hook left unset makes its command do nothing.
struct ListCommandHooks {
  // DeleteItems of the main window: the answer is the next call's mode, 3 ends a series.
  std::function<int(int32_t element, int mode)> deleteItems;
  // The category dialog: the chosen category, nothing on Cancel.
  std::function<std::optional<std::string>(const std::string& current, const std::string& label)> chooseCategory;
  // The attributes dialog over several requirements (locks them first, modal).
  std::function<void(const std::vector<int32_t>& requirements)> editAttributes;

  // The main window's drag; none: the list neither starts drags nor takes them.
  DragController* drag = nullptr;
  // The selected element of the active tree tab (the source of a kind-1 drag).
  std::function<int32_t()> currentTreeItem;
  // The name of the member or group the member tree drags.
  std::function<std::string()> draggedMemberName;
  // A main-window command on its active element (Approval, Change Requirement Category, Find).
  std::function<void(uint32_t command)> frameCommand;
  // A new requirement below the parent, of the category index (-1: the left pane's choice).
  std::function<void(int32_t parent, int category)> newRequirement;
  std::function<void(int32_t parent)> newPackage;
  std::function<void(int32_t parent)> newChange;
  std::function<void()> filterSheet;
  std::function<void(int32_t requirement)> showDestinationRequirements;
  std::function<void(int32_t requirement)> showSourceRequirements;
  std::function<void(int32_t requirement)> showRelationshipMap;
  std::function<void(const std::string& address)> openFileLink;
};

class CListRequirementDialog : public QWidget, public ListWindow, public DragTarget {
 public:
  // source: the window whose rows a copy in a new tab starts with (CloneWindow), else none.
  CListRequirementDialog(std::unique_ptr<CListRecordDatas> provider, QWidget* parent = nullptr,
                         CListRequirementDialog* source = nullptr);
  ~CListRequirementDialog() override;

  // Where Find Next writes "Found." and "Not found." (the main window's status bar).
  void SetStatusTextHandler(std::function<void(const std::string&)> handler) { statusText_ = std::move(handler); }
  // Asked for the Shift key at a column width change (the keyboard by default).
  void SetShiftHandler(std::function<bool()> handler) { shiftDown_ = std::move(handler); }
  // Also registers the list with the hooks' drag controller.
  void SetCommandHooks(ListCommandHooks hooks);

  // --- SheetPageWindow / ListWindow
  QWidget* Window() override { return this; }
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override;
  bool IsRequirementColumnSet() const override;
  bool IsRequirementList() const override { return provider_->IsRequirementList(); }
  ListFilterDialog* GetFilterDialog() override;
  void SetFilterDialog(std::unique_ptr<ListFilterDialog> dialog) override;
  std::unique_ptr<ListFilterDialog> ReleaseFilterDialog() override;
  void ApplyFilter() override;
  void CheckMatchingRows() override;
  std::unique_ptr<ListWindow> Duplicate() override { return CloneWindow(); }
  valdo::ui::ReportControl* GetReportControl() override { return control_; }
  int32_t GetSelectedElement() const override { return GetSelectedElementId(); }
  int32_t GetSelectedRequirement() const override { return GetSelectedRequirementId(); }
  std::vector<int32_t> GetSelectedIds() const override;
  int32_t GetAdjacentElement(int direction, bool requirementOnly) const override {
    return GetAdjacentRequirementId(direction == 1, requirementOnly);
  }
  std::string GetColumnSetKey() const override { return provider_->GetColumnSetKey(); }
  void Find(ListFindDialog& dialog) override;
  // The list's own commands: Delete, Delete Relationship, Locate, the checked-row commands,
  // the check and sort commands.
  bool OnCommand(uint32_t commandId) override;

  // --- the list window's own operations
  std::unique_ptr<CListRequirementDialog> CloneWindow();
  bool FindNext(CSearchDialog& dialog);
  int32_t GetAdjacentRequirementId(bool backward, bool finishedOnly) const;
  int32_t GetSelectedElementId() const;
  int32_t GetSelectedRequirementId() const;
  int32_t GetSelectedListRequirementId() const;
  CListDorvaneRecord* GetSelectedRow() const;
  // None when no row is checked.
  std::optional<std::vector<int32_t>> GetCheckedRequirementIds() const;
  std::vector<CListDorvaneRecord*> GetCheckedRows() const;
  CAttributeList* GetAttributeList() const { return columns_; }
  CListRecordDatas& Provider() const { return *provider_; }
  int FilterCount() const { return filterCount_; }
  bool IsShown(int32_t handle) const { return shown_.count(handle) != 0; }

  void ReloadRows();
  void RefreshAllRows();
  void SetupColumns(CAttributeList* columns);
  void ApplyEditSettings();
  void ApplyListFont();
  void SetCheckById(int32_t handle, bool checked);
  // -1 without a row of the requirement.
  int IsCheckedById(int32_t handle) const;
  void SelectRequirementRow(int32_t handle);

  // --- drag and drop (points in the report control's viewport)
  // Starts a drag of the selected requirement; false when none may start.
  bool BeginDrag(bool rightButton);
  void dragOver(uint32_t word, const QPoint& point) override;
  void drop(uint32_t value, const QPoint& point) override;
  // A right-button drag ends on a list without effect.
  void dropMenu(uint32_t, const QPoint&) override {}
  // The list control's release rule: the word as it is, modifier bits included.
  uint32_t dropMenuValue(uint32_t word) const override;
  // The cursor resource a drag of the kind shows over the point; 0 for the "no" cursor.
  int DropCursorAt(uint32_t word, const QPoint& point);

  // --- mouse, keys and menus
  void OnClickList(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn* column);
  void OnDblclkList(valdo::ui::ReportRecord* record, const QPoint& point);
  void OnKeyReleased(int key, Qt::KeyboardModifiers modifiers);
  // The context menu of a row, of the empty area (row null) and of a column header; none
  // where the list shows no menu.
  std::unique_ptr<valdo::ui::CommandMenu> MakeContextMenu(CListDorvaneRecord* row);
  std::unique_ptr<valdo::ui::CommandMenu> MakeHeaderMenu(valdo::ui::ReportColumn* column);

 private:
  CSearchDialog* SearchDialog();
  void CopyRowsFromSource(CListRequirementDialog& source);
  // The walk's rows into the control; false when a requirement had none (string 239 shown).
  bool AddRows(RecordArray rows);
  CListDorvaneRecord* AddRowById(int32_t handle);
  bool AddRequirementRows(tessaly::_Requirement& requirement);
  bool AddPackageRows(tessaly::_Package& package);
  void OnElementCreated(int32_t handle);
  void UpdateItem(int32_t handle);
  void RemoveRowsOf(int32_t handle);
  void RemoveItemRowsOfRequirement(int32_t handle);
  void RefreshUmlItemRows(int32_t handle);
  void RemoveRelationRow(int32_t first, int32_t second);
  void OnOptionsChanged(int group, CDorvaneHint* hint);
  void OnColumnWidthChanged(valdo::ui::ReportColumn* column);
  bool HasAttributeColumn(int32_t attribute) const;
  RecordClass RowClass() const;

  // The indexes of a row as it enters and leaves the control.
  void Index(CListDorvaneRecord* row);
  void Unindex(CListDorvaneRecord* row);
  void RemoveRow(CListDorvaneRecord* row);
  CListDorvaneRecord* FirstByElement(int32_t handle) const;
  CListDorvaneRecord* FirstByRequirement(int32_t handle) const;
  CListColumnCheckBox* CheckColumn() const;
  bool IsChecked(CListDorvaneRecord& row) const;
  void SetChecked(CListDorvaneRecord& row, bool checked);
  void UpdateHeaderIcon();
  void SetStatus(const std::string& text);
  void Broadcast(int kind, int32_t value, int32_t param = 0);
  void DeleteRelationship();
  void EditCheckedAttributes();
  void ChangeCheckedCategory();
  void DeleteChecked();
  void SortIdColumn(int32_t mode);
  void ShowMenu(std::unique_ptr<valdo::ui::CommandMenu> menu, const QPoint& globalPoint);
  // The commands that hand the selected element to another window; false for other ids.
  bool OnFrameCommand(uint32_t id);
  bool ReadOnly() const;
  bool TargetInTrash() const;
  int ProviderCategoryIndex() const;
  int32_t DragSource(uint32_t kind) const;
  void DropRelation(uint32_t kind, CListDorvaneRecord& row);
  void DropMember(CListDorvaneRecord& row);
  void FocusWithoutSelecting(valdo::ui::ReportRecord* record);
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<CListRecordDatas> provider_;
  const ListServices& services_;
  std::unique_ptr<CCacheStatuses> cache_;
  std::unique_ptr<valdo::ui::ImageList> icons_;
  valdo::ui::ReportControl* control_ = nullptr;
  CAttributeList* columns_ = nullptr;
  std::unique_ptr<ListFilterDialog> filter_;
  int filterCount_ = 0;
  bool doubleClickForEdit_ = false;
  std::unordered_set<int32_t> shown_;
  // Rows by element and by requirement, each in the order added.
  std::unordered_map<int32_t, std::vector<CListDorvaneRecord*>> byElement_;
  std::unordered_map<int32_t, std::vector<CListDorvaneRecord*>> byRequirement_;
  std::function<void(const std::string&)> statusText_;
  std::function<bool()> shiftDown_;
  ListCommandHooks hooks_;
  QPoint pressAt_;
  Qt::MouseButton pressButton_ = Qt::NoButton;
};

}  // namespace dorvane
