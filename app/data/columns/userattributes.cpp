/*
 * Keeps the user-defined attributes of the open project in memory and carries them to and from the
 * project through the manager. Attach takes a manager and empties the collection; Load then
 * appends a definition for each number in the list option. SaveDefinitions writes a complete set
 * and reads it back, while Delete and Rename change what the project stores and leave the
 * collection as it was. Calls into the library go through CallDataLayer, so a failed one leaves as
 * DataCallError and ends the operation at that point.
 */
#include "data/columns/userattributes.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "data/columns/attributeitem.h"
#include "data/columns/columnformats.h"
#include "data/datacallerror.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "tessaly/elementlist.h"
#include "tessaly/manager.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

using namespace columns;

namespace {

struct TypeName {
  const char* text;
  int32_t kind;
};
// Read in both directions, text to kind and kind to text. The comparison is exact, so "enum" does
// not match "Enum".
constexpr TypeName kTypes[] = {{"String", kKindText},       {"Integer", kKindNumber}, {"Enum", kKindChoice},
                               {"Boolean", kKindFlag},      {"Memo", kKindMultiLine}, {"Calculation", kKindComputed}};

// Runs a call on the manager so that a failure names the manager's interface in the DataCallError.
template <class F>
decltype(auto) Manager(F&& call) {
  return CallDataLayer(tessaly::_TLManager::kIID, std::forward<F>(call));
}

valdo::com::Optional<std::string> Head(const char* head) { return {std::string(head)}; }

// Removes the tagged value of the name from every requirement reachable from the list.
void RemoveValuesBelow(const valdo::com::ComPtr<tessaly::_ElementList>& list, const std::string& name) {
  // Ends the recursion: an entry that is neither a requirement nor a package leaves children null.
  if (!list) return;
  auto listCall = [](auto&& call) { return CallDataLayer(tessaly::_ElementList::kIID, call); };
  // Count is asked again on every round, so the loop follows the list's current length.
  for (int32_t i = 0; i < listCall([&] { return list->Count(); }); ++i) {
    valdo::com::ComPtr<valdo::com::IDispatch> entry = listCall([&] { return list->GetAt(i); });
    valdo::com::ComPtr<tessaly::_ElementList> children;
    if (auto requirement = entry.As<tessaly::_Requirement>()) {
      CallDataLayer(tessaly::_Requirement::kIID, [&] { requirement->DelExtendedAttribute(name); });
      children = listCall([&] { return requirement->GetChildList(); });
    } else if (auto package = entry.As<tessaly::_Package>()) {
      children = listCall([&] { return package->GetChildList(); });
    }
    RemoveValuesBelow(children, name);
  }
}

}  // namespace

int32_t UserAttributeKindFromText(const std::string& text) {
  for (const TypeName& t : kTypes)
    if (text == t.text) return t.kind;
  // An unknown or empty type text is read as a plain text attribute instead of failing the load.
  return kKindText;
}

std::string UserAttributeTextFromKind(int32_t kind) {
  for (const TypeName& t : kTypes)
    if (kind == t.kind) return t.text;
  return "String";
}

// Empty pieces are kept: "a,,b," gives a, "", b and "", and an empty text gives one empty value.
// SplitString differs in both respects.
void CUserAttribute::SplitValues(const std::string& text) {
  valueText_ = text;
  values_.clear();
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    values_.push_back(text.substr(start, comma - start));
  values_.push_back(text.substr(start));
}

std::unique_ptr<CAttributeItem> CUserAttribute::CreateAttributeItem() const {
  return std::make_unique<CAttributeItem>(id_, kind_, defaultValue_, name_, values_, valueText_, 0);
}

// Both ends of the number range belong to it.
bool CUserAttribute::IsUserAttributeItem(const CAttributeItem& item) {
  return item.GetId() >= kUserAttributeFirst && item.GetId() <= kUserAttributeLast;
}

CUserAttributes::~CUserAttributes() = default;

// The old definitions belong to the previous project, so they go before the manager changes.
// Nothing is loaded here; Load has to follow.
void CUserAttributes::Attach(valdo::com::ComPtr<tessaly::_TLManager> manager) {
  Clear();
  manager_ = std::move(manager);
}

void CUserAttributes::Clear() { definitions_.clear(); }

CUserAttribute* CUserAttributes::GetAt(int index) const {
  // The check comes before the cast, which would turn a negative index into a huge one.
  if (index < 0 || index >= GetCount()) throw std::invalid_argument("CUserAttributes::GetAt index");
  return definitions_[static_cast<size_t>(index)].get();
}

// The pointer stays owned by the collection and is invalid after Clear, Attach or SaveDefinitions.
CUserAttribute* CUserAttributes::Find(int32_t number) const {
  for (const auto& d : definitions_)
    if (d->GetId() == number) return d.get();
  return nullptr;
}

// Appends without looking for duplicates, so a second call without Clear doubles the definitions.
// If a call raises midway, those already appended stay.
int CUserAttributes::Load(std::map<std::string, std::string>* options) {
  if (!manager_) return 0;
  tessaly::_TLManager& m = *manager_;
  std::string list = Manager([&] { return m.GetOptionByName(kUserAttributeListOption); });
  if (options) options->erase(kUserAttributeListOption);
  size_t start = 0;
  // Only text followed by a comma counts as a number: "60001,60002," gives two definitions, but
  // "60001,60002" gives one. SaveDefinitions therefore ends every number with a comma.
  for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
    std::string piece = list.substr(start, comma - start);
    std::string name = Manager([&] { return m.GetOptionByName(piece); });
    if (options) options->erase(piece);
    // The piece itself is the name of the option that holds the attribute's name; atoi only makes
    // the id from it, 0 when it does not start with a number.
    auto definition = std::make_unique<CUserAttribute>(std::atoi(piece.c_str()));
    definition->SetName(name);
    // Type, values and default are stored under the attribute's name, not its number, so the name
    // has to be read first.
    definition->SetKind(UserAttributeKindFromText(Manager([&] { return m.GetTagAttribute(name, Head(kTagTypeHead)); })));
    definition->SplitValues(Manager([&] { return m.GetTagAttribute(name, Head(kTagValuesHead)); }));
    definition->SetDefaultValue(Manager([&] { return m.GetTagAttribute(name, Head(kTagDefaultHead)); }));
    definitions_.push_back(std::move(definition));
  }
  return 1;
}

// Raises E_POINTER without a manager, where Load, Delete and Rename just return.
void CUserAttributes::SaveDefinitions(const std::vector<const CUserAttribute*>& definitions) {
  if (!manager_) throw DataCallError(valdo::com::E_POINTER, "No data-access manager", tessaly::_TLManager::kIID);
  tessaly::_TLManager& m = *manager_;
  std::string list;
  // Ids 60001 and 60003 give "60001,60003,". The whole option is replaced, so a number left out
  // here is no longer loaded.
  for (const CUserAttribute* d : definitions) list += std::to_string(d->GetId()) + ",";
  Manager([&] { return m.SetOption(kUserAttributeListOption, list); });
  for (const CUserAttribute* d : definitions) {
    Manager([&] { return m.SetOption(std::to_string(d->GetId()), d->GetName()); });
    Manager([&] { return m.SetTagAttribute(d->GetName(), UserAttributeTextFromKind(d->GetKind()), kTagTypeHead); });
    if (d->GetKind() == kKindChoice || d->GetKind() == kKindComputed)
      Manager([&] { return m.SetTagAttribute(d->GetName(), d->GetValueText(), kTagValuesHead); });
    Manager([&] { return m.SetTagAttribute(d->GetName(), "True", kTagUserDefinedHead); });
  }
  // Load appends, so the collection is emptied first. This destroys the objects that GetAt and
  // Find handed out, which may be the very ones in definitions; the caller must not use such
  // pointers afterwards.
  Clear();
  Load(nullptr);
}

// Leaves the list option and the loaded definitions alone; a later SaveDefinitions without these
// numbers brings both up to date.
std::vector<std::string> CUserAttributes::Delete(const std::vector<int32_t>& numbers) {
  std::vector<std::string> names;
  if (!manager_) return names;
  tessaly::_TLManager& m = *manager_;
  for (int32_t number : numbers) {
    std::string option = std::to_string(number);
    // The name must be read before its option is deleted, as it is the key of the tagged-value
    // type.
    std::string name = Manager([&] { return m.GetOptionByName(option); });
    Manager([&] { return m.DeleteTagAttribute(name); });
    Manager([&] { return m.DelOption(option); });
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

void CUserAttributes::Rename(const std::map<int32_t, std::string>& oldNames,
                             const std::vector<const CUserAttribute*>& definitions,
                             const std::vector<std::string>& deletedNames) {
  if (!manager_ || oldNames.empty()) return;
  tessaly::_TLManager& m = *manager_;
  for (const auto& entry : oldNames) {
    const int32_t number = entry.first;
    const std::string& oldName = entry.second;
    auto definition = std::find_if(definitions.begin(), definitions.end(),
                                   [number](const CUserAttribute* d) { return d->GetId() == number; });
    // An attribute with an old name but no definition in the new set is skipped.
    if (definition == definitions.end()) continue;
    const std::string& newName = (*definition)->GetName();
    // The values of a deleted attribute would stand beside the renamed ones under one name.
    if (std::find(deletedNames.begin(), deletedNames.end(), newName) != deletedNames.end()) {
      valdo::com::ComPtr<tessaly::_Package> root = Manager([&] { return m.GetRootPackage(); });
      if (root) RemoveValuesBelow(CallDataLayer(tessaly::_Package::kIID, [&] { return root->GetChildList(); }), newName);
    }
    // The library takes the new name from the attribute's option.
    Manager([&] { return m.SetOption(std::to_string(number), newName); });
    if (!Manager([&] { return m.RenameExtendedAttribute(std::to_string(number), oldName); })) {
      ShowMessageBox(ResourceString(502));
      return;
    }
  }
}

}  // namespace dorvane
