// The requirements that use cases keep inside them (the tool's inner requirements) turned into
// requirement elements of the requirements tree, package by package.
#include <string>

#include "manager/sqldialect.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/inner_requirement.h"
#include "modeltool/package.h"
#include "package/packagecollection.h"
#include "projectservices/usecaselink.h"
#include "refdata/tlacollection.h"

namespace tessaly {

namespace {

// The stored tag of an imported requirement's stability.
constexpr const char* kStabilityTag = "Stability";

// The two switches of one import, handed unchanged down the package recursion.
struct ImportRun {
  // True moves a requirement: the inner one is deleted from its owner and the new element is
  // linked to that owner. False copies it and leaves the owner as it was.
  bool externize;
  // Skips owners whose type is not exactly "UseCase"; the packages holding them are still walked
  // and mirrored.
  bool onlyUseCase;
};

// Compares against element names with their ID removed, because an inner requirement's name is
// compared as it stands. The match is exact, case included.
bool TargetHasName(tool::IPackage& target, const std::string& name) {
  com::ComPtr<TLACollection> elements = GetPackageCollectionModule::GetPackageCollection(target);
  for (int32_t i = 0, n = elements->Count(); i < n; ++i) {
    auto e = elements->GetAt(i).As<tool::IElement>();
    if (e && GlobalFunctions::RemoveIDFromName(e->get_Name(), "") == name) return true;
  }
  return false;
}

void Save(tool::IElement& element) {
  if (!element.Update()) Raise(1, element.GetLastError());
}

// Builds one requirement element from two sources: author, phase and version come from the owning
// element, the rest from the inner requirement, whose type becomes the stereotype.
com::ComPtr<tool::IElement> Import(tool::IPackage& target, tool::IElement& owner, tool::IInnerRequirement& inner) {
  auto created = target.get_Elements()->AddNew(inner.get_Name(), "Requirement").As<tool::IElement>();
  if (!created) Raise(kErrObjectNotSet);
  created->put_Author(owner.get_Author());
  created->put_Phase(owner.get_Phase());
  created->put_Version(owner.get_Version());
  created->put_Notes(inner.get_Notes());
  created->put_Difficulty(inner.get_Difficulty());
  created->put_Priority(inner.get_Priority());
  created->put_Status(inner.get_Status());
  created->put_Stereotype(inner.get_Type());
  // Has to come before the date statement below, which finds the element's row by its ID.
  Save(*created);
  // The element has no writable dates: they are set on its row, from the tool's own date.
  com::Variant date = inner.get_LastUpdate();
  if (!date.IsEmpty()) {
    const std::string literal = GlobalFunctions::FormatDateForSQL(date.ToDate());
    Repository().Execute("update t_object set CreatedDate = " + literal + ", ModifiedDate = " + literal +
                         " where Object_ID = " + std::to_string(created->get_ElementID()));
    // The statement went past the element object, so it is reloaded to match its row.
    created->Refresh();
  }
  if (std::string stability = inner.get_Stability(); !stability.empty()) {
    auto tag = created->get_TaggedValues()->AddNew(kStabilityTag, "TaggedValue").As<tool::ITaggedValue>();
    if (!tag) Raise(kErrObjectNotSet);
    tag->put_Value(stability);
    if (!tag->Update()) Raise(1, tag->GetLastError());
  }
  return created;
}

// Mirrors the source's package tree below the target, matching packages by name, and returns the
// number of requirements created in the whole subtree: 2 from a child package and 3 from the
// source's own elements give 5. Subpackages come first, and a missing counterpart is created even
// if nothing is then imported into it.
int32_t ImportRecursive(tool::IPackage& target, tool::IPackage& source, const ImportRun& run) {
  target.get_Packages()->Refresh();
  com::ComPtr<tool::ICollection> sourceChildren = source.get_Packages();
  sourceChildren->Refresh();
  int32_t count = 0;
  for (int32_t i = 0, n = sourceChildren->get_Count(); i < n; ++i) {
    auto child = sourceChildren->GetAt(i).As<tool::IPackage>();
    if (!child) continue;
    auto counterpart = target.get_Packages()->GetByName(child->get_Name()).As<tool::IPackage>();
    if (!counterpart) {
      counterpart = target.get_Packages()->AddNew(child->get_Name(), "Package").As<tool::IPackage>();
      if (!counterpart || !counterpart->Update()) Raise(1, counterpart ? counterpart->GetLastError() : "");
    }
    count += ImportRecursive(*counterpart, *child, run);
  }
  com::ComPtr<TLACollection> elements = GetPackageCollectionModule::GetPackageCollection(source);
  for (int32_t i = 0, n = elements->Count(); i < n; ++i) {
    auto owner = elements->GetAt(i).As<tool::IElement>();
    if (!owner || (run.onlyUseCase && owner->get_Type() != "UseCase")) continue;
    auto inners = com::GetProperty(owner.Get(), "Requirements").ToDispatch().As<tool::ICollection>();
    if (!inners) Raise(kErrObjectNotSet);
    // Deleting without a refresh keeps the positions of the others during the walk.
    for (int32_t j = 0, m = inners->get_Count(); j < m; ++j) {
      auto inner = inners->GetAt(j).As<tool::IInnerRequirement>();
      // A name already present in the target package is skipped: not counted, and left in its
      // owner even when externizing. This lets a repeated copying run pass over what it imported
      // before.
      if (!inner || TargetHasName(target, inner->get_Name())) continue;
      com::ComPtr<tool::IElement> created = Import(target, *owner, *inner);
      // Runs only after Import has returned, so a failure while creating the element leaves the
      // inner requirement in place.
      if (run.externize) {
        inners->DeleteAt(j, false);
        usecaselink::AddLink(*created->get_Connectors(), owner->get_ElementID());
      }
      ++count;
    }
  }
  return count;
}

}  // namespace

// Returns the number of requirements created, where 0 means there was nothing new; -1 stands for a
// failure as well as for a missing use-case package.
int32_t TLManager::ImportInnerRequirements(bool Externize, bool OnlyUseCase) {
  return Guard(Handler{"TLManager::ImportInnerRequirements", &last_}, int32_t{-1}, [&] {
    if (!RootPackage) Raise(kErrObjectNotSet);
    if (!UseCasePackage) {
      // A reason the caller can show: the project names no use-case package yet.
      last_.Set(usecaselink::kMsgNoUseCasePackage);
      return -1;
    }
    int32_t count = ImportRecursive(*RootPackage, *UseCasePackage, {Externize, OnlyUseCase});
    last_.Clear();
    return count;
  });
}

}  // namespace tessaly
