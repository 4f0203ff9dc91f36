// The manager's Excel export: one workbook at a time, written cell by cell and row by row.
#include <memory>

#include "manager/tlmanager.h"
#include "projectservices/excelworkbook.h"

namespace tessaly {

namespace {

// The main program's string 264: the application could not be run.
constexpr const char* kApplicationFailed = "MSG:264";

ExcelWorkbook& Open(const std::shared_ptr<ExcelWorkbook>& workbook) {
  if (!workbook) Raise(kErrObjectNotSet);
  return *workbook;
}

}  // namespace

std::string TLManager::GetExcelVersion() {
  return Guard(Handler{"TLManager::GetExcelVersion", &last_, "ErrHandler", kApplicationFailed}, std::string(),
               [] { return std::string(ExcelWorkbook::kVersion); });
}

bool TLManager::CreateNewExcelDocument() {
  return Guard(Handler{"TLManager::CreateNewExcelDocument", &last_, "ErrHandler", kApplicationFailed}, false, [&] {
    excel_ = std::make_shared<ExcelWorkbook>();
    return true;
  });
}

bool TLManager::WriteExcelDocument(const std::string& data) {
  return Guard(Handler{"TLManager::WriteExcelDocument", &last_}, false, [&] {
    Open(excel_).Write(data);
    return true;
  });
}

bool TLManager::WriteExcelDocumentNextLine() {
  return Guard(Handler{"TLManager::WriteExcelDocumentNextLine", &last_}, false, [&] {
    Open(excel_).NextLine();
    return true;
  });
}

bool TLManager::SaveAndCloseExcelDocument(const std::string& filename) {
  return Guard(Handler{"TLManager::SaveAndCloseExcelDocument", &last_}, false, [&] {
    Open(excel_).Save(filename);
    excel_.reset();
    return true;
  });
}

}  // namespace tessaly
