/*
 * Wraps a list of name and value pairs as automation objects for an event. MakeEventProperties
 * moves the list into a collection, whose Get looks an item up by name or position and returns a
 * new object holding copies of that pair.
 */
#include "modeltool/event_properties.h"

#include "modeltool/ids.h"
#include "modeltool/tool_apartment.h"
#include "platform/text/utf.h"

namespace valdo::modeltool {
namespace {

class EventProperty final : public ToolObject<EventProperty, IEventProperty> {
 public:
  EventProperty(std::string name, com::Variant value) : name_(std::move(name)), value_(std::move(value)) {}
  static const com::DispatchTable<EventProperty>& Table() {
    // Built at the first call and shared by all objects of the class.
    static const com::DispatchTable<EventProperty> table{
        com::Property("Value", idValue, &EventProperty::get_Value),
        com::Property("Name", idName, &EventProperty::get_Name),
        com::Property("ObjectType", idObjectType, &EventProperty::get_ObjectType),
    };
    return table;
  }
  com::Variant get_Value() override { return value_; }
  std::string get_Name() override { return name_; }
  int32_t get_ObjectType() override { return otEventProperty; }

 private:
  std::string name_;
  com::Variant value_;
};

class EventProperties final : public ToolObject<EventProperties, IEventProperties> {
 public:
  explicit EventProperties(EventPropertyList values) : values_(std::move(values)) {}
  static const com::DispatchTable<EventProperties>& Table() {
    static const com::DispatchTable<EventProperties> table{
        com::Method("Get", idGet, &EventProperties::Get),
        com::Property("Count", idCount, &EventProperties::get_Count),
        com::Property("ObjectType", idObjectType, &EventProperties::get_ObjectType),
    };
    return table;
  }

  // A name that is not found gives null, while a position out of range raises. Each call makes a
  // new object, so two calls for the same item do not return the same instance.
  com::ComPtr<IEventProperty> Get(const com::Variant& nameOrIndex) override {
    // The argument may arrive as a reference to the caller's variable, so the value behind it is
    // what gets tested.
    const com::Variant& key = nameOrIndex.Deref();
    if (key.IsString()) {
      std::string name = key.ToString();
      // The first match in list order wins, ignoring letter case; a later duplicate can be reached
      // by position only.
      for (const auto& [n, v] : values_)
        if (text::EqualsNoCase(n, name)) return com::MakeCom<EventProperty>(n, v);
      return {};
    }
    int32_t index = key.ToInt32();
    // Positions start at 0: with three values, 0 to 2 are valid and both -1 and 3 raise.
    if (index < 0 || static_cast<size_t>(index) >= values_.size())
      throw com::Error(com::DISP_E_BADINDEX, "Index out of range: " + std::to_string(index));
    return com::MakeCom<EventProperty>(values_[index].first, values_[index].second);
  }
  int32_t get_Count() override { return static_cast<int32_t>(values_.size()); }
  int32_t get_ObjectType() override { return otEventProperties; }

 private:
  EventPropertyList values_;
};

}  // namespace

com::ComPtr<IEventProperties> MakeEventProperties(EventPropertyList values) {
  return com::MakeCom<EventProperties>(std::move(values));
}

}  // namespace valdo::modeltool
