// CCsvListCtrl: one exchange run between a list page and a file: the CSV export, the workbook
// export and the CSV import into requirements (listfileimport.h). The import/export dialog
// makes one per Run, sets it up from its controls and the chosen specification, calls one of
// the three operations and drops it.
//
// Exports read the page through ExchangeRows (its columns and its rows in the order shown);
// every run reports its steps as progress lines to the receiver. Data-layer failures of the
// CSV export raise DataCallError to the caller. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

class CAttributeItem;
class CAttributeList;
class CDorvaneData;
class CListRequirementDialog;
class DorvaneSession;

// Where a run's progress lines go (the import/export dialog).
class ExchangeProgress {
 public:
  virtual ~ExchangeProgress() = default;
  virtual void AddProgressLine(const std::string& text) = 0;
  // A step that adds no line (a row of a workbook): the window may repaint.
  virtual void KeepAlive() {}
};

// A list page as the exports read it.
class ExchangeRows {
 public:
  virtual ~ExchangeRows() = default;
  // The page's own columns; null when it has none.
  virtual CAttributeList* GetAttributeList() const = 0;
  virtual int RowCount() const = 0;
  // The text of one column of the row at a place in the order shown.
  virtual std::string GetItemText(int row, const CAttributeItem& attribute) const = 0;
  // The requirement ID of the row; empty when the row shows none.
  virtual std::string GetRequirementID(int /*row*/) const { return {}; }
};

// A list window's rows, in the order its report control shows them.
class ListWindowRows : public ExchangeRows {
 public:
  explicit ListWindowRows(CListRequirementDialog& window) : window_(window) {}
  CAttributeList* GetAttributeList() const override;
  int RowCount() const override;
  std::string GetItemText(int row, const CAttributeItem& attribute) const override;
  std::string GetRequirementID(int row) const override;

 private:
  CListRequirementDialog& window_;
};

// What an import asks of the main window; a hook left empty does nothing (no selection).
struct ImportHooks {
  // The element selected in the project tree; 0 for none.
  std::function<int32_t()> selectedTreeElement;
  // The main window's Delete of one element (its options, questions and locks apply).
  std::function<void(int32_t element)> deleteElement;
  // Update kind 19 to every view.
  std::function<void()> importFinished;
  // A requirement's "Detail (RTF Format)" as the list shows and exports it; unset: the data
  // layer's. An unchanged field is compared with this, so that it is not written again.
  std::function<std::string(tessaly::_Requirement&)> detailRtf;
};

class CCsvListCtrl {
 public:
  CCsvListCtrl(CDorvaneData& data, DorvaneSession& session);
  ~CCsvListCtrl();
  CCsvListCtrl(const CCsvListCtrl&) = delete;
  CCsvListCtrl& operator=(const CCsvListCtrl&) = delete;

  void SetSeparator(int delimiter);
  void SetColumnIds(std::vector<uint32_t> ids) { m_aColumnIds = std::move(ids); }
  void SetDialog(ExchangeProgress* dialog) { m_pDialog = dialog; }
  void SetOutputLogicalValue(bool flag) { m_bLogicalValue = flag; }
  void SetOutputDateAndPerson(bool flag) { m_bDateAndPerson = flag; }
  void SetUTF8(bool flag) { m_bUTF8 = flag; }
  void SetUpdateIdentifyItem(int key) { m_nUpdateIdentifyItem = key; }
  void SetImportHooks(ImportHooks hooks) { m_hooks = std::move(hooks); }
  // The header's date text; by default the current local date and time in the user's short form.
  void SetDateText(std::function<std::string()> dateText) { m_dateText = std::move(dateText); }

  bool OutputFile(const ExchangeRows& list, const std::string& path);
  bool OutputExcel(const ExchangeRows& list, const std::string& path);
  bool InputFile(const std::string& path);
  const std::string& GetErrorText() const { return m_strErrorText; }

  void ReportProgress(const std::string& text);
  // The place of the number in the column ids; -1 without it.
  int FindColumnIndex(uint32_t id) const;
  // The requirement attributes of the numbers, in order; numbers naming none are dropped.
  std::unique_ptr<CAttributeList> GetItemsByIds(const std::vector<uint32_t>& ids) const;
  static std::unique_ptr<CAttributeList> GetExportableItems(const CAttributeList& list);
  std::vector<std::string> GetHeaderTexts(const CAttributeList& list) const;
  // CSV: quoted with inner quotes doubled. Excel: the text as it is.
  std::string QuoteField(std::string_view text) const;

 private:
  // The export's columns: the page's, or those of the column ids when set.
  std::unique_ptr<CAttributeList> ExportColumns(const ExchangeRows& list) const;
  std::string DateText() const;

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  bool m_bUTF8 = true;
  char m_cSeparator = ',';
  bool m_bLogicalValue = false;
  bool m_bDateAndPerson = true;
  std::string m_strErrorText;
  bool m_bExcelMode = false;
  ExchangeProgress* m_pDialog = nullptr;
  std::vector<uint32_t> m_aColumnIds;
  int m_nUpdateIdentifyItem = 0;
  ImportHooks m_hooks;
  std::function<std::string()> m_dateText;
};

}  // namespace dorvane
