// Model items of the Tessaly type library: classes Item and ItemList, interfaces _Item and
// _ItemList.
//
// An Item is a read-only copy of one plain model object of the modelling tool (a diagram,
// package, element, attribute or operation), filled once by the library and never written
// back; its handle type (TypeItemDiagram … TypeItemMethod) tells its kind. An ItemList holds the
// items directly below one package item, one element item, or the repository's root (-1), in
// the order diagrams, packages, elements, attributes, operations. The identity map holds one
// Item per handle while a project is open; lists share those objects.
//
// ItemList members log "ItemList::<Member> ErrHandler [n][d]" on failure, keep the reason for
// GetLastError and answer none, 0 or false; an Item never fails. Used on the library's thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_Item{
    0xD43B2D4B, 0xD9EC, 0x41C0, {0x99, 0x5A, 0xAC, 0x7D, 0x34, 0xBC, 0xEF, 0xFB}};
inline constexpr com::CLSID CLSID_ItemList{
    0x8595E186, 0x634E, 0x4F1A, {0xA8, 0xAE, 0x06, 0x92, 0xA0, 0xC8, 0xB6, 0xD1}};
inline constexpr const char* kProgIdItem = "Tessaly.Item";
inline constexpr const char* kProgIdItemList = "Tessaly.ItemList";

// DISPIDs in type-library order. Part of the type library.
enum class ItemDispId : int32_t {
  TLAID = 1, ParentTLAID, GUID, Tpos, ObjectType, ElementType, Stereotype, DiagramOriginalType,
  Name, Alias, Phase, Version, Author, Notes, ChildCount, GetLastError, GetIsRoot,
};
enum class ItemListDispId : int32_t {
  MaxTpos = 1, GetAt = 3, Count = 4, GetLastError = 5, Add = 6, Initialize = 7,
};

struct _Item : com::IDispatch {
  static constexpr com::IID kIID{0x0AC0DBAD, 0x381E, 0x408D, {0x92, 0x08, 0x4E, 0x8E, 0x18, 0xE4, 0xE5, 0xB5}};
  using Base = com::IDispatch;

  virtual int32_t get_TLAID() = 0;
  // The owning element item's handle, or 0.
  virtual int32_t get_ParentTLAID() = 0;
  virtual std::string get_GUID() = 0;
  virtual int32_t get_Tpos() = 0;
  // The tool's own object-type code, not the handle type.
  virtual int32_t get_ObjectType() = 0;
  virtual std::string get_ElementType() = 0;
  virtual std::string get_Stereotype() = 0;
  virtual std::string get_DiagramOriginalType() = 0;
  virtual std::string get_Name() = 0;
  virtual std::string get_Alias() = 0;
  virtual std::string get_Phase() = 0;
  virtual std::string get_Version() = 0;
  virtual std::string get_Author() = 0;
  virtual std::string get_Notes() = 0;
  // The sizes of the object's child collections, unfiltered.
  virtual int32_t get_ChildCount() = 0;
  virtual std::string GetLastError() = 0;
  // Package items: true for a root model of the repository.
  virtual bool GetIsRoot() = 0;

 protected:
  ~_Item() = default;
};

struct _ItemList : com::IDispatch {
  static constexpr com::IID kIID{0x84FBE5A6, 0xC27A, 0x460C, {0x99, 0x1D, 0x2A, 0x0B, 0x63, 0x2C, 0xF2, 0xDC}};
  using Base = com::IDispatch;

  virtual int32_t get_MaxTpos() = 0;
  // Raises MaxTpos only.
  virtual void put_MaxTpos(int32_t value) = 0;
  // 0 .. Count - 1; none outside.
  virtual com::ComPtr<com::IDispatch> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // Appends the item; MaxTpos becomes its Tpos.
  virtual bool Add(com::ComPtr<com::IDispatch> element) = 0;
  // Fills the list with the children of a package or element item (-1: the root models).
  virtual bool Initialize(int32_t parentTLAID) = 0;

 protected:
  ~_ItemList() = default;
};

}  // namespace tessaly
