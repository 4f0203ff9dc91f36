// The traceability matrix models: one object per rebuild of a matrix window, of one of four
// kinds, that makes the columns of its kind, marks the cells and changes relations cell by cell.
//
// The rows (requirements) are made by the window before BuildColumns runs; row 0 and column 0
// are the fixed header row and column. The item data of a row header is the row requirement's
// handle, that of a column header the column element's handle (the member kind keeps names).
// A cell's image is its mark, -1 to 3 (kMark...).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"

namespace tessaly {
struct _Requirement;
struct _ElementList;
}  // namespace tessaly

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

inline constexpr int kMarkNone = -1;
inline constexpr int kMarkToColumn = 0;        // ">"
inline constexpr int kMarkToRow = 1;           // "<"
inline constexpr int kMarkToColumnSuspect = 2;  // ">?"
inline constexpr int kMarkToRowSuspect = 3;     // "<?"

inline constexpr int kMatrixUseCase = 0;
inline constexpr int kMatrixRequirement = 1;
inline constexpr int kMatrixMember = 2;
inline constexpr int kMatrixItem = 3;

inline constexpr int kCellAddToColumn = 32917;  // from the row element to the column element
inline constexpr int kCellDelete = 32918;
inline constexpr int kCellAddToRow = 32919;  // from the column element to the row element

// Update kinds the cell commands broadcast.
inline constexpr int kHintRelationAdded = 6;
inline constexpr int kHintRelationDeleted = 7;
inline constexpr int kHintItemListCleared = 18;

// The export text of a mark; "" for none or anything else.
const char* MarkText(int image);

// What a model writes into: the grid of the window, or a plain one in tests and benchmarks.
class MatrixGrid {
 public:
  virtual ~MatrixGrid() = default;
  virtual int GetRowCount() const = 0;
  virtual int GetColumnCount() const = 0;
  // A new column at `at` (-1: appended) with its header text; the new column's index.
  virtual int InsertColumn(const std::string& heading, int at) = 0;
  // The header cell drawn with the grid font turned to read upwards, bottom aligned.
  virtual void SetTurnedHeader(int column) = 0;
  virtual std::string GetItemText(int row, int column) const = 0;
  virtual int64_t GetItemData(int row, int column) const = 0;
  virtual void SetItemData(int row, int column, int64_t data) = 0;
  virtual int GetItemImage(int row, int column) const = 0;
  virtual void SetItemImage(int row, int column, int image) = 0;
  virtual bool IsReadOnly(int row, int column) const = 0;
  // Read-only with the button-face background.
  virtual void SetReadOnlyGrey(int row, int column) = 0;
  virtual void RedrawCell(int row, int column) = 0;
};

// What the models reach outside the grid.
struct MatrixServices {
  CDorvaneData& data;
  DorvaneSession& session;
  // The update of all views with kind, value and parameter; may be empty.
  std::function<void(int kind, int64_t value, int64_t param)> updateAllViews;
  // The member groups of the member tree, in tree order.
  std::vector<std::string> memberGroups;
  // One debug line per reference and looked-up key of the UML-item kind.
  bool traceKeys = false;
};

// Whether a requirement passes a filter; empty: every one does.
using MatrixFilter = std::function<bool(const valdo::com::ComPtr<tessaly::_Requirement>&)>;

struct CGridDataPackageDataItem {
  std::string name;
  int value = 0;
  friend bool operator==(const CGridDataPackageDataItem&, const CGridDataPackageDataItem&) = default;
};
using GridDataPackageList = std::optional<std::vector<CGridDataPackageDataItem>>;

// The title of a requirement in row headers, requirement columns and exports.
std::string RequirementTitle(tessaly::_Requirement& requirement, bool addPackageId);
// The ID part of that title ("" without ID).
std::string RequirementIdPart(tessaly::_Requirement& requirement, bool addPackageId);
bool AddPackageIdOption(const DorvaneSession& session);

// The rows of a matrix from an element list in tree order: packages entered only when
// sub-packages are included, requirements the filter rejects left out (their children are
// still visited). Title and handle per row.
using MatrixRows = std::vector<std::pair<std::string, int64_t>>;
void AddMatrixRows(const valdo::com::ComPtr<tessaly::_ElementList>& list, bool includeSubPackages,
                   const MatrixFilter& filter, bool addPackageId, MatrixRows& rows);

// Where a cell goes when rows are sorted by a column's marks: the first order "<?", ">?",
// "<", ">", unmarked, read-only unmarked; the second ">", "<", ">?", "<?", unmarked, read-only
// unmarked.
int MarkSortRank(int image, bool readOnly, bool secondOrder);

class CGridData {
 public:
  explicit CGridData(MatrixServices& services) : m_services(services) {}
  virtual ~CGridData() = default;
  CGridData(const CGridData&) = delete;
  CGridData& operator=(const CGridData&) = delete;

  void SetGrid(MatrixGrid* grid) { m_pGrid = grid; }
  // The same key toggles the direction, a new one starts ascending.
  void SetColumnSort(int key);
  void SetColumnSortMode(int key, int direction) {
    m_nColumnSortKey = key;
    m_nColumnSortDirection = direction;
  }
  int GetColumnSortKey() const { return m_nColumnSortKey; }
  int GetColumnSortDirection() const { return m_nColumnSortDirection; }
  // The grid column for a column with this sort text, -1 to append; the key is kept.
  int InsertSortKey(const std::string& text);
  void ClearSortKeys() { m_aSortKeys.clear(); }
  std::string GetLastErrorText() const { return m_strLastError; }
  // Told the columns built and the columns to build while BuildColumns runs, where a kind
  // knows their count before it builds them.
  void SetProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }

  virtual std::string GetColumnTitle(int column) { (void)column; return {}; }
  virtual void ToggleCell(int row, int column) { (void)row; (void)column; }
  // 0 done, -1 nothing to show, above 0 the string id of a message.
  virtual int BuildColumns(const std::string& targetText, int32_t targetPackageId, const std::string& typeText,
                           bool includeSubPackages, const MatrixFilter& targetFilter, bool targetChanged) = 0;
  virtual int GetMatrixKind() const { return -1; }
  virtual std::string GetKindName() const { return {}; }
  virtual bool OnCellCommand(int row, int column, int command) = 0;
  virtual GridDataPackageList GetGroupList() { return std::nullopt; }
  virtual GridDataPackageList GetTypeList() { return std::nullopt; }

 protected:
  // The last error from a data-layer text, "MSG:<id>" read as a string id.
  void SetLastError(const std::string& text);
  // ToggleCell's command and its failure message.
  void RunToggle(int row, int column, int command);
  // Row handle to row index, of the rows the window made.
  std::unordered_map<int64_t, int> RowIndex() const;
  void AddTurnedColumnHeader(int column, int64_t data);
  void Progress(int done, int total) const {
    if (m_progress) m_progress(done, total);
  }

  MatrixServices& m_services;
  std::function<void(int done, int total)> m_progress;
  MatrixGrid* m_pGrid = nullptr;
  std::string m_strLastError;
  std::vector<std::string> m_aSortKeys;
  int m_nColumnSortKey = 0;
  int m_nColumnSortDirection = 1;
};

std::unique_ptr<CGridData> CreateGridData(int kind, MatrixServices& services);

class CGridDataRequirement : public CGridData {
 public:
  using CGridData::CGridData;
  std::string GetColumnTitle(int column) override;
  void ToggleCell(int row, int column) override;
  int BuildColumns(const std::string& targetText, int32_t targetPackageId, const std::string& typeText,
                   bool includeSubPackages, const MatrixFilter& targetFilter, bool targetChanged) override;
  int GetMatrixKind() const override { return kMatrixRequirement; }
  std::string GetKindName() const override;
  bool OnCellCommand(int row, int column, int command) override;

 private:
  // The requirements that become columns, in the order of the tree.
  void GatherColumns(const valdo::com::ComPtr<tessaly::_ElementList>& list, bool includeSubPackages,
                     const MatrixFilter& filter, std::vector<valdo::com::ComPtr<tessaly::_Requirement>>& columns);
  void AddColumn(tessaly::_Requirement& requirement, const std::unordered_map<int64_t, int>& rows,
                 bool addPackageId);
  int FindRow(int64_t handle) const;
  int FindColumn(int64_t handle) const;
};

class CGridDataUseCase : public CGridData {
 public:
  using CGridData::CGridData;
  std::string GetColumnTitle(int column) override;
  void ToggleCell(int row, int column) override;
  int BuildColumns(const std::string& targetText, int32_t targetPackageId, const std::string& typeText,
                   bool includeSubPackages, const MatrixFilter& targetFilter, bool targetChanged) override;
  int GetMatrixKind() const override { return kMatrixUseCase; }
  std::string GetKindName() const override;
  bool OnCellCommand(int row, int column, int command) override;
  GridDataPackageList GetGroupList() override;

  void AddUseCaseColumns(const valdo::com::ComPtr<valdo::com::IDispatch>& useCaseList, bool includeSubPackages,
                         bool bypassCache, const std::unordered_map<int64_t, int>& rows);
};

class CGridDataMember : public CGridData {
 public:
  using CGridData::CGridData;
  std::string GetColumnTitle(int column) override;
  void ToggleCell(int row, int column) override;
  int BuildColumns(const std::string& targetText, int32_t targetPackageId, const std::string& typeText,
                   bool includeSubPackages, const MatrixFilter& targetFilter, bool targetChanged) override;
  int GetMatrixKind() const override { return kMatrixMember; }
  std::string GetKindName() const override;
  bool OnCellCommand(int row, int column, int command) override;
  GridDataPackageList GetGroupList() override;

  // Parses from the current position; the member tree text must be set.
  void ParseMembersTree(const std::string& selectedGroup, bool included, bool groupsAsColumns);
  void AddMemberColumn(const std::string& name);
  bool AddMember(tessaly::_Requirement& requirement, const std::string& name);
  bool RemoveMember(tessaly::_Requirement& requirement, const std::string& name);
  // The group names of a member tree text, in tree order.
  static std::vector<std::string> GroupNames(const std::string& treeText);
  // Whether a user list (name##role## ...) marks the name.
  static bool UserListHasName(const std::string& userList, const std::string& name);
  void SetMembersTree(std::string text) {
    m_strMembersTree = std::move(text);
    m_nParsePos = 0;
  }

 private:
  std::string m_strMembersTree;
  size_t m_nParsePos = 0;
  std::vector<std::string> m_aUserLists;  // per row, read once per build
  std::vector<std::string> m_aColumnNames;  // per grid column
};

class CGridDataItem : public CGridData {
 public:
  using CGridData::CGridData;
  std::string GetColumnTitle(int column) override;
  void ToggleCell(int row, int column) override;
  int BuildColumns(const std::string& targetText, int32_t targetPackageId, const std::string& typeText,
                   bool includeSubPackages, const MatrixFilter& targetFilter, bool targetChanged) override;
  int GetMatrixKind() const override { return kMatrixItem; }
  std::string GetKindName() const override;
  bool OnCellCommand(int row, int column, int command) override;
  GridDataPackageList GetTypeList() override;

  static int64_t ReferenceKey(int64_t rowHandle, int32_t itemHandle) {
    return rowHandle * (int64_t{1} << 32) + static_cast<int64_t>(itemHandle);
  }
  void BuildReferenceMap();
  void AddItemColumns(const valdo::com::ComPtr<valdo::com::IDispatch>& itemList, const std::string& typeText,
                      bool includeSubPackages);

 private:
  std::unordered_map<int64_t, int> m_mapReference;
  std::unordered_map<int32_t, std::string> m_mapItemGuid;
};

}  // namespace dorvane
