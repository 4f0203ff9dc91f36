// The reference caches over the real module: the lists of an open fixture project, edited in
// the library's reference objects as the options pages edit them.
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "platform/com/error.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/sandbox.h"

using namespace dorvane;
namespace com = valdo::com;

namespace {

// Opens a real project through the manager and takes its reference info into m_pRefInfo, from
// which the Load methods fill the caches. Tests add entries to that object or put another in its
// place.
class RefCaches : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps GoogleTest from running the test body, so the tests use m_pRefInfo
  // without checking it again.
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "project.qtlx").string();
    valdo::modeltool::storage::BuildFixture(path_, {.packages = 1, .requirements = 2, .tagsPerRequirement = 1,
                                                    .relations = 0, .historyPerRequirement = 0});
    ASSERT_TRUE(data_.m_pManager->OpenProjectWithDialog(path_)) << data_.GetLastError();
    data_.m_pRefInfo = data_.m_pManager->GetReferenceInfo();
    ASSERT_TRUE(data_.m_pRefInfo);
  }
  // Closes through the manager, so the real project is closed even after a test has replaced
  // m_pRefInfo.
  void TearDown() override { data_.m_pManager->CloseProject(false); }

  // Reads a whole list: the call with the kind gives the first entry, calls with RefTypeNextItem
  // give the following ones, and a null answer ends it. The position lives in the reference
  // object, so another read must not be mixed in.
  template <class T>
  std::vector<com::ComPtr<T>> Objects(int32_t kind) {
    std::vector<com::ComPtr<T>> out;
    for (auto o = data_.m_pRefInfo->GetReferenceInfoObject(kind); o;
         o = data_.m_pRefInfo->GetReferenceInfoObject(tessaly::RefTypeNextItem))
      out.push_back(o.template As<T>());
    return out;
  }

  std::string path_;
  // Must stand before data_, which is built on a reference to it; members are destroyed in reverse
  // order, so the session also outlives the data object.
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  CDorvaneData data_{session_};
};

// The entries are added as 3, 0, 1, so neither the order of adding nor a plain ascending sort,
// which would put 0 first, gives the expected list.
TEST_F(RefCaches, TypesAndStatusesComeByPositionWithPositionZeroLast) {
  const struct {
    const char* name;
    int32_t position;
  } entries[] = {{"Third", 3}, {"Unplaced", 0}, {"First", 1}};
  for (const auto& e : entries) {
    auto type = data_.m_pRefInfo->AddNewObject(tessaly::RefTypeRequirementType, e.name).As<tessaly::_RequirementType>();
    auto status = data_.m_pRefInfo->AddNewObject(tessaly::RefTypeRequirementStatus, e.name).As<tessaly::_RequirementStatus>();
    ASSERT_TRUE(type && status) << e.name;
    type->put_Name(e.name);
    type->put_Tpos(e.position);
    status->put_Name(e.name);
    status->put_Tpos(e.position);
  }
  data_.LoadRequirementTypes();
  data_.LoadRequirementStatuses();
  const std::vector<std::string> ordered = {"First", "Third", "Unplaced"};
  EXPECT_EQ(data_.m_aTypeNames, ordered);
  EXPECT_EQ(data_.m_aStatusNames, ordered);
}

// A colour holds blue, green and red from the high byte down. If the three add up to more than
// 512, each is halved in whole numbers. White, 3 * 255 = 765, becomes 127 three times, which is
// 8355711. 255 + 3 + 254 = 512 is kept, while 255 + 3 + 255 = 513 becomes 127, 1, 127.
TEST_F(RefCaches, LightStatusColoursAreHalvedAndTheRestKept) {
  const struct {
    const char* name;
    int32_t color;
    uint32_t stored;
  } cases[] = {
      {"white", 16777215, 8355711},
      {"sum_512", 0x00FF03FE /* b 255, g 3, r 254 */, 0x00FF03FE},
      {"sum_513", 0x00FF03FF, 127 * 65536 + 1 * 256 + 127},
      {"red", 0x0000FF, 0x0000FF},
      {"black", 0, 0},
  };
  for (const auto& c : cases) {
    auto status = data_.m_pRefInfo->AddNewObject(tessaly::RefTypeRequirementStatus, c.name).As<tessaly::_RequirementStatus>();
    ASSERT_TRUE(status) << c.name;
    status->put_Name(c.name);
    status->put_Color(c.color);
  }
  data_.LoadRequirementStatuses();
  for (const auto& c : cases) EXPECT_EQ(data_.m_mapStatusColor[c.name], c.stored) << c.name;
  // The fixture project has no statuses of its own, so the count is that of the rows.
  EXPECT_EQ(data_.m_aStatusNames.size(), std::size(cases));
}

// The new entry has an object type that differs from its name, which shows that
// m_mapCategoryObjectTypes is keyed by the type and the index and icon maps by the name.
// "Requirement" comes with the fixture project.
TEST_F(RefCaches, CategoriesKeepTheLibrarysOrderAndMarkTheMenu) {
  auto safety = data_.m_pRefInfo->AddNewObject(tessaly::RefTypeRequirementCategory, "Safety")
                    .As<tessaly::_RequirementCategory>();
  ASSERT_TRUE(safety);
  safety->put_Name("Safety");
  safety->put_ObjectType("Feature");
  safety->put_IconID(5);
  // Cleared by hand, so that the flag found at the end was set by this load.
  session_.m_bNewCategoryMenuOutOfDate = false;
  data_.LoadRequirementCategories();
  EXPECT_EQ(data_.m_aCategoryNames, (std::vector<std::string>{"Requirement", "Safety"}));
  EXPECT_EQ(data_.m_mapCategoryIndex, (std::map<std::string, int>{{"Requirement", 0}, {"Safety", 1}}));
  EXPECT_EQ(data_.m_mapCategoryIcon["Safety"], 5);
  EXPECT_EQ(data_.m_mapCategoryObjectTypes, (std::map<std::string, int>{{"Feature", 1}, {"Requirement", 1}}));
  EXPECT_TRUE(session_.m_bNewCategoryMenuOutOfDate);
}

// The library always keeps one category, and answers only its own objects; these cases need
// a reference list that answers as a test says, holding the library's real entries.
class ScriptedRefInfo final : public com::ComObject<tessaly::_RefInfo> {
 public:
  std::vector<com::ComPtr<com::IDispatch>> entries;
  // The call (0 the first) that raises instead of answering; -1 none.
  int raiseAt = -1;
  // Counts the list calls over all reads and is never reset, so raiseAt is a number since the
  // object was made, not since the start of a read.
  int calls = 0;

  // Calls by name or by DISPID fail here; the object answers through its typed methods.
  com::HRESULT GetIDsOfNames(std::string_view, com::DISPID& id) override {
    id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT Invoke(com::DISPID, uint16_t, std::span<com::Variant>, com::Variant*, com::ExcepInfo*) override {
    return com::DISP_E_MEMBERNOTFOUND;
  }
  std::string GetLastError() override { return {}; }
  std::string GetReferenceInfo(int32_t) override { return {}; }
  // Any kind but RefTypeNextItem starts again at the first entry. The kind is not compared with
  // the entries, so a list can answer with an object of the wrong type. A raising call is counted
  // but does not move on; past the end the answer stays null.
  com::ComPtr<com::IDispatch> GetReferenceInfoObject(int32_t kind) override {
    next_ = kind == tessaly::RefTypeNextItem ? next_ : 0;
    if (calls++ == raiseAt) throw com::Error(com::E_FAIL, "lost");
    return next_ < entries.size() ? entries[next_++] : com::ComPtr<com::IDispatch>();
  }
  com::ComPtr<com::IDispatch> AddNewObject(int32_t, const std::string&) override { return {}; }
  bool AddString(int32_t, const std::string&) override { return false; }
  bool Update(int32_t) override { return false; }
  bool Cancel(int32_t) override { return false; }
  bool IsNotUseInfo(int32_t, const std::string&) override { return false; }

 private:
  size_t next_ = 0;
};

// The first load fills the caches from the real project, so finding them empty later proves that
// the second load cleared them.
TEST_F(RefCaches, ANoCategoriesAnswerEmptiesAllFourAndStillMarksTheMenu) {
  data_.LoadRequirementCategories();
  ASSERT_FALSE(data_.m_aCategoryNames.empty());
  data_.m_pRefInfo = com::MakeCom<ScriptedRefInfo>();
  session_.m_bNewCategoryMenuOutOfDate = false;
  data_.LoadRequirementCategories();
  EXPECT_TRUE(data_.m_aCategoryNames.empty());
  EXPECT_TRUE(data_.m_mapCategoryIndex.empty());
  EXPECT_TRUE(data_.m_mapCategoryIcon.empty());
  EXPECT_TRUE(data_.m_mapCategoryObjectTypes.empty());
  EXPECT_TRUE(session_.m_bNewCategoryMenuOutOfDate);
}

TEST_F(RefCaches, AWrongKindEndsTheListAndAFailedReadKeepsTheFormerCache) {
  auto real = Objects<tessaly::_RequirementCategory>(tessaly::RefTypeRequirementCategory);
  auto type = data_.m_pRefInfo->AddNewObject(tessaly::RefTypeRequirementType, "Functional");
  ASSERT_TRUE(type);
  auto scripted = com::MakeCom<ScriptedRefInfo>();
  // Category, type, category: the second entry is no category and ends the list, so the third is
  // never reached and one name remains.
  scripted->entries = {real.at(0).As<com::IDispatch>(), type, real.at(0).As<com::IDispatch>()};
  data_.m_pRefInfo = scripted;
  data_.LoadRequirementCategories();
  EXPECT_EQ(data_.m_aCategoryNames, std::vector<std::string>{"Requirement"}) << "read up to the type";

  // A name that neither list holds, so a cache touched by the failing read would show.
  data_.m_aCategoryNames = {"Former"};
  // If two calls were made so far, raiseAt is 3: call 2 gives the first entry and call 3 raises.
  // One category has then been read, but the cache may be replaced only by a complete list.
  scripted->raiseAt = scripted->calls + 1;  // the second entry of the next read
  EXPECT_THROW(data_.LoadRequirementCategories(), DataCallError);
  EXPECT_EQ(data_.m_aCategoryNames, std::vector<std::string>{"Former"});
}

// The map is keyed by the status name taken from the options. The expected defaults are 9830400 =
// 150 * 65536, blue alone, and 9868950 = 150 * (65536 + 256 + 1), a grey.
TEST_F(RefCaches, OptionColoursGoToTheFinishAndApproveStatuses) {
  data_.LoadAppSettings();  // the default colour options
  session_.OptionMap["FinishStatus"] = "Validated";
  session_.OptionMap["ApproveStatus"] = "Approved";
  data_.LoadStatusColors();
  EXPECT_EQ(data_.m_mapSpecialStatusColor,
            (std::map<std::string, uint32_t>{{"Validated", 9830400}, {"Approved", 9868950}}));
  // Both options now give the same key, so one entry remains; "Validated" must also be gone, as
  // the map is built anew. A colour option that is no number must not make the load fail.
  session_.OptionMap["FinishStatus"] = "Approved";
  session_.OptionMap["ConsideredColor"] = "not a number";
  data_.LoadStatusColors();
  EXPECT_EQ(data_.m_mapSpecialStatusColor, (std::map<std::string, uint32_t>{{"Approved", 9868950}}))
      << "the approve colour stays when both name one status";
}

TEST_F(RefCaches, StatusSettingsReachTheProjectAndAMissingOneIsSentEmpty) {
  // The whole map is replaced, so ApproveStatus is missing from it. The project is given a value
  // for it below; had the missing option been skipped, that old value would still be there.
  session_.OptionMap = {{"FinishStatus", "Validated"}, {"InitialStatus", "Proposed"}, {"InitialVersion", "1.0"},
                        {"InitialPhase", "2"}, {"InitialType", "Functional"}};
  ASSERT_TRUE(data_.m_pManager->SetOption("ApproveStatus", "Approved"));
  EXPECT_TRUE(data_.ApplyStatusSettings(false));
  EXPECT_EQ(data_.m_pManager->GetOptionByName("ApproveStatus"), "");
  EXPECT_EQ(data_.m_pManager->GetOptionByName("FinishStatus"), "Validated");
  EXPECT_EQ(data_.m_pManager->GetOptionByName("InitialType"), "Functional");
  EXPECT_TRUE(data_.ApplyStatusSettings(true));
}

}  // namespace
