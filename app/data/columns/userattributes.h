// User-defined attributes: up to 99 attributes of a project's own, numbered 60001 to 60099.
//
// Stored in the project through the manager: the option "ExAttributes" lists the numbers
// ("%d," each), the option named by each number holds the attribute's name, and the modelling
// tool's tagged-value type of that name holds "Type=", "Values=" (Enum, Calculation) and
// "DorvaneUserDefinedAttribute=" entries ("Default=" is read when present). A requirement's
// value is its tagged value of the attribute's name. The main window holds one collection for
// its lifetime; a project's open attaches the manager and loads it. Failed calls into the
// manager raise DataCallError. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace tessaly {
struct _TLManager;
}

namespace dorvane {

class CAttributeItem;

// Type texts and their codes (the attribute kinds they become).
int32_t UserAttributeKindFromText(const std::string& text);
std::string UserAttributeTextFromKind(int32_t kind);

class CUserAttribute {
 public:
  explicit CUserAttribute(int32_t id) : id_(id) {}
  virtual ~CUserAttribute() = default;

  int32_t GetId() const { return id_; }
  int32_t GetKind() const { return kind_; }
  const std::string& GetName() const { return name_; }
  const std::string& GetValueText() const { return valueText_; }
  const std::vector<std::string>& GetValues() const { return values_; }
  const std::string& GetDefaultValue() const { return defaultValue_; }
  void SetName(std::string name) { name_ = std::move(name); }
  void SetKind(int32_t kind) { kind_ = kind; }
  void SetDefaultValue(std::string value) { defaultValue_ = std::move(value); }
  // Keeps the text and splits it at every ",", the piece after the last one included.
  void SplitValues(const std::string& text);
  // A new item the caller owns.
  std::unique_ptr<CAttributeItem> CreateAttributeItem() const;
  static bool IsUserAttributeItem(const CAttributeItem& item);

 private:
  int32_t id_;
  int32_t kind_ = 1;
  std::string name_;
  std::string valueText_;
  std::vector<std::string> values_;
  std::string defaultValue_;
};

class CUserAttributes {
 public:
  CUserAttributes() = default;
  virtual ~CUserAttributes();
  CUserAttributes(const CUserAttributes&) = delete;
  CUserAttributes& operator=(const CUserAttributes&) = delete;

  // Deletes every definition and holds the manager (none: a closed project).
  void Attach(valdo::com::ComPtr<tessaly::_TLManager> manager);
  // Appends the stored definitions and removes their options from the map when one is given
  // (they are not ordinary project options); 0 without a manager.
  int Load(std::map<std::string, std::string>* options = nullptr);
  // Stores the definitions as the project's complete set, then reloads from the project.
  void SaveDefinitions(const std::vector<const CUserAttribute*>& definitions);
  // Deletes each attribute's definition and option; answers the names they held.
  std::vector<std::string> Delete(const std::vector<int32_t>& numbers);
  // Renames each attribute's tagged-value type, option and values from its old name to its
  // name among the definitions; a new name that a deleted attribute held loses that
  // attribute's values first. A refusal shows message 502 and leaves the rest undone.
  void Rename(const std::map<int32_t, std::string>& oldNames, const std::vector<const CUserAttribute*>& definitions,
              const std::vector<std::string>& deletedNames);

  void Clear();
  int GetCount() const { return static_cast<int>(definitions_.size()); }
  // std::invalid_argument outside 0 to GetCount() - 1.
  CUserAttribute* GetAt(int index) const;
  CUserAttribute* Find(int32_t number) const;

 private:
  std::vector<std::unique_ptr<CUserAttribute>> definitions_;
  valdo::com::ComPtr<tessaly::_TLManager> manager_;
};

}  // namespace dorvane
