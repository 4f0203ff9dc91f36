/*
 * Fronts the numbering schemes for requirement IDs: the type put selects one scheme object, and
 * requests for new, counted-up or renumbered IDs are forwarded to it by method name. The hierarchy
 * scheme is held separately, so its settings can be read and put whichever type is selected.
 * Option and type changes stay in memory until Update writes them, and two flags tell Update which
 * counters the caller has put since the last one.
 */
#include "idcounter/autoidcounter.h"

#include "idcounter/autoidschemes.h"
#include "idcounter/counteroptions.h"
#include "idcounter/halfwidth.h"
#include "idcounter/tlidcounter.h"
#include "manager/errorhandler.h"

namespace tessaly {

namespace {

using valdo::com::CallMethod;

// Stored option names: part of the project format.
constexpr const char* kSuffixOption = "IDSuffix";
constexpr const char* kTypeOption = "AutoIDType";

// The cast makes the conversion to IDispatch go through the scheme's own interface. The temporary
// from MakeCom lives only until the end of the statement, so the returned pointer has to hold its
// own reference.
template <class Scheme, class Interface>
com::ComPtr<com::IDispatch> NewScheme() {
  return com::ComPtr<com::IDispatch>(static_cast<Interface*>(com::MakeCom<Scheme>().Get()));
}

}  // namespace

AutoIDCounter::AutoIDCounter() {
  cAutoIDCounterByHierarchy = com::ComPtr<_AutoIDCounterByHierarchy>(com::MakeCom<AutoIDCounterByHierarchy>().Get());
  put_AutoIDType(AutoIDByCategory);
}

AutoIDCounter::~AutoIDCounter() = default;

com::ComPtr<_AutoIDCounterByHierarchy> AutoIDCounter::get_cAutoIDCounterByHierarchy() {
  return cAutoIDCounterByHierarchy;
}

// Replaces only the held hierarchy object. If the hierarchy type is already selected, calls keep
// going to the previous object until AutoIDType is put again.
void AutoIDCounter::putref_cAutoIDCounterByHierarchy(com::ComPtr<_AutoIDCounterByHierarchy> value) {
  cAutoIDCounterByHierarchy = std::move(value);
}

namespace {

// Raises the object-not-set error for a null pointer, which putref can leave behind. The reference
// is good only while the member still holds that object.
_AutoIDCounterByHierarchy& Hierarchy(const com::ComPtr<_AutoIDCounterByHierarchy>& h) {
  if (!h) Raise(kErrObjectNotSet);
  return *h;
}

}  // namespace

std::string AutoIDCounter::get_HierarchyMasterCounter() {
  return Hierarchy(cAutoIDCounterByHierarchy).get_HierarchyMasterCounter();
}
void AutoIDCounter::put_HierarchyMasterCounter(const std::string& value) {
  Hierarchy(cAutoIDCounterByHierarchy).put_HierarchyMasterCounter(ToHalfWidth(value));
  // Set only once the put has succeeded; it makes the next Update skip ReadMasterCounter.
  masterCounterPut_ = true;
}
std::string AutoIDCounter::get_HierarchySeparator() {
  return Hierarchy(cAutoIDCounterByHierarchy).get_HierarchySeparator();
}
// The separator is passed on exactly as given, while the master counter and child format go
// through ToHalfWidth first.
void AutoIDCounter::put_HierarchySeparator(const std::string& value) {
  Hierarchy(cAutoIDCounterByHierarchy).put_HierarchySeparator(value);
}
std::string AutoIDCounter::get_HierarchyChildFormat() {
  return Hierarchy(cAutoIDCounterByHierarchy).get_HierarchyChildFormat();
}
void AutoIDCounter::put_HierarchyChildFormat(const std::string& value) {
  Hierarchy(cAutoIDCounterByHierarchy).put_HierarchyChildFormat(ToHalfWidth(value));
}

// Selecting the TL, category or package type creates a fresh scheme each time, even when that type
// was already selected, so state held in the earlier scheme object is dropped.
void AutoIDCounter::put_AutoIDType(int16_t value) {
  m_iAutoIDType = value;
  switch (value) {
    case AutoIDNone: cAutoIDCounter.Reset(); break;
    case AutoIDByTL: cAutoIDCounter = NewScheme<AutoIDCounterByTL, _AutoIDCounterByTL>(); break;
    case AutoIDByCategory: cAutoIDCounter = NewScheme<AutoIDCounterByCategory, _AutoIDCounterByCategory>(); break;
    case AutoIDByPackage: cAutoIDCounter = NewScheme<AutoIDCounterByPackage, _AutoIDCounterByPackage>(); break;
    // Shares the held object instead of creating one, so hierarchy settings put before or after
    // this selection reach the active scheme.
    case AutoIDByHierarchy: cAutoIDCounter = cAutoIDCounterByHierarchy.As<com::IDispatch>(); break;
    default: break;  // kept; the scheme stays as it was
  }
}

// Goes to the requirement counter directly, so it works under every type, including AutoIDNone.
std::string AutoIDCounter::get_TLIDCounter() { return RequirementCounter().GetCounter(); }

void AutoIDCounter::put_TLIDCounter(const std::string& value) {
  RequirementCounter().SetCounter(ToHalfWidth(value));
  tlCounterPut_ = true;
}

// After AutoIDNone there is no scheme, so GetNewCounter and CountUP raise here instead of
// returning an empty ID.
com::IDispatch& AutoIDCounter::Scheme() {
  if (!cAutoIDCounter) Raise(kErrObjectNotSet);
  return *cAutoIDCounter;
}

// Called by name because the schemes are held only as IDispatch; each scheme must keep this method
// name and argument order.
std::string AutoIDCounter::GetNewCounter(int32_t ParentTLAID, const std::string& sCategoryName) {
  return CallMethod(&Scheme(), "GetNewCounter", {com::Variant(ParentTLAID), com::Variant(sCategoryName)}).ToString();
}

std::string AutoIDCounter::CountUP(com::ComPtr<com::IDispatch> req) {
  return CallMethod(&Scheme(), "CountUP", {com::Variant(std::move(req))}).ToString();
}

std::string AutoIDCounter::GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) {
  // Without numbering the answer is an empty string, tested before Scheme() would raise.
  if (m_iAutoIDType == AutoIDNone) return {};
  return CallMethod(&Scheme(), "GetRenumberedID", {com::Variant(oldParentTLAID), com::Variant(newParentTLAID)})
      .ToString();
}

bool AutoIDCounter::Update() {
  // Skipped when the caller has put a counter: after put_TLIDCounter("5") the next Update does not
  // call GetNowCount, but the one after it does, as the flag is cleared below.
  if (!tlCounterPut_) RequirementCounter().GetNowCount();
  // ReadMasterCounter is called on the concrete class, so a null pointer or another implementation
  // of the interface is passed over without an error.
  if (!masterCounterPut_)
    if (auto* hierarchy = dynamic_cast<AutoIDCounterByHierarchy*>(cAutoIDCounterByHierarchy.Get()))
      hierarchy->ReadMasterCounter();
  tlCounterPut_ = masterCounterPut_ = false;
  CounterOptions::SetOption(kSuffixOption, Suffix);
  // Stored as decimal text, so changing the numeric values of the AutoID constants would alter the
  // meaning of existing projects.
  CounterOptions::SetOption(kTypeOption, std::to_string(m_iAutoIDType));
  // With AutoIDNone the suffix and type are already stored by now; the requirement counter's
  // active state is left untouched.
  if (!cAutoIDCounter) return true;
  CallMethod(cAutoIDCounter.Get(), "Update");
  if (m_iAutoIDType != AutoIDByTL) {
    // The tool must stop numbering new requirements itself.
    TLIDCounter& counter = RequirementCounter();
    counter.SetActive(false);
    counter.Update();
  }
  return true;
}

const com::DispatchTable<AutoIDCounter>& AutoIDCounter::Table() {
  using T = AutoIDCounter;
  using Id = AutoIDCounterDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  // Built on the first call and shared by all instances. Callers bind to these names and IDs, and
  // Enabled has no setter.
  static const com::DispatchTable<T> table{
      com::Property("Suffix", id(Id::Suffix), &T::get_Suffix, &T::put_Suffix),
      com::Property("cAutoIDCounter", id(Id::cAutoIDCounter), &T::get_cAutoIDCounter, &T::putref_cAutoIDCounter),
      com::Property("m_iAutoIDType", id(Id::m_iAutoIDType), &T::get_m_iAutoIDType, &T::put_m_iAutoIDType),
      com::Property("cAutoIDCounterByHierarchy", id(Id::cAutoIDCounterByHierarchy), &T::get_cAutoIDCounterByHierarchy,
                    &T::putref_cAutoIDCounterByHierarchy),
      com::Property("HierarchyMasterCounter", id(Id::HierarchyMasterCounter), &T::get_HierarchyMasterCounter,
                    &T::put_HierarchyMasterCounter),
      com::Property("HierarchySeparator", id(Id::HierarchySeparator), &T::get_HierarchySeparator,
                    &T::put_HierarchySeparator),
      com::Property("HierarchyChildFormat", id(Id::HierarchyChildFormat), &T::get_HierarchyChildFormat,
                    &T::put_HierarchyChildFormat),
      com::Property("AutoIDType", id(Id::AutoIDType), &T::get_AutoIDType, &T::put_AutoIDType),
      com::Property("TLIDCounter", id(Id::TLIDCounter), &T::get_TLIDCounter, &T::put_TLIDCounter),
      com::Property("Enabled", id(Id::Enabled), &T::get_Enabled),
      com::Method("GetNewCounter", id(Id::GetNewCounter), &T::GetNewCounter),
      com::Method("Update", id(Id::Update), &T::Update),
      com::Method("CountUP", id(Id::CountUP), &T::CountUP),
      com::Method("GetRenumberedID", id(Id::GetRenumberedID), &T::GetRenumberedID),
  };
  return table;
}

}  // namespace tessaly
