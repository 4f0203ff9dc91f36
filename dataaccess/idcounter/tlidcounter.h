// TLIDCounter: the modelling tool's own auto-name counter of one element type, kept in the
// t_trxtypes row whose Description is "Autocount" and whose TRX is the type. A private class
// of the library (not in the type library); the manager owns one for "Requirement" and one for
// "UseCase" while a project is open (Globals().RequirementIDCounter, UseCaseIDCounter), and
// the text functions read GetSuffix of the requirement counter by name.
//
// The row's Notes hold "key=value;" pairs: prefix, suffix, counter, active and the alias set
// prefix_a, suffix_a, counter_a, active_a. GetNowCount reads them, Update writes them all back.
// CountUP reads the row, draws from the counter text and writes the next one as one
// transaction on the project file when the file can be opened directly, so that two users
// drawing at once never get the same number; through the tool alone (a server repository) the
// read and the write are two statements.
// GetNowCount and Update log their failures and answer false; CountUP raises. Used on the
// library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "manager/errorhandler.h"
#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

class DbConnection;

struct _TLIDCounter : com::IDispatch {
  static constexpr com::IID kIID{0xBBBDB177, 0xA536, 0x4416, {0xA5, 0x23, 0x9B, 0x02, 0x57, 0xA6, 0xC6, 0xFD}};
  using Base = com::IDispatch;

 protected:
  ~_TLIDCounter() = default;
};

class TLIDCounter final : public com::DispatchObject<TLIDCounter, _TLIDCounter> {
 public:
  std::string GetPrefix() { return prefix_; }
  void SetPrefix(const std::string& value) { prefix_ = value; }
  std::string GetCounter() { return counter_; }
  void SetCounter(const std::string& value) { counter_ = value; }
  std::string GetSuffix() { return suffix_; }
  void SetSuffix(const std::string& value) { suffix_ = value; }
  bool GetActive() { return active_; }
  void SetActive(bool value) { active_ = value; }

  // Clears the eight values and keeps the element type and the defaults; true.
  bool Init(const std::string& elementType, const std::string& defaultPrefix, bool defaultActive);
  // Reads the row (defaults when it has no notes); false when reading failed.
  bool GetNowCount();
  // The number drawn; raises with the stored error when writing failed.
  std::string CountUP();
  // Writes the row, inserting it when missing; false when writing failed.
  bool Update();

  // The notes text Update writes.
  std::string NotesText() const;
  // The last failure of Update (number 0 when none).
  const Failure& LastFailure() const { return failure_; }

  static const com::DispatchTable<TLIDCounter>& Table();

 private:
  // The notes text of the row, "" when there is none; the tool's answer that does not parse
  // reads as "" too.
  std::string ReadNotes(DbConnection* connection);
  void ApplyNotes(const std::string& notes);
  bool GetNowCountOver(DbConnection* connection);
  bool UpdateOver(DbConnection* connection);
  void WriteNotes(DbConnection* connection);
  std::string InsertStatement(const std::string& notes) const;

  std::string prefix_;
  std::string counter_ = "001";
  std::string suffix_;
  bool active_ = false;
  std::string prefixA_;
  std::string counterA_;
  std::string suffixA_;
  bool activeA_ = false;
  std::string elementType_;
  std::string defaultPrefix_;
  bool defaultActive_ = false;
  Failure failure_;
};

}  // namespace tessaly
