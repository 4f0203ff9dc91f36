// CListFileImport: the CSV import of one run, over the data-access objects. Field n of every
// record belongs to the n-th column id; records create requirements in the package selected in
// the project tree, or change or delete the requirements their key names (GUID, ID text or ID
// value). Each step is reported as a progress line; a failing record is reported and passed over,
// the records before it stay imported. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/csvlistctrl.h"
#include "platform/com/dispatch.h"

namespace tessaly {
struct _IDMapper;
struct _ElementList;
struct _Requirement;
}  // namespace tessaly

namespace dorvane {

class CAttributeList;

// Keys of "Update Identify Item" (stored in specifications).
inline constexpr int kKeyNone = 0;
inline constexpr int kKeyGuid = 1;
inline constexpr int kKeyIdText = 2;
inline constexpr int kKeyIdValue = 3;

class CListFileImport {
 public:
  CListFileImport(CDorvaneData& data, DorvaneSession& session, const ImportHooks& hooks,
                  std::function<void(const std::string&)> report);
  ~CListFileImport();

  // False when the run could not start (the reason reported); true once the file was read.
  bool Run(const std::string& path, const std::vector<uint32_t>& columnIds, int key, char separator);

 private:
  struct Record;
  bool Prepare(const std::vector<uint32_t>& columnIds, int key);
  void ImportRecord(std::vector<std::string>& fields);
  void DeleteRecord(valdo::com::ComPtr<tessaly::_Requirement> found);
  // Writes the ordinary and collects the special fields; false when a column refused its value.
  bool WriteFields(Record& record, const std::vector<std::string>& fields);
  void AfterSave(Record& record);
  // A failed record: a new requirement goes, an existing one is read again as stored.
  void Discard(Record& record);
  bool WriteDetailRtf(tessaly::_Requirement& requirement, const std::string& field);
  static std::string DetailRtf(const std::string& text);
  valdo::com::ComPtr<tessaly::_Requirement> Find(const std::string& keyField);
  void Report(uint32_t stringId);
  void Report(const std::string& text) { report_(text); }

  CDorvaneData& data_;
  DorvaneSession& session_;
  const ImportHooks& hooks_;
  std::function<void(const std::string&)> report_;

  std::vector<uint32_t> ids_;
  std::unique_ptr<CAttributeList> columns_;
  int key_ = kKeyNone;
  int keyIndex_ = -1;
  bool hasCategoryColumn_ = false;
  valdo::com::ComPtr<tessaly::_IDMapper> mapper_;
  std::string finishStatus_;
  valdo::com::ComPtr<tessaly::_ElementList> children_;
};

}  // namespace dorvane
