// Use-case synchronisation, the relationship map's placement and the reference resolution of
// a document without references, over the real module.
#include <gtest/gtest.h>

#include "data/relationshipmapviews.h"
#include "projectharness.h"
#include "resources/stringtable.h"
#include "tessaly/types.h"

namespace dorvane::testing {
namespace {

// The hook records what reaches the manager. With the second argument true, type 0 is sent as 2
// along with the StatusToUsecase option; with false the status is sent empty, even while the
// option is set. Type 1 alone shows message 216 and calls reload.
TEST(UseCaseSync, ImportEndsWithTheReloadMessageAndAReloadExportDoesNot) {
  ScriptedBoxes boxes;
  DataHarness h;
  ASSERT_TRUE(h.data->Open(NewFixture("sync"), false));
  std::vector<std::pair<int32_t, std::string>> sent;
  h.manager->onSynchronizeUsecase = [&](int32_t type, const std::string& status) {
    sent.emplace_back(type, status);
    return true;
  };
  int reloads = 0;
  auto reload = [&] { ++reloads; };
  h.session.OptionMap.erase("StatusToUsecase");
  ASSERT_TRUE(h.data->SynchronizeUsecase(0, false, reload));
  EXPECT_EQ(reloads, 0);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(h.data->m_strResultMessage, ResourceString(215));
  h.session.OptionMap["StatusToUsecase"] = "Approved";
  ASSERT_TRUE(h.data->SynchronizeUsecase(0, true, reload));
  ASSERT_TRUE(h.data->SynchronizeUsecase(1, false, reload));
  EXPECT_EQ(sent, (std::vector<std::pair<int32_t, std::string>>{{0, ""}, {2, "Approved"}, {1, ""}}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ResourceString(216)});
  EXPECT_EQ(reloads, 1);

  // A refused synchronisation must not reload, and the result message takes the manager's last
  // error.
  h.manager->onSynchronizeUsecase = [](int32_t, const std::string&) { return false; };
  EXPECT_FALSE(h.data->SynchronizeUsecase(1, false, reload));
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(h.data->m_strResultMessage, h.data->GetLastError());
}

// Records where maps go; a map made or refused by script.
class RecordingViews : public RelationshipMapViews {
 public:
  class FakeMap : public Map {
   public:
    // The answer MakeRequirementView gives: 1 for a map that was made, 0 for one that was not.
    explicit FakeMap(int answer) : answer_(answer) {}
    int MakeRequirementView() override { return answer_; }

   private:
    int answer_;
  };
  std::unique_ptr<Map> NewMap(valdo::com::ComPtr<tessaly::_Requirement>) override {
    return std::make_unique<FakeMap>(makes ? 1 : 0);
  }
  bool ShiftHeld() const override { return shift; }
  // Takes over the map and destroys it on return; what remains is the line of text the test
  // compares.
  void OpenPage(std::unique_ptr<Map>, const std::string& title, const std::string& saveName) override {
    shown.push_back("page " + title + " " + saveName);
  }
  void OpenWindow(std::unique_ptr<Map>, const std::string& title) override { shown.push_back("window " + title); }

  bool shift = false;
  bool makes = true;
  std::vector<std::string> shown;
};

// Shift turns the option round: TRUE opens a page and TRUE with shift a window, while an empty
// option, which counts as false, opens a page with shift. The option is compared without case.
TEST(RelationshipMap, AnOptionOfTrueOpensAPageShiftAWindowAndAFailedMapNothing) {
  struct Case {
    const char* option;
    bool shift;
    bool page;
  } cases[] = {{"TRUE", false, true}, {"true", true, false}, {"false", false, false}, {"", true, true}};
  for (const Case& c : cases) EXPECT_EQ(RelationshipMapInPage(c.option, c.shift), c.page) << c.option << c.shift;

  ScriptedBoxes boxes;
  DataHarness h;
  std::string path = NewFixture("map");
  ASSERT_TRUE(h.data->Open(path, false));
  // The id is read from the file by SQL and then turned into the handle under which the open
  // project knows the element.
  int32_t handle = h.data->m_pManager->GetElementTLAIDByTLID(
      tessaly::TypeRequirement, std::stoi(Sqlite(path, "select Object_ID from t_object where Name like 'REQ00001%'")));
  auto requirement = h.data->GetElementByTLAID(handle).As<tessaly::_Requirement>();
  ASSERT_TRUE(requirement);
  const std::string name = requirement->get_Name();
  RecordingViews views;
  h.session.OptionMap["MapViewInList"] = "TRUE";
  EXPECT_TRUE(h.data->ShowRelationshipMap(requirement, views));
  views.shift = true;
  EXPECT_TRUE(h.data->ShowRelationshipMap(requirement, views));
  // With no map made the call still answers true but opens nothing, so three calls leave two lines
  // below.
  views.makes = false;
  EXPECT_TRUE(h.data->ShowRelationshipMap(requirement, views));
  EXPECT_EQ(views.shown, (std::vector<std::string>{"page " + name + " " + name + "_Requirement Relationships",
                                                   "window Requirement Relationships"}));
}

// The text is searched for, not the file compared byte for byte, so the document may be written
// anew as long as its words stay.
TEST(TermReferences, ADocumentWithoutReferencesAnswersTrueAndKeepsItsText) {
  ScriptedBoxes boxes;
  DataHarness h;
  ASSERT_TRUE(h.data->Open(NewFixture("refs"), false));
  std::filesystem::path file = valdo::testsupport::NewFolder("doc") / "plain.rtf";
  valdo::testsupport::WriteFile(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 No references here.\\par}");
  EXPECT_TRUE(h.data->ReplaceTermReferences(file.string(), true));
  EXPECT_NE(valdo::testsupport::ReadFile(file).find("No references here."), std::string::npos);
}

}  // namespace
}  // namespace dorvane::testing
