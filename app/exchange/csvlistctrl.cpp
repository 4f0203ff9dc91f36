/*
 * Exports the rows of a list page as CSV or as a workbook and hands a CSV import over to
 * CListFileImport. Both exports settle their columns through ExportColumns, then ask ExchangeRows
 * for one cell text at a time. The CSV export writes its lines as it goes, while the workbook
 * export gathers the whole table in memory and passes it to CDorvaneData in one call. The setters
 * must have run before an operation starts, since their values are read during it. m_bExcelMode
 * switches quoting off for the workbook, and m_strErrorText keeps that export's messages for the
 * caller.
 */
#include "exchange/csvlistctrl.h"

#include <QDateTime>
#include <QLocale>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/columnformats.h"
#include "data/columns/textfile.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "exchange/listfileformat.h"
#include "exchange/listfileimport.h"
#include "lists/listdorvanerecord.h"
#include "lists/listrequirementdialog.h"
#include "platform/text/utf.h"
#include "tessaly/requirement.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "ui/report/reportcontrol.h"

namespace dorvane {

namespace {

constexpr uint32_t kFailedToCreateFile = 561;
constexpr const char* kHeaderExported = "Header is exported.";
constexpr const char* kLineExported = "Line %d is exported.";
constexpr const char* kCellCut = "%s %s: cut to %d characters";
// The most characters a workbook cell holds.
constexpr size_t kMaxCellCharacters = 32767;

// Characters are code points, as the workbook writer counts them.
bool OverCellLimit(const std::string& text) {
  // A code point takes at least one byte, so text within the limit in bytes is within it in
  // characters and needs no decoding.
  if (text.size() <= kMaxCellCharacters) return false;
  size_t count = 0;
  // NextCodePoint moves pos on past the character it reads. 40000 bytes of two-byte characters
  // count as 20000 and pass.
  for (size_t pos = 0; pos < text.size(); ++count) valdo::text::NextCodePoint(text, pos);
  return count > kMaxCellCharacters;
}

}  // namespace

CAttributeList* ListWindowRows::GetAttributeList() const { return window_.GetAttributeList(); }

int ListWindowRows::RowCount() const {
  auto* control = window_.GetReportControl();
  // Without a control the count is 0, so the export loops never reach the row getters below, which
  // rely on the control being there.
  return control ? control->rowCount() : 0;
}

std::string ListWindowRows::GetItemText(int row, const CAttributeItem& attribute) const {
  auto* record = dynamic_cast<CListDorvaneRecord*>(window_.GetReportControl()->row(row));
  return record ? record->GetItemText(attribute) : std::string();
}

std::string ListWindowRows::GetRequirementID(int row) const {
  auto* record = dynamic_cast<CListDorvaneRecord*>(window_.GetReportControl()->row(row));
  // The handle is 0 for a record of another kind as well; a nonzero one therefore proves that
  // record is set, which the lookup below relies on.
  const int32_t handle = record ? record->GetRequirementId() : 0;
  auto requirement = handle && record->Services().data
                         ? record->Services().data->GetElementByTLAID(handle).As<tessaly::_Requirement>()
                         : valdo::com::ComPtr<tessaly::_Requirement>();
  return requirement ? requirement->GetRequirementID() : std::string();
}

CCsvListCtrl::CCsvListCtrl(CDorvaneData& data, DorvaneSession& session) : m_data(data), m_session(session) {}
CCsvListCtrl::~CCsvListCtrl() = default;

void CCsvListCtrl::SetSeparator(int delimiter) { m_cSeparator = listfile::SeparatorOf(delimiter); }

void CCsvListCtrl::ReportProgress(const std::string& text) {
  if (m_pDialog) m_pDialog->AddProgressLine(text);
}

int CCsvListCtrl::FindColumnIndex(uint32_t id) const {
  for (size_t i = 0; i < m_aColumnIds.size(); ++i)
    if (m_aColumnIds[i] == id) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<CAttributeList> CCsvListCtrl::GetItemsByIds(const std::vector<uint32_t>& ids) const {
  auto list = std::make_unique<CAttributeList>();
  // The result is an empty list, not null, as ExportColumns dereferences it at once.
  if (!m_data.m_pRequirementAttributeFactory) return list;
  const CAttributeList& all = m_data.m_pRequirementAttributeFactory->AllItems();
  for (uint32_t id : ids)
    if (all.HasAttr(static_cast<int32_t>(id))) list->Add(all.GetAttrByID(static_cast<int32_t>(id)));
  return list;
}

std::unique_ptr<CAttributeList> CCsvListCtrl::GetExportableItems(const CAttributeList& list) {
  auto out = std::make_unique<CAttributeList>();
  for (CAttributeItem* item : list.Items())
    if (!item->TestFlags(columns::kFlagNeverExported)) out->Add(item);
  return out;
}

std::vector<std::string> CCsvListCtrl::GetHeaderTexts(const CAttributeList& list) const {
  std::vector<std::string> texts;
  texts.reserve(list.Items().size());
  for (CAttributeItem* item : list.Items()) texts.push_back(QuoteField(item->GetCaption()));
  return texts;
}

std::string CCsvListCtrl::QuoteField(std::string_view text) const {
  // A workbook cell holds its text literally: no quoting and no text prefix.
  return m_bExcelMode ? std::string(text) : listfile::QuoteText(text);
}

std::unique_ptr<CAttributeList> CCsvListCtrl::ExportColumns(const ExchangeRows& list) const {
  // Chosen ids replace the page's own columns even when none of them names an attribute; the
  // export then has no columns.
  if (!m_aColumnIds.empty()) return GetExportableItems(*GetItemsByIds(m_aColumnIds));
  CAttributeList* own = list.GetAttributeList();
  return own ? GetExportableItems(*own) : std::make_unique<CAttributeList>();
}

std::string CCsvListCtrl::DateText() const {
  if (m_dateText) return m_dateText();
  return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString();
}

bool CCsvListCtrl::OutputFile(const ExchangeRows& list, const std::string& path) {
  // This export shows its failures in message boxes, so the text is left empty for the caller.
  m_strErrorText.clear();
  m_bExcelMode = false;
  CTextFile file;
  if (file.OpenWrite(path, m_bUTF8) != 0) {
    ShowMessageBox(FormatText(ResourceString(kFailedToCreateFile).c_str(), path.c_str()));
    return false;
  }
  std::unique_ptr<CAttributeList> columns = ExportColumns(list);
  std::vector<std::string> captions;
  for (CAttributeItem* item : columns->Items()) captions.push_back(item->GetCaption());
  file.WriteLine(listfile::HeaderLine(captions, m_cSeparator, m_bDateAndPerson, DateText(), m_session.m_strLoginUserName));
  ReportProgress(kHeaderExported);

  std::vector<std::string> fields(columns->Items().size());
  const int rows = list.RowCount();
  for (int r = 0; r < rows; ++r) {
    for (size_t c = 0; c < fields.size(); ++c) {
      const CAttributeItem& item = *columns->Items()[c];
      // A placeholder column keeps its place as an empty field, so later fields stay under their
      // captions. The last argument tells CsvField that the field opens the line.
      fields[c] = item.GetKind() == columns::kKindPlaceholder
                      ? std::string()
                      : listfile::CsvField(item.GetKind(), list.GetItemText(r, item), m_bLogicalValue, m_cSeparator, c == 0);
    }
    file.WriteLine(listfile::JoinFields(fields, m_cSeparator));
    if (m_pDialog) ReportProgress(FormatText(kLineExported, r + 1));
  }
  if (int error = file.Close(); error != 0) {
    // A file cut short by a full disk is no export.
    ShowMessageBox(FormatText(ResourceString(kFailedToCreateFile).c_str(), path.c_str()));
    return false;
  }
  return true;
}

bool CCsvListCtrl::OutputExcel(const ExchangeRows& list, const std::string& path) {
  // Must precede GetHeaderTexts, whose captions would otherwise come out quoted in the cells.
  m_bExcelMode = true;
  std::unique_ptr<CAttributeList> columns = ExportColumns(list);
  std::vector<std::vector<std::string>> table;
  table.reserve(static_cast<size_t>(list.RowCount()) + 1);
  table.push_back(GetHeaderTexts(*columns));
  if (m_bDateAndPerson) {
    // The date and the user name follow the captions as two extra cells: with 5 columns the header
    // has 7 cells and the data rows 5.
    table.back().push_back(DateText());
    table.back().push_back(m_session.m_strLoginUserName);
  }
  // A cell holds so many characters; the workbook gets the rest cut, the user hears which.
  std::string cut;
  const int rows = list.RowCount();
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string>& cells = table.emplace_back();
    cells.reserve(columns->Items().size());
    for (CAttributeItem* item : columns->Items()) {
      cells.push_back(item->GetKind() == columns::kKindPlaceholder
                          ? std::string()
                          : listfile::ExcelCell(item->GetKind(), list.GetItemText(r, *item), m_bLogicalValue));
      if (!OverCellLimit(cells.back())) continue;
      std::string id = list.GetRequirementID(r);
      if (id.empty()) id = FormatText("Line %d", r + 1);
      cut += FormatText(kCellCut, id.c_str(), item->GetCaption().c_str(), static_cast<int>(kMaxCellCharacters)) + "\n";
    }
    if (m_pDialog) m_pDialog->KeepAlive();
  }
  m_strErrorText.clear();
  bool ok = m_data.WriteExcel(path, table);
  if (!ok) m_strErrorText = m_data.GetLastError();
  if (!cut.empty()) {
    cut.pop_back();
    m_strErrorText = m_strErrorText.empty() ? cut : m_strErrorText + "\n" + cut;
    // Cut cells make the result false even when the workbook was written, so the caller reports
    // them along with a failure.
    ok = false;
  }
  m_bExcelMode = false;
  return ok;
}

bool CCsvListCtrl::InputFile(const std::string& path) {
  // The import reports through the same ReportProgress; capturing this holds because run ends with
  // this call.
  CListFileImport run(m_data, m_session, m_hooks, [this](const std::string& line) { ReportProgress(line); });
  return run.Run(path, m_aColumnIds, m_nUpdateIdentifyItem, m_cSeparator);
}

}  // namespace dorvane
