/*
 * Reads the tests of one requirement element into items and writes, adds and deletes them through
 * the tool's test collection. Each test is known by a handle tied to a key made of the element id,
 * the test's class and its name. Because class and name can be edited, a save has to tie the
 * unchanged handle to the new key. The list needs Initialize before AddNew or DeleteByTLAID, since
 * both work on the element id it stores.
 */
#include "attached/testitem.h"

#include "manager/savebatch.h"
#include "attached/itemkeys.h"
#include "attached/keyedfill.h"
#include "attached/toolobjects.h"
#include "idmap/idfuctory.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The element's tests and a test's members, as the tool names them.
constexpr std::string_view kTests = "Tests";
constexpr std::string_view kClass = "Class";
constexpr std::string_view kTestName = "Name";
constexpr std::string_view kTestNotes = "Notes";
constexpr std::string_view kTestType = "Type";
constexpr std::string_view kInput = "Input";
constexpr std::string_view kAcceptanceCriteria = "AcceptanceCriteria";
constexpr std::string_view kStatus = "Status";
constexpr std::string_view kDateRun = "DateRun";
constexpr std::string_view kResults = "Results";
constexpr std::string_view kRunBy = "RunBy";
constexpr std::string_view kCheckedBy = "CheckedBy";

// Fetches the element and its collection again at each call, so no operation relies on a
// collection kept from an earlier one.
com::ComPtr<tool::ICollection> TestsOf(int32_t elementId) {
  return ToolObject::Collection(ToolObject::Element(elementId).Get(), kTests);
}

// Takes class and name from the tool's test object, not from an item's fields. In Update it
// therefore gives the new key only after the values have been put.
std::string TestKey(int32_t elementId, com::IDispatch* test) {
  return ItemKeys::OfTest(elementId, ToolObject::Long(test, kClass), ToolObject::Text(test, kTestName));
}

}  // namespace

// Replaces all fields, including edits not yet saved. There is no guard here, so a missing test or
// a failed read is raised to whoever fills the item.
void TestItem::SetAttributes(com::ComPtr<com::IDispatch> test, int32_t requirementElementId) {
  if (!test) Raise(kErrObjectNotSet);
  test_ = test;
  com::IDispatch* t = test.Get();
  class_ = ToolObject::Long(t, kClass);
  name_ = ToolObject::Text(t, kTestName);
  note_ = ToolObject::Text(t, kTestNotes);
  testType_ = ToolObject::Text(t, kTestType);
  testInput_ = ToolObject::Text(t, kInput);
  acceptanceCriteria_ = ToolObject::Text(t, kAcceptanceCriteria);
  status_ = ToolObject::Text(t, kStatus);
  dateRun_ = ToolObject::Date(t, kDateRun);
  testResults_ = ToolObject::Text(t, kResults);
  runBy_ = ToolObject::Text(t, kRunBy);
  checkedBy_ = ToolObject::Text(t, kCheckedBy);
  // Kept as a handle; Update turns it back into the element id when it builds the key.
  requirementTlaid_ = ItemKeys::Requirement(requirementElementId);
  tlaid_ = IDFuctory::NewTLAID(TypeTest, TestKey(requirementElementId, t));
}

// Puts all values, saves, and only then changes the handle's key, so a failed save leaves the
// handle on the old key.
bool TestItem::Update() {
  return Guard(
      Handler{"TestItem::Update", &last_}, false,
      InOneWrite([&] {
        if (!test_) Raise(kErrObjectNotSet);
        com::IDispatch* t = test_.Get();
        ToolObject::Put(t, kClass, com::Variant(class_));
        ToolObject::Put(t, kTestName, com::Variant(name_));
        ToolObject::Put(t, kTestNotes, com::Variant(note_));
        ToolObject::Put(t, kTestType, com::Variant(testType_));
        ToolObject::Put(t, kInput, com::Variant(testInput_));
        ToolObject::Put(t, kAcceptanceCriteria, com::Variant(acceptanceCriteria_));
        ToolObject::Put(t, kStatus, com::Variant(status_));
        // The run date is held as a double, so it is wrapped as a date explicitly rather than
        // passed as a plain number.
        ToolObject::Put(t, kDateRun, com::Variant::Date(dateRun_));
        ToolObject::Put(t, kResults, com::Variant(testResults_));
        ToolObject::Put(t, kRunBy, com::Variant(runBy_));
        ToolObject::Put(t, kCheckedBy, com::Variant(checkedBy_));
        ToolObject::Save(t);
        // Keeps the handle valid across a change of class or name. If test "Login" of element 12
        // goes from class 1 to class 2, callers keep the same handle, and its key is now built
        // from 12, 2 and "Login".
        IDFuctory::SetTLID(tlaid_, TestKey(ItemKeys::NumberOf(requirementTlaid_), t));
        // Puts this object in the identity map, where a lookup by handle finds it.
        DataFactory::RegisterObject(AsDispatch());
        last_.Clear();
        return true;
      }),
      ToolObject::DuplicateAs(last_, "MSG:720"));
}

const com::DispatchTable<TestItem>& TestItem::Table() {
  using T = TestItem;
  static const com::DispatchTable<TestItem> table{
      com::Property("Class", 1, &T::get_Class, &T::put_Class),
      com::Property("AcceptanceCriteria", 2, &T::get_AcceptanceCriteria, &T::put_AcceptanceCriteria),
      com::Property("CheckedBy", 3, &T::get_CheckedBy, &T::put_CheckedBy),
      com::Property("DateRun", 4, &T::get_DateRun, &T::put_DateRun),
      com::Property("Name", 5, &T::get_Name, &T::put_Name),
      com::Property("RunBy", 6, &T::get_RunBy, &T::put_RunBy),
      com::Property("Status", 7, &T::get_Status, &T::put_Status),
      com::Property("TestInput", 8, &T::get_TestInput, &T::put_TestInput),
      com::Property("TestResults", 9, &T::get_TestResults, &T::put_TestResults),
      com::Property("TestType", 10, &T::get_TestType, &T::put_TestType),
      com::Property("Note", 11, &T::get_Note, &T::put_Note),
      com::Property("RequirementTlaid", 12, &T::get_RequirementTlaid),
      com::Property("TLAID", 13, &T::get_TLAID),
      com::Method("Update", 14, &T::Update),
      com::Method("GetLastError", 15, &T::GetLastError),
  };
  return table;
}

bool TestItemList::Initialize(int32_t elementID) {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    // Set before the fill, so the list already refers to the new element if reading the tests
    // fails.
    elementId_ = elementID;
    // The key function answers an optional, but here every test gets a key.
    FillByHandles(slots_, *TestsOf(elementID), elementID, TypeTest,
                  [&](com::IDispatch* test) { return std::optional<std::string>(TestKey(elementID, test)); });
    slots_.Last().Clear();
    return true;
  });
}

com::ComPtr<_TestItem> TestItemList::AddNew() {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_TestItem>(), [&] {
    com::ComPtr<tool::ICollection> tests = TestsOf(elementId_);
    // The default name uses the number of slots, emptied ones included: after three additions and
    // one deletion the next test is "TestItem4", so this list does not reuse the number of a
    // deleted test.
    com::ComPtr<TestItem> item =
        AppendNewEntry(slots_, *tests, elementId_, "TestItem" + std::to_string(slots_.Size() + 1), "Test");
    slots_.Last().Clear();
    return com::ComPtr<_TestItem>(item);
  });
}

// Finds the stored test through the key behind the handle, not through the item's fields, so
// unsaved edits of class or name do not disturb the search.
bool TestItemList::DeleteByTLAID(int32_t tlaid) {
  const std::string where = slots_.Where("DeleteByTLAID");
  return Guard(slots_.On(where), false, [&] {
    std::vector<std::string> fields = ItemKeys::FieldsOf(tlaid);
    bool deleted = false;
    // Field 1 is the class and field 2 the name. A handle with fewer fields cannot name a test and
    // ends in a false answer without an error.
    if (fields.size() >= 3) {
      const int32_t testClass = std::atoi(fields[1].c_str());
      com::ComPtr<tool::ICollection> tests = TestsOf(elementId_);
      tests->Refresh();
      // The loop ends with the first deletion, before positions have moved under the index.
      for (int32_t i = 0; i < tests->get_Count() && !deleted; ++i) {
        com::ComPtr<com::IDispatch> test = ToolObject::EntryAt(*tests, i);
        // Both parts must match, since tests of different classes may share a name.
        if (ToolObject::Text(test.Get(), kTestName) == fields[2] && ToolObject::Long(test.Get(), kClass) == testClass) {
          tests->DeleteAt(i, true);
          deleted = true;
        }
      }
    }
    // Handle and slot are given up only once the stored test is gone; otherwise the item stays
    // usable.
    if (deleted) {
      int32_t at = slots_.Find([&](TestItem& t) { return t.get_TLAID() == tlaid; });
      if (at >= 0) {
        IDFuctory::RemoveTLAID(tlaid);
        slots_.Empty(at);
      }
    }
    // Cleared for both outcomes: false with an empty last error means that no such test was found,
    // false with a text means that the deletion failed.
    slots_.Last().Clear();
    return deleted;
  });
}

const com::DispatchTable<TestItemList>& TestItemList::Table() {
  using L = TestItemList;
  static const com::DispatchTable<TestItemList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Initialize", 5, &L::Initialize),
      com::Method("DeleteByTLAID", 6, &L::DeleteByTLAID),
  };
  return table;
}

}  // namespace tessaly
