// The save of a requirement over real project files: new requirements inserted and read back
// after the project is opened again, the element name by the ID settings, SysML notes, GUIDs
// already in use, changed requirements with their one history entry, and the roll-back of a
// saved change.
#include <gtest/gtest.h>

#include <filesystem>

#include "debugcapture.h"
#include "history/requirementloglist.h"
#include "manager/errorhandler.h"
#include "manager/referencedata.h"
#include "modeltool/ids.h"
#include "modeltool/storage/server.h"
#include "platform/com/factory.h"
#include "platform/win/message_box.h"
#include "manager/tlmanager.h"
#include "package/tests/treebackends.h"
#include "refdata/projectreference.h"
#include "requirement/projectsettings.h"
#include "testsupport/pgserver.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;
using valdo::com::Variant;

namespace {

// Stands in for the project's ID counters with an enabled scheme: each CountUP hands out the
// next of the IDs given.
struct _SavingCounters : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x6A0E2C71, 0x3B59, 0x4D8E, {0x91, 0x0C, 0x7E, 0x24, 0xA3, 0x5F, 0x18, 0xB6}};
  using Base = valdo::com::IDispatch;
};
// The library receives this object only as an IDispatch, so its calls arrive by the names listed
// in Table. Those names have to match what the library asks for; the C++ names alone do not
// matter.
class SavingCounters final : public valdo::com::DispatchObject<SavingCounters, _SavingCounters> {
 public:
  std::string GetSuffix() { return " - "; }
  std::string HierarchySeparator() { return "."; }
  int32_t AutoIDType() { return 2; }
  bool Enabled() { return enabled; }
  // The argument is ignored. With the default list the calls return 001, 002 and 003, and from
  // then on an empty text. An ID handed out is never taken back, which shows when a save fails
  // after drawing one.
  std::string CountUP(ComPtr<valdo::com::IDispatch>) { return next < ids.size() ? ids[next++] : std::string(); }
  static const valdo::com::DispatchTable<SavingCounters>& Table() {
    static const valdo::com::DispatchTable<SavingCounters> table{
        valdo::com::Method("GetSuffix", 1, &SavingCounters::GetSuffix),
        valdo::com::Property("HierarchySeparator", 2, &SavingCounters::HierarchySeparator),
        valdo::com::Property("AutoIDType", 3, &SavingCounters::AutoIDType),
        valdo::com::Property("Enabled", 4, &SavingCounters::Enabled),
        valdo::com::Method("CountUP", 5, &SavingCounters::CountUP),
    };
    return table;
  }
  bool enabled = true;
  std::vector<std::string> ids{"001", "002", "003"};
  size_t next = 0;
};

// Puts the global state of an open project in place, so that tests can save through
// UpdateWithRelation and check the outcome both through the objects and by SQL on the stored rows.
// The state outlives a single test, hence the matching resets in TearDown.
class Save : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    // A new requirement whose levels were never set is expected to read this text as its priority.
    Globals().LocalizedTextTable[2] = "Medium";
    Globals().LocalizedTextTable[64] = "Please see the \"text\" Tagged Value.";
    manager_ = valdo::com::MakeCom<TLManager>();
    // The global gets a plain pointer; manager_ keeps the object alive and must do so until
    // TearDown has cleared the global.
    Globals().ActiveManager = manager_.Get();
    manager_->SetAuthor("tester");
    // The lambda looks into options_ at each call, so a test may fill the map after SetUp. It
    // captures the fixture, so TearDown has to remove it before the fixture goes away.
    ProjectSettings::SetReaders({.option = [this](const std::string& n) { return Option(n); }, .addCategoryPrefix = {}});
    OpenProject();
  }
  void TearDown() override {
    // Reference data is released while the project is still open; the base class ends its part
    // last.
    ProjectReference::ReleaseAtClose();
    ProjectSettings::SetReaders({});
    Globals().ActiveManager = nullptr;
    Globals().AddIDInDescriptionFlag = false;
    Globals().AddPackageIDInDescriptionFlag = false;
    Globals().SysMLMode = false;
    OnBackends::TearDown();
  }
  // The library's state of an open project: reference data, the first category with the
  // prefix "RQ-", the packages registered.
  void OpenProject() {
    ProjectReference::ResetAtOpen();
    ProjectReference::ReadAtPreRead(nullptr);
    // Guards the front() below, which is undefined on an empty list.
    ASSERT_FALSE(Globals().ProjectReferenceData->Categories().empty());
    auto category = Globals().ProjectReferenceData->Categories().front().object;
    // With this prefix and the first counter ID an element name begins with RQ-001.
    valdo::com::PutProperty(category.Get(), "Prefix", Variant(std::string("RQ-")));
    // A save is refused when the package object of its parent is unknown, so every fixture package
    // is registered here. The order follows packageIds, which lets PackageHandle(i) and
    // packageIds[i] mean the same package.
    for (int64_t id : fixture_.packageIds) packages_.push_back(PackageOf(id));
  }
  void Reopen() {
    ProjectReference::ReleaseAtClose();
    // The package objects belong to the project being closed. OpenProject appends to the vector,
    // so without this clear the old packages would keep the low indexes.
    packages_.clear();
    CloseLibraryRepository();
    OpenAsLibraryRepository(path_);
    OpenProject();
  }
  std::string Option(const std::string& name) {
    auto it = options_.find(name);
    return it == options_.end() ? std::string() : it->second;
  }
  // Both globals share one object, so whichever of them the library uses draws from the same list
  // of IDs. Counters are not installed by SetUp; a test that needs IDs calls this first.
  void UseCounters(ComPtr<SavingCounters> counters) {
    saving_ = std::move(counters);
    Globals().CurrentAutoIDCounter = saving_.As<valdo::com::IDispatch>();
    Globals().RequirementIDCounter = saving_.As<valdo::com::IDispatch>();
  }
  // Creates the object only; nothing reaches the project before UpdateWithRelation. The parent may
  // be the handle of a package or of another requirement.
  ComPtr<Requirement> NewRequirement(int32_t parentTLAID, const std::string& name) {
    auto r = valdo::com::MakeCom<Requirement>();
    r->put_ParentTLAID(parentTLAID);
    r->put_Name(name);
    return r;
  }
  int32_t PackageHandle(size_t i) { return packages_[i]->get_TLAID(); }
  // The result text ends each column with a bar and each row with a semicolon, so the single value
  // Summary comes back as Summary|; in the comparisons.
  std::string ElementRow(const std::string& guid, const std::string& columns) {
    return Rows("select " + columns + " from t_object where tl_guid = '" + guid + "'");
  }
  // A null value reads as an empty text through coalesce, and the tag name is escaped because it
  // goes into a quoted SQL literal.
  std::string Tag(int64_t element, const std::string& name) {
    return Rows("select coalesce(\"Value\", '') from t_objectproperties where Object_ID = " + std::to_string(element) +
                " and Property = '" + GlobalFunctions::EscapeSQLString(name) + "'");
  }
  int64_t ElementId(const std::string& guid) {
    return Repository().GetElementByGuid(guid)->get_ElementID();
  }

  ComPtr<TLManager> manager_;
  ComPtr<SavingCounters> saving_;
  std::vector<ComPtr<Package>> packages_;
  std::map<std::string, std::string> options_;
};

}  // namespace

TEST_P(Save, ANewRequirementReadsBackAfterReopening) {
  // Initial and finish status are the same text on purpose: a new requirement that merely starts
  // with it must not count as finished.
  options_ = {{"InitialVersion", "1.0"},
              {"InitialPhase", "Phase 1"},
              {"InitialStatus", "Proposed"},
              {"InitialType", "Performance"},
              {"FinishStatus", "Proposed"}};
  UseCounters(valdo::com::MakeCom<SavingCounters>());
  Globals().AddIDInDescriptionFlag = true;
  // Apostrophes in the name, in a tag name and in a tag value, and a # in the value, check that
  // each of them is written to the project unchanged.
  auto r = NewRequirement(PackageHandle(1), "Owner's manual");
  r->SetExtendedAttribute("Owner's tag", "it's #1");
  r->SetExtendedAttribute("Second tag", "two");
  r->put_KeyWords("kw");
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  EXPECT_EQ(r->GetLastError(), "");
  EXPECT_EQ(r->get_ObjStatus(), StatusNoNew);
  EXPECT_FALSE(r->get_IsFinished());  // the initial status is not taken as the finish status
  const std::string guid = r->get_GUID();
  // The stored name is put together as RQ- and 001, the suffix " - " and the plain name. ParentID
  // is 0 because the parent is a package, not an element.
  EXPECT_EQ(ElementRow(guid, "Name, Version, Phase, Status, Package_ID, ParentID, Author, Object_Type"),
            "RQ-001 - Owner's manual|1.0|Phase 1|Proposed|" + std::to_string(fixture_.packageIds[1]) +
                "|0|tester|Requirement|;");
  const int64_t id = ElementId(guid);
  EXPECT_EQ(Tag(id, "IsFinished"), "False|;");
  EXPECT_EQ(Tag(id, "LastModifiedUser"), "tester|;");
  // The saved object itself is now the one known under its handle, not a second object read from
  // the project.
  EXPECT_EQ(DataFactory::GetByTLAID(r->get_TLAID()).Get(), static_cast<_Requirement*>(r.Get()));

  // From here on the values come from the project file, not from objects in memory. The old object
  // is used once more only to compare its registration date.
  Reopen();
  auto back = RequirementOf(id);
  // Reading takes the ID part off the element name again: the name is plain and the ID is
  // available separately, without the prefix.
  EXPECT_EQ(back->get_Name(), "Owner's manual");
  EXPECT_EQ(back->GetInnerRequirementID(), "001");
  EXPECT_EQ(back->get_Version(), "1.0");
  EXPECT_EQ(back->get_Phase(), "Phase 1");
  EXPECT_EQ(back->get_Status(), "Proposed");
  EXPECT_EQ(back->get_RequirementType(), "Performance");
  EXPECT_EQ(back->get_KeyWords(), "kw");
  EXPECT_EQ(back->GetExtendedAttribute("Owner's tag"), "it's #1");
  EXPECT_EQ(back->GetExtendedAttribute("Second tag"), "two");
  EXPECT_EQ(back->get_CreateUser(), "tester");
  EXPECT_EQ(back->get_LastModifiedUser(), "tester");
  EXPECT_EQ(back->get_GUID(), guid);
  EXPECT_DOUBLE_EQ(back->get_RegisteredDate(), r->get_RegisteredDate());
}

TEST_P(Save, TheElementNameFollowsTheIdSettings) {
  struct Case {
    const char* what;
    bool addId, counterOn, packagePrefix;
    std::string id, name;
  };
  // The ID goes into the name only if the flag is on, the counter is enabled and the ID is not
  // empty. With the flag off the requirement still gets 001, but its element is stored as Summary.
  const Case cases[] = {
      {"category prefix", true, true, false, "001", "RQ-001 - Summary"},
      {"package prefix", true, true, true, "001", "PK-001 - Summary"},
      {"ids not in names", false, true, false, "001", "Summary"},
      {"counter off", true, false, false, "", "Summary"},
      {"empty id", true, true, false, "", "Summary"},
  };
  // The ID text of the package serves as the prefix once the package flag is on, giving PK-001 in
  // place of RQ-001.
  packages_[0]->put_ID("PK-");
  for (const Case& c : cases) {
    // A new counter for each case starts at its first ID again, so every case gets exactly the ID
    // it lists.
    auto counters = valdo::com::MakeCom<SavingCounters>();
    counters->enabled = c.counterOn;
    counters->ids = {c.id};
    UseCounters(counters);
    Globals().AddIDInDescriptionFlag = c.addId;
    Globals().AddPackageIDInDescriptionFlag = c.packagePrefix;
    auto r = NewRequirement(PackageHandle(0), "Summary");
    ASSERT_TRUE(r->UpdateWithRelation(false)) << c.what << ": " << r->GetLastError();
    EXPECT_EQ(ElementRow(r->get_GUID(), "Name"), c.name + "|;") << c.what;
    EXPECT_EQ(r->GetInnerRequirementID(), c.id) << c.what;
  }
}

TEST_P(Save, ANewRequirementBelowARequirementTakesItsElementAndPackage) {
  auto parent = RequirementOf(fixture_.requirementIds[3]);
  auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[3]));
  auto child = NewRequirement(parent->get_TLAID(), "Child");
  ASSERT_TRUE(child->UpdateWithRelation(false)) << child->GetLastError();
  // Below a requirement the child takes the package of the parent's element and names that element
  // as its ParentID, where a child of a package has 0.
  EXPECT_EQ(ElementRow(child->get_GUID(), "Package_ID, ParentID"),
            std::to_string(element->get_PackageID()) + "|" + std::to_string(fixture_.requirementIds[3]) + "|;");
  EXPECT_EQ(child->get_ParentTLAID(), parent->get_TLAID());
}

TEST_P(Save, AGuidAlreadyInUseInsertsNothing) {
  const std::string taken = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]))->get_ElementGUID();
  const std::string before = Rows("select count(*) from t_object");
  auto r = NewRequirement(PackageHandle(0), "Twin");
  // Besides checking, the call gives the object the GUID it will be saved under, as the second
  // half of the test shows by finding the row under its own GUID.
  r->CheckGUIDFormat(taken);
  EXPECT_FALSE(r->UpdateWithRelation(false));
  EXPECT_EQ(r->GetLastError(), "MSG:701");
  EXPECT_EQ(Rows("select count(*) from t_object"), before);

  // The same route with an unused GUID must succeed, which proves that the refusal above came from
  // the duplicate and not from presetting a GUID.
  auto fresh = NewRequirement(PackageHandle(0), "Own GUID");
  const std::string own = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
  fresh->CheckGUIDFormat(own);
  ASSERT_TRUE(fresh->UpdateWithRelation(false)) << fresh->GetLastError();
  EXPECT_EQ(ElementRow(own, "Name"), "Own GUID|;");
}

TEST_P(Save, SysMLNotesPointToTheTextTagThatHoldsThePlainDetail) {
  Globals().SysMLMode = true;
  UseCounters(valdo::com::MakeCom<SavingCounters>());
  auto r = NewRequirement(PackageHandle(0), "Sys");
  // Text set as attribute 185 ends up in the tag named text in SysML mode, while the element's
  // note gets only the pointer sentence placed in the localized table by SetUp.
  ASSERT_TRUE(r->SetAttributeString(185, "Plain detail", false));
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  const int64_t id = ElementId(r->get_GUID());
  EXPECT_EQ(ElementRow(r->get_GUID(), "Note"), "Please see the \"text\" Tagged Value.|;");
  // The long text of a tag can stand in Notes, so that column is read first and Value only when
  // Notes is null.
  EXPECT_EQ(Rows("select coalesce(Notes, \"Value\") from t_objectproperties where Object_ID = " + std::to_string(id) +
                 " and Property = 'text'"),
            "Plain detail|;");
  // The id tag takes the bare ID, without the category prefix that the element name would show.
  EXPECT_EQ(Tag(id, "id"), "001|;");
}

TEST_P(Save, AChangedRequirementWritesExactlyOneHistoryEntry) {
  auto r = RequirementOf(fixture_.requirementIds[0]);
  // Counted beforehand because the save below asks for a relation by passing true, and the number
  // must not move.
  const std::string connectors = Rows("select count(*) from t_connector");
  // Both new texts hold the characters of the stored form, so the entry must escape them to read
  // back with two differences and not more.
  r->put_Name("Summary #1 ##");
  r->put_Alias("a'#'b");
  ASSERT_TRUE(r->UpdateWithRelation(true)) << r->GetLastError();
  EXPECT_EQ(Rows("select count(*) from t_connector"), connectors);  // a stored requirement gets no relation
  EXPECT_EQ(r->get_Revision(), "2");

  auto history = r->GetRequirementLogList();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->Count(), 2);  // the creation and the change
  auto* entry = dynamic_cast<RequirementLog*>(history->GetAt(1).Get());
  EXPECT_EQ(entry->get_Name(), "RequirementLog2");
  EXPECT_EQ(entry->get_Revision(), 2);
  EXPECT_EQ(entry->get_ModifiedUser(), "tester");
  // Entry and requirement carry the same modification date, so the history can be matched with the
  // state of the object.
  EXPECT_DOUBLE_EQ(entry->get_ModifiedDate(), r->get_ModifiedDate());
  ASSERT_EQ(entry->GetDifferenceCount(), 2) << entry->get_Notes();
  Variant term, before, after;
  // The changed name comes first as term 178, then the alias as 717. The alias was never set, so
  // its earlier value is the empty text.
  entry->GetDifference(0, term, before, after);
  EXPECT_EQ(term.ToInt32(), 178);
  EXPECT_EQ(before.ToString(), "Requirement 1");
  EXPECT_EQ(after.ToString(), "Summary #1 ##");
  entry->GetDifference(1, term, before, after);
  EXPECT_EQ(term.ToInt32(), 717);
  EXPECT_EQ(before.ToString(), "");
  EXPECT_EQ(after.ToString(), "a'#'b");

  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();  // nothing changed: no entry
  EXPECT_EQ(Rows("select count(*) from t_objectconstraint where Object_ID = " + std::to_string(fixture_.requirementIds[0])),
            "1|;");

  // Asking for revision 1 yields a copy with the old name and alias, and the saved object keeps
  // its new ones.
  auto earlier = r->GetRequirementByRevision(1);
  ASSERT_TRUE(earlier);
  EXPECT_EQ(earlier->get_Name(), "Requirement 1");
  EXPECT_EQ(earlier->get_Alias(), "");
  EXPECT_EQ(r->get_Name(), "Summary #1 ##");
  // Rolling back the object changes memory only; the save makes it permanent. That save is a
  // change like any other, so the revision moves on to 3 and does not return to 1.
  ASSERT_TRUE(r->SetRequirementByRevision(1));
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  EXPECT_EQ(ElementRow(r->get_GUID(), "Name, coalesce(Alias, '')"), "Requirement 1||;");
  EXPECT_EQ(r->get_Revision(), "3");
}

// The element's lock flag ends as the requirement holds it when the requirement's user set or
// cleared it; a mark another writer set after the requirement was read (another user's
// exclusive lock) stays when the save leaves the lock alone. The save writes through a set flag.
TEST_P(Save, TheLockFlagEndsAsTheRequirementHoldsIt) {
  struct Case {
    const char* what;
    bool lockedBefore;  // IsLocked as the requirement was saved and read
    bool setElsewhere;  // the flag set in the project after the requirement was read
    bool locked;        // IsLocked of the requirement at the save
    bool stored;        // the flag in the project after the save
  };
  // The second and the last row show the rule: a requirement read as unlocked and left so does not
  // clear a flag set elsewhere, while one read as locked and then unlocked does clear it.
  const Case cases[] = {
      {"unlocked, left unlocked", false, false, false, false},
      {"locked elsewhere, lock left alone", false, true, false, true},
      {"unlocked, saved locked", false, false, true, true},
      {"locked elsewhere, saved locked", false, true, true, true},
      {"locked, saved unlocked", true, false, false, false},
      {"locked, also elsewhere, saved unlocked", true, true, false, false},
  };
  const int64_t id = fixture_.requirementIds[0];
  auto locked = [&] {
    // The lock is stored as the text Locked=true; at the start of the element's Style; rfind with
    // position 0 tests just that start.
    return Rows("select Style from t_object where Object_ID = " + std::to_string(id)).rfind("Locked=true;", 0) == 0;
  };
  int n = 0;
  for (const Case& c : cases) {
    // The cases share one element, so the flag left by the case before is cleared first.
    Repository().Execute("update t_object set Style = '' where Object_ID = " + std::to_string(id));
    auto r = RequirementOf(id);
    ASSERT_TRUE(r) << c.what;
    // This first save makes lockedBefore the state the requirement was last stored with; the later
    // save is judged against it.
    r->put_IsLocked(c.lockedBefore);
    ASSERT_TRUE(r->UpdateWithRelation(false)) << c.what << ": " << r->GetLastError();
    // Written by SQL past the object, so the requirement does not learn of the flag before its
    // save.
    if (c.setElsewhere) Repository().Execute("update t_object set Style = 'Locked=true;' where Object_ID = " + std::to_string(id));
    // A new name each time gives every save something to write even when the lock is unchanged,
    // and finding it stored shows that a set flag did not block the save.
    const std::string name = "Saved " + std::to_string(++n);
    r->put_Name(name);
    r->put_IsLocked(c.locked);
    ASSERT_TRUE(r->UpdateWithRelation(false)) << c.what << ": " << r->GetLastError();
    EXPECT_EQ(locked(), c.stored) << c.what;
    EXPECT_EQ(Rows("select Name from t_object where Object_ID = " + std::to_string(id)), name + "|;") << c.what;
  }
}

TEST_P(Save, ASaveThatFailsAfterTheInsertLeavesNothingAndIsRepeatedAsANewOne) {
  UseCounters(valdo::com::MakeCom<SavingCounters>());
  // The two counts are joined into one text, so a single comparison covers both elements and tags.
  const std::string before = Rows("select count(*) from t_object") + Rows("select count(*) from t_objectproperties");
  auto r = NewRequirement(PackageHandle(0), "Half made");
  // The missing document makes the save fail at a point where the element has already been
  // inserted, so there is something to undo.
  const std::string missing = (std::filesystem::path(path_).parent_path() / "missing.rtf").string();
  ASSERT_TRUE(r->SetLoadLinkedDocumentFilename(missing));
  CapturedDebugOutput debug;
  EXPECT_FALSE(r->UpdateWithRelation(false));
  EXPECT_TRUE(AnyLineContains(debug.lines, "Requirement::UpdateWithRelation ErrHandler ["));
  EXPECT_NE(r->GetLastError(), "");
  // Neither the element nor its drawn ID nor any tag of it was stored; the object is new still.
  EXPECT_EQ(Rows("select count(*) from t_object") + Rows("select count(*) from t_objectproperties"), before);
  // GUID, ID and handle have to be empty again. If one of them stayed, the object would no longer
  // look new, and the repeated save could not insert it as a new element.
  EXPECT_EQ(r->get_GUID(), "");
  EXPECT_EQ(r->GetInnerRequirementID(), "");
  EXPECT_EQ(r->get_TLAID(), 0);
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  EXPECT_EQ(Rows("select count(*) from t_object where Name = 'Half made'"), "1|;");
  // The failed save had drawn 001, and the counter does not take it back, so the repeated save
  // gets 002.
  EXPECT_EQ(Tag(ElementId(r->get_GUID()), "RequirementID"), "002|;");
}

// A history entry the store refuses never stops the save on a file; its message box waits for the
// user, so it comes once the save's write has ended, not while the writer lock is held. On a
// server the refusal ends the transaction, and the save fails with it as its reason.
TEST_P(Save, AHistoryEntryThatFailsIsShownAfterTheSavesWriteAndTheSaveIsStored) {
  // Each backend gets a trigger that refuses any insert into t_objectconstraint, and so the
  // history entry but not the change of the element. PostgreSQL needs a separate trigger function,
  // while SQLite allows the abort in the trigger body.
  if (GetParam() == Backend::Server) {
    Repository().Execute(
        "create function refuse_history() returns trigger language plpgsql as "
        "$$ begin raise exception 'no history here'; end $$");
    Repository().Execute(
        "create trigger refuse_history before insert on t_objectconstraint for each row execute function "
        "refuse_history()");
  } else {
    Repository().Execute(
        "create trigger refuse_history before insert on t_objectconstraint begin select raise(abort, 'no history "
        "here'); end");
  }
  std::vector<bool> inBatch;
  std::vector<std::string> texts;
  // The handler replaces the message box: it answers OK at once and notes the text and whether the
  // repository was in a batch at that moment.
  const auto previous = valdo::win::SetMessageBoxHandler([&](const valdo::win::MessageBoxRequest& box) {
    inBatch.push_back(Repository().get_InBatch());
    texts.push_back(box.text);
    return valdo::win::IDOK;
  });
  auto r = RequirementOf(fixture_.requirementIds[0]);
  r->put_Name("Saved without its history");
  const bool saved = r->UpdateWithRelation(false);
  // Restored directly after the save, before any check can return early, because the handler
  // refers to local vectors of this test.
  valdo::win::SetMessageBoxHandler(previous);
  // Holds on both backends: the refused entry is never stored, whatever becomes of the save.
  EXPECT_EQ(Rows("select count(*) from t_objectconstraint where Object_ID = " +
                 std::to_string(fixture_.requirementIds[0])),
            "0|;");
  if (GetParam() == Backend::Server) {
    // The refused statement ends the database transaction, and the save with it, whole: the
    // entry's insert goes with the save's commit, and its refusal is the save's own failure.
    EXPECT_FALSE(saved);
    EXPECT_NE(r->GetLastError().find("no history here"), std::string::npos) << r->GetLastError();
    EXPECT_EQ(Rows("select count(*) from t_object where Name = 'Saved without its history'"), "0|;");
    EXPECT_TRUE(texts.empty()) << "told twice: by the entry's box and by the save";
    return;
  }
  EXPECT_TRUE(saved) << r->GetLastError();
  EXPECT_EQ(Rows("select Name from t_object where Object_ID = " + std::to_string(fixture_.requirementIds[0])),
            "Saved without its history|;");
  // One refusal gives one box, carrying the reason raised by the trigger.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("no history here"), std::string::npos) << texts[0];
  EXPECT_EQ(inBatch, std::vector<bool>{false}) << "the box came while the save held the writer lock";
}

TEST_P(Save, TheFirstChangeOfANewRequirementRecordsOnlyWhatChanged) {
  auto r = NewRequirement(PackageHandle(0), "Fresh");  // levels never set: stored as "Medium"
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  EXPECT_EQ(r->get_Priority(), "Medium");
  // After the first save the object must know the levels as they were stored. If it still held
  // them as empty, this save would record them as changed along with the name.
  r->put_Name("Fresh #2");
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  auto history = r->GetRequirementLogList();
  ASSERT_EQ(history->Count(), 2);
  auto* entry = dynamic_cast<RequirementLog*>(history->GetAt(1).Get());
  // The whole text is compared, so any further difference would fail the test. The # of the new
  // name is stored as '#'.
  EXPECT_EQ(entry->get_Notes(), "178##Fresh##Fresh '#'2##");
}

TEST_P(Save, TheStereotypeIsRewrittenOnlyWhenItChanges) {
  struct Case {
    const char* what;
    std::string profile, type, stereotype, list;
    bool xref;
    bool rewrittenAgain;  // the stored list never equals a stereotype that a profile qualifies
  };
  // With a profile, a type from the set is stored as it is and qualified in the list. One outside
  // the set is stored as requirement, with Custom added to the list. Without a profile,
  // Prof::Special loses its qualifier in both columns and t_xref is updated too, while Plain
  // passes unchanged.
  const Case cases[] = {
      {"sysml set", "SysML1.4", "functionalRequirement", "functionalRequirement", "SysML1.4::functionalRequirement", false,
       true},
      {"outside the sysml set", "SysML1.4", "Custom", "requirement", "SysML1.4::requirement,Custom", false, true},
      {"qualified, no profile", "", "Prof::Special", "Special", "Special", true, true},
      {"plain", "", "Plain", "Plain", "Plain", false, false},
  };
  // This set decides between the first two cases: functionalRequirement is in it and Custom is
  // not.
  Globals().SysMLRequirementStereotypes = {"requirement", "extendedRequirement", "functionalRequirement",
                                           "interfaceRequirement", "performanceRequirement", "physicalRequirement",
                                           "designConstraint"};
  for (const Case& c : cases) {
    Globals().SysMLProfileVersion = c.profile;
    auto r = NewRequirement(PackageHandle(0), c.what);
    r->put_RequirementType(c.type);
    CapturedDebugOutput debug;
    ASSERT_TRUE(r->UpdateWithRelation(false)) << c.what << ": " << r->GetLastError();
    EXPECT_EQ(ElementRow(r->get_GUID(), "Stereotype, StereotypeEx"), c.stereotype + "|" + c.list + "|;") << c.what;
    EXPECT_EQ(AnyLineContains(debug.lines, "Requirement::CopyAttributeToTLObj update t_xref [" + c.type + "]"), c.xref)
        << c.what;
    // A first save writes the stereotype in all four cases, so the line is expected each time.
    EXPECT_TRUE(AnyLineContains(debug.lines, "Requirement::CopyAttributeToTLObj POST StereotypeEx [")) << c.what;

    // A capture of its own keeps the lines of the second save apart from those of the first.
    CapturedDebugOutput again;
    // The new name makes the second save write something, so a missing POST line means that the
    // stereotype was left alone and not that the save was skipped.
    r->put_Name(std::string(c.what) + " again");
    ASSERT_TRUE(r->UpdateWithRelation(false)) << c.what << ": " << r->GetLastError();
    EXPECT_EQ(AnyLineContains(again.lines, "Requirement::CopyAttributeToTLObj POST"), c.rewrittenAgain) << c.what;
  }
  // Both are global settings made by this test itself, so it also puts them back.
  Globals().SysMLProfileVersion.clear();
  Globals().SysMLRequirementStereotypes.clear();
}

TEST_P(Save, APackageLockedByVersionControlOrNotKnownRefusesTheSave) {
  struct Case {
    const char* what;
    bool controlled;
    int32_t status;
    bool registered;
    bool saved;
  };
  // A controlled package refuses the save with status 1 and allows it with status 2. An
  // uncontrolled one allows it, but only when its package object is known.
  const Case cases[] = {{"checked in", true, 1, true, false},
                        {"checked out", true, 2, true, true},
                        {"not controlled", false, 0, true, true},
                        {"package object unknown", false, 0, false, false}};
  for (const Case& c : cases) {
    // Starts each case without objects from the one before, so only the package registered below
    // is known.
    DataFactory::ResetObjectCache();
    auto toolPackage = AddToolPackage(fixture_.rootPackageId, c.what);
    toolPackage->put_IsControlled(c.controlled);
    toolPackage->put_VersionControlStatus(c.status);
    ASSERT_TRUE(toolPackage->Update());
    // PackageOf creates the package object behind the handle, whereas NewTLAID gives a handle for
    // the same package ID with no object behind it, which is what the last case needs.
    const int32_t handle = c.registered ? PackageOf(toolPackage->get_PackageID())->get_TLAID()
                                        : IDFuctory::NewTLAID(TypePackage, toolPackage->get_PackageID());
    auto r = NewRequirement(handle, c.what);
    EXPECT_EQ(r->UpdateWithRelation(false), c.saved) << c.what << ": " << r->GetLastError();
    // Both kinds of refusal report the same message, so callers cannot tell them apart by the
    // text.
    EXPECT_EQ(r->GetLastError(), c.saved ? "" : "MSG:621") << c.what;
    // Every case has a package of its own, so the count sees only the requirement of this case.
    EXPECT_EQ(Rows("select count(*) from t_object where Object_Type = 'Requirement' and Package_ID = " +
                   std::to_string(toolPackage->get_PackageID())),
              c.saved ? "1|;" : "0|;")
        << c.what;
  }
}

VALDO_ON_BOTH_BACKENDS(Save);

// A server of the test's own, stopped and started again between two saves: the open project's
// connection is lost. The first failed save names it and says to reload; every later save fails
// in the same words; nothing of them is stored.
class SaveAfterTheServerRestarted : public Save {
 protected:
  std::string NewProjectLocation() override {
    // The server has to run before the base class makes the project on it, and being the test's
    // own it can be stopped without disturbing other tests.
    valdo::testsupport::PgServer::StartOwn();
    return Save::NewProjectLocation();
  }
};

TEST_P(SaveAfterTheServerRestarted, EveryLaterSaveNamesTheLostConnectionInTheFirstWordsAndSaysToReload) {
  const std::string name = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]))->get_Name();
  // Both requirements are read while the connection still works, since after the restart nothing
  // more can be read through it.
  auto first = RequirementOf(fixture_.requirementIds[0]);
  auto second = RequirementOf(fixture_.requirementIds[1]);
  first->put_Name("Changed while the server restarted");
  second->put_Name("Changed after the connection was lost");
  valdo::testsupport::PgServer& pg = valdo::testsupport::PgServer::Get();
  // The server is running again before the first save, so that save fails over the lost connection
  // and not because no server answers.
  pg.Stop();
  pg.Start();

  EXPECT_FALSE(first->UpdateWithRelation(false));
  const std::string words = LostConnection();
  EXPECT_TRUE(valdo::modeltool::storage::NamesLostConnection(words)) << words;
  // The error starts with the words of the lost connection and has no message number; the full
  // text is those words, a space and the advice to reload.
  EXPECT_EQ(first->GetLastError().rfind(words, 0), 0u) << first->GetLastError();
  EXPECT_EQ(first->GetLastError().find("MSG:"), std::string::npos) << first->GetLastError();
  const std::string later = words + " " + kReloadAdvice;
  EXPECT_EQ(first->GetLastError(), later);
  // This object has not failed before, yet it reports the same text, as do the new requirement and
  // the repeated save of the first one below. The loss belongs to the open project, not to one
  // object.
  EXPECT_FALSE(second->UpdateWithRelation(false));
  EXPECT_EQ(second->GetLastError(), later);
  auto fresh = NewRequirement(PackageHandle(0), "New after the connection was lost");
  EXPECT_FALSE(fresh->UpdateWithRelation(false));
  EXPECT_EQ(fresh->GetLastError(), later);
  EXPECT_FALSE(first->UpdateWithRelation(false));
  EXPECT_EQ(first->GetLastError(), later);

  // A second repository has a connection of its own and so can show what is really stored, which
  // the library's repository no longer can. Opening it also proves that the project survived the
  // restart.
  auto other = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  ASSERT_TRUE(other->OpenFile(path_)) << other->GetLastError();
  EXPECT_EQ(other->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]))->get_Name(), name);
  EXPECT_EQ(other->GetElementByID(static_cast<int32_t>(fixture_.requirementIds[1]))->get_Name().find("Changed"),
            std::string::npos);
  other->Exit();
}

// Only the server backend is listed, as a project file has no connection that a restart could
// break.
INSTANTIATE_TEST_SUITE_P(OwnServer, SaveAfterTheServerRestarted, ::testing::Values(Backend::Server));
