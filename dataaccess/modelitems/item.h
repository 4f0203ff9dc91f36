// Item: a read-only copy of one model object of the modelling tool (Tessaly.Item).
//
// The makers fill every field from the tool's object and are the only writers; refilling an
// item that is already registered updates it in place, so holders see the current values.
#pragma once

#include <string>

#include "tessaly/item.h"

namespace valdo::modeltool {
struct IAttribute;
struct IDiagram;
struct IElement;
struct IFeature;
struct IMethod;
struct IPackage;
}  // namespace valdo::modeltool

namespace tessaly {

class Item final : public com::DispatchObject<Item, _Item> {
 public:
  int32_t get_TLAID() override { return TLAID; }
  int32_t get_ParentTLAID() override { return ParentTLAID; }
  std::string get_GUID() override { return GUID; }
  int32_t get_Tpos() override { return Tpos; }
  int32_t get_ObjectType() override { return ObjectType; }
  std::string get_ElementType() override { return ElementType; }
  std::string get_Stereotype() override { return Stereotype; }
  std::string get_DiagramOriginalType() override { return DiagramOriginalType; }
  std::string get_Name() override { return Name; }
  std::string get_Alias() override { return Alias; }
  std::string get_Phase() override { return Phase; }
  std::string get_Version() override { return Version; }
  std::string get_Author() override { return Author; }
  std::string get_Notes() override { return Notes; }
  int32_t get_ChildCount() override { return ChildCount; }
  std::string GetLastError() override { return {}; }
  bool GetIsRoot() override { return IsRoot; }

  // Errors of the tool reach the caller (element names of unnamed objects excepted).
  static void MakeDiagramItem(Item& item, valdo::modeltool::IDiagram& diagram);
  static void MakePackageItem(Item& item, valdo::modeltool::IPackage& package);
  static void MakeElementItem(Item& item, valdo::modeltool::IElement& element);
  static void MakeAttributeItem(Item& item, valdo::modeltool::IAttribute& attribute);
  static void MakeOperationItem(Item& item, valdo::modeltool::IMethod& method);

  static const com::DispatchTable<Item>& Table();

 private:
  static void MakeFeatureItem(Item& item, valdo::modeltool::IFeature& feature, const char* kind, int32_t handleType);

  int32_t TLAID = 0;
  int32_t ParentTLAID = 0;
  std::string GUID;
  int32_t Tpos = 0;
  int32_t ObjectType = 0;
  std::string ElementType;
  std::string Stereotype;
  std::string DiagramOriginalType;
  std::string Name;
  std::string Alias;
  std::string Phase;
  std::string Version;
  std::string Author;
  std::string Notes;
  int32_t ChildCount = 0;
  bool IsRoot = false;
};

// The registered Item of a handle, or a new one (not yet registered).
com::ComPtr<Item> ItemForHandle(int32_t tlaid);

}  // namespace tessaly
