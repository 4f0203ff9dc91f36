/*
 * Makes, fills and releases what belongs to the open project. The RefInfo is kept in Globals(),
 * where Current finds it again by a cast; the translation settings stay in a holder private to
 * this code. Each open starts from a fresh RefInfo, because its loaders append to its lists.
 */
#include "refdata/projectreference.h"

#include <memory>

#include "manager/globalvariables.h"
#include "refdata/multilanguagesettings.h"
#include "refdata/refinfo.h"
#include "refdata/tagattribute.h"

namespace tessaly::ProjectReference {

namespace {

// The holder is allocated once and not deleted, so no release runs during static destruction;
// ReleaseAtClose empties it instead.
valdo::com::ComPtr<MultiLanguageSettings>& Translations() {
  static auto* settings = new valdo::com::ComPtr<MultiLanguageSettings>;
  return *settings;
}

}  // namespace

void ResetAtOpen() {
  TagAttribute::Reset();
  valdo::com::ComPtr<RefInfo> data = valdo::com::MakeCom<RefInfo>();
  // The view holds a counted reference to the object for as long as it is the project's.
  Globals().ProjectReferenceData =
      std::shared_ptr<ReferenceData>(data.Get(), [held = data](ReferenceData*) mutable { held.Reset(); });
}

void ReadAtPreRead(DbConnection* connection) {
  if (valdo::com::ComPtr<RefInfo> data = Current()) data->ReadAll(connection);
  TagAttribute::ReadDatas(connection);
}

void LoadTranslationSettings() {
  Translations() = valdo::com::MakeCom<MultiLanguageSettings>();
  Translations()->Load();
}

void ReleaseAtClose() {
  Globals().ProjectReferenceData.reset();
  Translations().Reset();
}

valdo::com::ComPtr<RefInfo> Current() {
  // An empty view, or one that is not a RefInfo, casts to null and gives an empty pointer.
  return valdo::com::ComPtr<RefInfo>(dynamic_cast<RefInfo*>(Globals().ProjectReferenceData.get()));
}

valdo::com::ComPtr<MultiLanguageSettings> TranslationSettings() { return Translations(); }

}  // namespace tessaly::ProjectReference
