// Project items: one model element of the modelling tool (package, element, diagram,
// attribute or operation) as the element-picking tree and the UML-item grid see it, whichever
// source read it: the data layer's items (CProjectItem over _Item) or the direct readers'
// browser items (CProjectBrowserItem, filled by CAccesser).
//
// Items are shared read-only handles (ProjectItemHandle): a list hands out handles, and a
// holder keeps an item alive as long as it needs it, whoever cached it first; nobody deletes
// some items and keeps others. Object types are the tool's own numbers (kObject*).
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/unknown.h"
#include "tessaly/item.h"

namespace dorvane {

// The tool's object-type numbers. Part of the repository's format.
inline constexpr int32_t kObjectElement = 4;
inline constexpr int32_t kObjectPackage = 5;
inline constexpr int32_t kObjectDiagram = 8;
inline constexpr int32_t kObjectAttribute = 23;
inline constexpr int32_t kObjectOperation = 24;

class ProjectItem {
 public:
  virtual ~ProjectItem() = default;
  virtual std::string GetAlias() const = 0;
  virtual bool IsBrowserItem() const = 0;
  virtual std::string GetGUID() const = 0;
  virtual std::string GetElementType() const = 0;
  virtual std::string GetStereotype() const = 0;
  virtual int32_t GetParentItemID() const = 0;
  // The id children are asked for with: the data layer's handle, or the tool's own id.
  virtual int32_t GetItemID() const = 0;
  virtual int32_t GetTLAID() const = 0;
  virtual std::string GetName() const = 0;
  virtual int32_t GetObjectType() const = 0;
  virtual int32_t GetChildCount() const = 0;
  virtual bool IsRoot() const = 0;
  virtual std::string GetDiagramOriginalType() const = 0;

  // The item's icon in the project-browser image list; both outputs get the same value, and
  // neither changes for an object type without an icon.
  void GetImageIndex(int& image, int& selectedImage) const;
};

using ProjectItemHandle = std::shared_ptr<const ProjectItem>;

// The icon index by object type, element type and base diagram type (exact, case-sensitive);
// -1 for an object type without an icon.
int ProjectItemImageIndex(int32_t objectType, bool isRoot, const std::string& elementType,
                          const std::string& diagramOriginalType);

// A data-layer item. Property calls go to the data layer and raise its COM error on failure.
class CProjectItem : public ProjectItem {
 public:
  explicit CProjectItem(valdo::com::ComPtr<tessaly::_Item> item);
  std::string GetAlias() const override;
  bool IsBrowserItem() const override { return false; }
  std::string GetGUID() const override;
  std::string GetElementType() const override;
  std::string GetStereotype() const override;
  int32_t GetParentItemID() const override;
  int32_t GetItemID() const override;
  int32_t GetTLAID() const override;
  std::string GetName() const override;
  int32_t GetObjectType() const override;
  int32_t GetChildCount() const override;
  bool IsRoot() const override;
  std::string GetDiagramOriginalType() const override;

 private:
  tessaly::_Item& Item() const;
  valdo::com::ComPtr<tessaly::_Item> m_item;
};

// The handle of a tool object (object type, tool id), as the central data object maps it.
using ReferenceResolver = std::function<int32_t(int32_t objectType, int32_t toolId)>;

// A browser item: plain fields filled by the direct reader.
class CProjectBrowserItem : public ProjectItem {
 public:
  // resolver: answers GetTLAID; may be empty (then 0).
  explicit CProjectBrowserItem(std::shared_ptr<const ReferenceResolver> resolver = nullptr)
      : m_resolver(std::move(resolver)) {}
  std::string GetAlias() const override { return m_strAlias; }
  bool IsBrowserItem() const override { return true; }
  std::string GetGUID() const override { return m_strGUID; }
  std::string GetElementType() const override { return m_strElementType; }
  std::string GetStereotype() const override { return m_strStereotype; }
  int32_t GetParentItemID() const override { return m_nParentID; }
  int32_t GetItemID() const override { return m_nItemID; }
  int32_t GetTLAID() const override;
  std::string GetName() const override { return m_strName; }
  int32_t GetObjectType() const override { return m_nObjectType; }
  int32_t GetChildCount() const override { return m_nChildCount; }
  bool IsRoot() const override { return m_nParentID == 0; }
  std::string GetDiagramOriginalType() const override { return m_strDiagramOriginalType; }

  void SetElementType(std::string v) { m_strElementType = std::move(v); }
  void SetStereotype(std::string v) { m_strStereotype = std::move(v); }
  void SetDiagramOriginalType(std::string v) { m_strDiagramOriginalType = std::move(v); }
  void SetParentItemID(int32_t v) { m_nParentID = v; }
  void SetItemID(int32_t v) { m_nItemID = v; }
  void SetName(std::string v) { m_strName = std::move(v); }
  void SetObjectType(int32_t v) { m_nObjectType = v; }
  void SetChildCount(int32_t v) { m_nChildCount = v; }
  void SetGUID(std::string v) { m_strGUID = std::move(v); }
  void SetAlias(std::string v) { m_strAlias = std::move(v); }

 private:
  std::shared_ptr<const ReferenceResolver> m_resolver;
  std::string m_strElementType, m_strStereotype, m_strDiagramOriginalType;
  int32_t m_nParentID = 0, m_nItemID = 0;
  std::string m_strName;
  int32_t m_nObjectType = 0, m_nChildCount = 0;
  std::string m_strGUID, m_strAlias;
};

}  // namespace dorvane
