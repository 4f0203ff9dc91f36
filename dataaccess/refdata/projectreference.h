// The open project's reference data and translation settings, as the manager's open and close
// steps make and release them and as TLManager::GetReferenceInfo and GetMultiLanguageSettings
// hand them out.
//
// The RefInfo is kept as Globals().ProjectReferenceData, the view the text functions read, so
// there is one place that says which reference data is the project's. The open calls
// ResetAtOpen before the pre-read, ReadAtPreRead during it (no direct connection yet),
// LoadTranslationSettings once the direct connection is decided; CloseProject calls
// ReleaseAtClose. Used on the manager's thread.
#pragma once

#include "platform/com/unknown.h"

namespace tessaly {

class DbConnection;
class MultiLanguageSettings;
class RefInfo;

namespace ProjectReference {

// The tag-definition cache emptied and a new, empty RefInfo as the project's reference data.
void ResetAtOpen();
// The reference lists and the tag definitions read (RefInfo::ReadAll, TagAttribute::ReadDatas);
// without reference data (no ResetAtOpen) only the tag definitions.
void ReadAtPreRead(DbConnection* connection);
// A new MultiLanguageSettings, loaded, as the project's translation settings; a failure of the
// load reaches the caller with the object already kept.
void LoadTranslationSettings();
// Both released (the tag-definition cache stays until the next open).
void ReleaseAtClose();

// The project's RefInfo and translation settings, or none.
valdo::com::ComPtr<RefInfo> Current();
valdo::com::ComPtr<MultiLanguageSettings> TranslationSettings();

}  // namespace ProjectReference
}  // namespace tessaly
