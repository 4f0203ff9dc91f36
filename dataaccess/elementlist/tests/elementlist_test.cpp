// The element list's rules over real package and requirement objects.
#include <gtest/gtest.h>

#include "elementlist/elementlist.h"
#include "package/tests/treebackends.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;
using valdo::com::GetProperty;
using valdo::com::PutProperty;
using valdo::com::Variant;

namespace {

// Reads by name through IDispatch, as a caller outside the library does, so the checks don't lean
// on the list's direct path for its own classes.
int32_t TposOf(const ComPtr<valdo::com::IDispatch>& entry) { return GetProperty(entry.Get(), "Tpos").ToInt32(); }
int32_t TlaidOf(const ComPtr<valdo::com::IDispatch>& entry) { return GetProperty(entry.Get(), "TLAID").ToInt32(); }

class ElementListRules : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    parent_ = IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.packageIds[0]));
    list_ = valdo::com::MakeCom<ElementList>();
    list_->Initialize(parent_);
  }
  // Stored objects with the given positions: packages below package 1, then its requirements.
  std::vector<ComPtr<valdo::com::IDispatch>> Entries() {
    // Tests rely on the order: 0 and 1 are packages, 2 and 3 requirements. Nothing is added to
    // list_ here.
    std::vector<ComPtr<valdo::com::IDispatch>> out;
    for (const char* name : {"P1", "P2"}) {
      auto p = PackageOf(AddToolPackage(fixture_.packageIds[0], name)->get_PackageID());
      out.push_back(AsDispatch(p.Get()));
    }
    for (int64_t id : {fixture_.requirementIds[0], fixture_.requirementIds[1]})
      out.push_back(AsDispatch(RequirementOf(id).Get()));
    return out;
  }
  int32_t parent_ = 0;
  ComPtr<ElementList> list_;
};

}  // namespace

TEST_P(ElementListRules, AddNewGivesTheParentAndTheNextPositions) {
  ComPtr<valdo::com::IDispatch> first = list_->AddNew(TypeRequirement);
  ComPtr<valdo::com::IDispatch> second = list_->AddNew(TypePackage);
  ASSERT_TRUE(first && second);
  // The maximum starts at 0 in a new list, so counting begins at 1 and runs on across both kinds.
  EXPECT_EQ(TposOf(first), 1);
  EXPECT_EQ(TposOf(second), 2);
  EXPECT_EQ(GetProperty(first.Get(), "ParentTLAID").ToInt32(), parent_);
  EXPECT_EQ(GetProperty(second.Get(), "ObjStatus").ToInt32(), 0);
  EXPECT_TRUE(list_->get_HasElement());
  EXPECT_EQ(list_->Count(), 2);
}

TEST_P(ElementListRules, AddNewOfAnotherTypeLeavesAnEmptyEntryUntilTheNextReduce) {
  tessaly::testing::CapturedDebugOutput debug;
  EXPECT_FALSE(list_->AddNew(TypeComment));
  EXPECT_EQ(debug.lines, std::vector<std::string>{
                             "ElementList::AddNew ErrHandler [91][Object variable or With block variable not set]"});
  // Read before the next Count, which would clear the text.
  EXPECT_EQ(list_->GetLastError(), "Object variable or With block variable not set");
  EXPECT_EQ(list_->Count(), 1);
  EXPECT_FALSE(list_->GetAt(0));
  EXPECT_TRUE(list_->Reduce());
  EXPECT_EQ(list_->Count(), 0);
}

TEST_P(ElementListRules, MaxTposFollowsAddPlainlyAndThePutOnlyRaisesIt) {
  auto entries = Entries();
  // Add takes over each position as it comes, 5, then 2, then 3, so 3 remains although 5 was
  // higher.
  const int32_t positions[] = {5, 2, 3};
  for (int i = 0; i < 3; ++i) {
    PutProperty(entries[i].Get(), "Tpos", Variant(positions[i]));
    ASSERT_TRUE(list_->Add(entries[i]));
  }
  EXPECT_EQ(list_->get_MaxTpos(), 3);
  list_->put_MaxTpos(1);
  EXPECT_EQ(list_->get_MaxTpos(), 3);
  list_->put_MaxTpos(8);
  EXPECT_EQ(list_->get_MaxTpos(), 8);
  // Initialize empties the list but keeps the maximum of 8.
  list_->Initialize(parent_);
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_FALSE(list_->get_HasElement());
  EXPECT_EQ(list_->get_MaxTpos(), 8);
}

TEST_P(ElementListRules, ReduceDropsDeletedEntriesAndPlacesUnplacedOnes) {
  auto entries = Entries();
  PutProperty(entries[0].Get(), "Tpos", Variant(4));
  PutProperty(entries[1].Get(), "Tpos", Variant(0));
  PutProperty(entries[2].Get(), "Tpos", Variant(7));
  PutProperty(entries[2].Get(), "ObjStatus", Variant(int32_t{StatusDelete | StatusNoNew}));
  // The three adds leave the maximum at 7, from the last entry; raising it to 9 makes the unplaced
  // package's new position 10. The requirement marked deleted goes, which leaves two entries.
  for (int i = 0; i < 3; ++i) list_->Add(entries[i]);
  list_->put_MaxTpos(9);
  ASSERT_TRUE(list_->Reduce());
  ASSERT_EQ(list_->Count(), 2);
  EXPECT_EQ(list_->GetAt(0).Get(), entries[0].Get());
  EXPECT_EQ(TposOf(entries[0]), 4);
  EXPECT_EQ(TposOf(entries[1]), 10);
  // The row is read back to show that Reduce stored the position and did not just set it on the
  // object.
  EXPECT_EQ(Rows("select TPos from t_package where Package_ID = " +
                 std::to_string(GetProperty(entries[1].Get(), "GetPackageTLID").ToInt32())),
            "10|;");
}

TEST_P(ElementListRules, AReducedListSeesEveryLaterWriteOfAnEntryAndEveryEntryItGains) {
  auto entries = Entries();
  for (int i = 0; i < 4; ++i) {
    PutProperty(entries[i].Get(), "Tpos", Variant(i + 1));
    ASSERT_TRUE(list_->Add(entries[i]));
  }
  ASSERT_TRUE(list_->Reduce());
  // Nothing was written in between, so this call can take the early return; the steps below check
  // that later writes still bring on a new walk.
  ASSERT_TRUE(list_->Reduce());
  ASSERT_EQ(list_->Count(), 4);
  PutProperty(entries[3].Get(), "ObjStatus", Variant(int32_t{StatusDelete | StatusNoNew}));
  ASSERT_TRUE(list_->Reduce());
  EXPECT_EQ(list_->Count(), 3) << "a requirement marked deleted after the list was reduced";
  // The maximum is 4 from the last Add, so the package moves to 5.
  PutProperty(entries[1].Get(), "Tpos", Variant(0));
  ASSERT_TRUE(list_->Reduce());
  EXPECT_EQ(TposOf(entries[1]), 5) << "a package that lost its position after the list was reduced";
  PutProperty(entries[0].Get(), "ObjStatus", Variant(int32_t{StatusDelete}));
  ASSERT_TRUE(list_->Reduce());
  EXPECT_EQ(list_->Count(), 2);
  EXPECT_EQ(list_->GetAt(0).Get(), entries[1].Get());
  // The failed AddNew writes to no entry, so the generation stays the same; Reduce walks again
  // because AddNew reset the list's own mark.
  EXPECT_FALSE(list_->AddNew(TypeComment));
  EXPECT_EQ(list_->Count(), 3);
  ASSERT_TRUE(list_->Reduce());
  EXPECT_EQ(list_->Count(), 2) << "the empty entry the list itself gained";
}

TEST_P(ElementListRules, HasElementStaysAfterTheOnlyRequirementIsRemoved) {
  auto entries = Entries();
  list_->Add(entries[2]);
  bool ok = false;
  list_->RemoveByTLAID(TlaidOf(entries[2]), ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(list_->Count(), 0);
  EXPECT_TRUE(list_->get_HasElement());
  // The handle is gone from the list, so a second removal fails. The entries vector still holds
  // the object, which keeps its handle readable.
  list_->RemoveByTLAID(TlaidOf(entries[2]), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(list_->GetLastError(), "invalid TLID");
}

TEST_P(ElementListRules, MoveToSwapsEntriesOfOneKindAndTheirPositions) {
  auto entries = Entries();
  // Both kinds have their own positions 1 and 2. Exchanging the requirements swaps slots 2 and 3
  // and leaves the packages alone.
  const int32_t positions[] = {1, 2, 1, 2};
  for (int i = 0; i < 4; ++i) {
    PutProperty(entries[i].Get(), "Tpos", Variant(positions[i]));
    list_->Add(entries[i]);
  }
  ASSERT_TRUE(list_->MoveTo(TlaidOf(entries[2]), TlaidOf(entries[3])));
  EXPECT_EQ(list_->GetAt(2).Get(), entries[3].Get());
  EXPECT_EQ(list_->GetAt(3).Get(), entries[2].Get());
  EXPECT_EQ(TposOf(entries[2]), 2);
  EXPECT_EQ(TposOf(entries[3]), 1);
  EXPECT_EQ(Rows("select TPos from t_object where Object_ID = " + std::to_string(fixture_.requirementIds[0])), "2|;");
}

TEST_P(ElementListRules, MoveToRefusesMixedKindsAndUnknownHandles) {
  auto entries = Entries();
  for (auto& e : entries) list_->Add(e);
  list_->Count();  // clears the last error
  EXPECT_FALSE(list_->MoveTo(TlaidOf(entries[0]), TlaidOf(entries[2])));
  EXPECT_EQ(list_->GetLastError(), "");
  // The kinds match here, so the call gets past the first check and fails on the lookup, which
  // does set the error.
  EXPECT_FALSE(list_->MoveTo(TlaidOf(entries[0]), IDFuctory::NewTLAID(TypePackage, 99999)));
  EXPECT_EQ(list_->GetLastError(), "invalid TLID");
}

TEST_P(ElementListRules, MoveToOfEqualPositionsRenumbersTheWholeListFirst) {
  auto entries = Entries();
  for (auto& e : entries) {
    PutProperty(e.Get(), "Tpos", Variant(5));
    list_->Add(e);
  }
  // An entry moved onto itself meets its own position: the list is renumbered 1 to 4, and the swap
  // then changes nothing, so the order stays.
  ASSERT_TRUE(list_->MoveTo(TlaidOf(entries[1]), TlaidOf(entries[1])));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TposOf(list_->GetAt(i)), i + 1);
  EXPECT_EQ(list_->GetAt(1).Get(), entries[1].Get());
}

TEST_P(ElementListRules, IndexesOutsideTheListAreLoggedAndANeverInitialisedListCountsZero) {
  tessaly::testing::CapturedDebugOutput debug;
  // The list is initialised but empty, so 0 is out of range just like -1.
  for (int32_t bad : {-1, 0}) EXPECT_FALSE(list_->GetAt(bad));
  EXPECT_EQ(debug.lines.size(), 2u);
  EXPECT_EQ(list_->GetLastError(), "Subscript out of range");
  auto never = valdo::com::MakeCom<ElementList>();
  // Without Initialize, AddNew or Add before it, Count raises inside Guard and returns the
  // fallback 0.
  EXPECT_EQ(never->Count(), 0);
  EXPECT_EQ(never->GetLastError(), "Subscript out of range");
}

VALDO_ON_BOTH_BACKENDS(ElementListRules);
