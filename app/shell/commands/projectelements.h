// The delete and paste controllers' view of the open project, over the central data object
// and the data-access library's packages and requirements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "shell/commands/deletecontroller.h"
#include "shell/commands/pastecontroller.h"

namespace tessaly {
struct _ElementList;
}

namespace dorvane {

class CDorvaneData;

// 0, or the string id of the parent's refusal of a new or removed child: 621 when the parent
// is locked by version control, 676 when it refuses by project security (a parent that is
// neither a package nor a requirement refuses). Parent 0 means the root package when
// rootForNone is set (a requirement's parent), no parent otherwise.
int ParentLockMessage(CDorvaneData& data, int32_t parent, bool rootForNone);

// The handles of the packages and requirements of a child list, in list order.
std::vector<int32_t> ChildHandles(valdo::com::ComPtr<tessaly::_ElementList> list);

// A requirement's label in messages: its ID, a blank and its name, or the name alone.
std::string RequirementLabel(const std::string& id, const std::string& name);

class ProjectDeleteElements : public DeleteElements {
 public:
  explicit ProjectDeleteElements(CDorvaneData& data) : data_(data) {}
  bool Lookup(int32_t handle, DeleteElementInfo& info) override;
  bool Delete(int32_t handle, ElementKind kind, bool useTrash, std::string& reason) override;

 private:
  CDorvaneData& data_;
};

class ProjectPasteElements : public PasteElements {
 public:
  explicit ProjectPasteElements(CDorvaneData& data) : data_(data) {}
  bool IsRequirement(int32_t handle) override;
  bool IsSelfOrBelow(int32_t target, int32_t element) override;
  bool Move(int32_t requirement, int32_t target, std::string& reason) override;
  int32_t Copy(int32_t requirement, int32_t target, bool createRelation, const std::string& rtfFile) override;
  int32_t RootPackage() override;

 private:
  CDorvaneData& data_;
};

}  // namespace dorvane
