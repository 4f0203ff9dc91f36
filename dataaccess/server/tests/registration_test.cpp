// The module's class list as the main program meets it: every creatable class of the type
// library is registered by the built module and created by its ProgID.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/com/factory.h"
#include "platform/win/registry.h"
#include "tessaly/attached.h"
#include "tessaly/counter.h"
#include "tessaly/elementlist.h"
#include "tessaly/idcounter.h"
#include "tessaly/idmapper.h"
#include "tessaly/item.h"
#include "tessaly/locks.h"
#include "tessaly/manager.h"
#include "tessaly/multilanguage.h"
#include "tessaly/package.h"
#include "tessaly/projectlists.h"
#include "tessaly/refinfo.h"
#include "tessaly/requirement.h"
#include "tessaly/requirementlog.h"
#include "tessaly/requirementtxdata.h"
#include "tessaly/usecase.h"
#include "tessaly/valuelists.h"

namespace tessaly {
namespace {

namespace com = valdo::com;
namespace registry = valdo::win::registry;
using valdo::win::Hive;

// One expected row: the ProgID to look up, the CLSID it must resolve to, and the interface the
// created object must answer for.
struct CreatableClass {
  const char* progId;
  com::CLSID clsid;
  com::IID iid;
};

// Pastes a bare class name into its three declarations: TESSALY_CLASS(Item) becomes {kProgIdItem,
// CLSID_Item, _Item::kIID}. A class that lacks one of them does not compile here.
#define TESSALY_CLASS(name) CreatableClass{kProgId##name, CLSID_##name, _##name::kIID}

// Both tests read this table, one from the table to the registry and one back, so a newly
// registered class needs a row here and a row needs a registered class.
const CreatableClass kClasses[] = {
    TESSALY_CLASS(TLManager),        TESSALY_CLASS(StringList),
    TESSALY_CLASS(TLACollection),    TESSALY_CLASS(OptionValue),
    TESSALY_CLASS(RefInfo),          TESSALY_CLASS(RequirementType),
    TESSALY_CLASS(RequirementStatus), TESSALY_CLASS(RequirementCategory),
    TESSALY_CLASS(MultiLanguageSettings), TESSALY_CLASS(Package),
    TESSALY_CLASS(Requirement),      TESSALY_CLASS(ElementList),
    TESSALY_CLASS(UseCase),          TESSALY_CLASS(UseCaseList),
    TESSALY_CLASS(LockItemList),     TESSALY_CLASS(LockItem),
    TESSALY_CLASS(TestItem),         TESSALY_CLASS(TestItemList),
    TESSALY_CLASS(MemberItem),       TESSALY_CLASS(MemberItemList),
    TESSALY_CLASS(CommentItem),      TESSALY_CLASS(CommentItemList),
    TESSALY_CLASS(Reference),        TESSALY_CLASS(ReferenceList),
    TESSALY_CLASS(FileItem),         TESSALY_CLASS(FileItemList),
    TESSALY_CLASS(Term),             TESSALY_CLASS(TermList),
    TESSALY_CLASS(Member),           TESSALY_CLASS(MemberList),
    TESSALY_CLASS(TemplateItem),     TESSALY_CLASS(TemplateItemList),
    TESSALY_CLASS(Item),             TESSALY_CLASS(ItemList),
    TESSALY_CLASS(AutoIDCounter),    TESSALY_CLASS(AutoIDCounterByTL),
    TESSALY_CLASS(AutoIDCounterByCategory), TESSALY_CLASS(AutoIDCounterByPackage),
    TESSALY_CLASS(AutoIDCounterByHierarchy), TESSALY_CLASS(IDMapper),
    TESSALY_CLASS(RequirementLog),   TESSALY_CLASS(RequirementLogList),
    TESSALY_CLASS(RequirementTXData), TESSALY_CLASS(Counter),
};

// Resolves links and relative parts, so that the path can be compared as text with the registered
// one. A path that does not exist throws and fails the calling test.
std::string CanonicalModulePath() { return std::filesystem::canonical(TESSALY_MODULE_PATH).string(); }

// Follows a client's way from ProgID to CLSID to object. Creation asks for IDispatch only, so the
// class's own interface is proved by a separate QueryInterface.
TEST(TessalyModule, EveryClassIsCreatedByItsProgIdWithItsInterface) {
  for (const CreatableClass& c : kClasses) {
    // Names the row in a failure message, as the rows share their assertions. A failing ASSERT
    // ends the test, so later rows are then not tried.
    SCOPED_TRACE(c.progId);
    com::CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(c.progId, clsid), com::S_OK);
    EXPECT_EQ(clsid, c.clsid);
    com::ComPtr<com::IDispatch> object = com::CreateInstance<com::IDispatch>(c.progId);
    ASSERT_TRUE(object);
    void* typed = nullptr;
    ASSERT_EQ(object->QueryInterface(c.iid, &typed), com::S_OK);
    // QueryInterface returned a counted reference in a raw pointer that no ComPtr owns; without
    // this Release the object would never be freed.
    static_cast<com::IUnknown*>(typed)->Release();
  }
}

TEST(TessalyModule, RegistersNoClassOutsideTheTable) {
  const std::string module = CanonicalModulePath();
  size_t registered = 0;
  for (const std::string& key : registry::EnumSubKeys(Hive::ClassesRoot, "CLSID")) {
    auto path = registry::GetString(Hive::ClassesRoot, "CLSID\\" + key + "\\InprocServer32", "");
    // Skips keys without a server path and classes of other modules. The comparison is exact, so
    // the module must be registered under its canonical path.
    if (!path || *path != module) continue;
    ++registered;
    bool known = std::any_of(std::begin(kClasses), std::end(kClasses),
                             [&](const CreatableClass& c) { return com::GuidToString(c.clsid) == key; });
    EXPECT_TRUE(known) << key;
  }
  // The loop alone would pass with nothing registered; the equal count shows that no row is
  // missing either.
  EXPECT_EQ(registered, std::size(kClasses));
}

}  // namespace
}  // namespace tessaly
