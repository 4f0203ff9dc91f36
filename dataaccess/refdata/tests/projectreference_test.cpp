// The open project's reference data as the manager hands it out, walked by name as the main
// program and the script host walk it, and as the text functions read it.
#include "manager/globalvariables.h"
#include "manager/referencetexts.h"
#include "manager/tlmanager.h"
#include "projectfixture.h"
#include "refdata/projectreference.h"
#include "refdata/refinfo.h"
#include "refdata/tagattribute.h"

using namespace tessaly;
using tessaly::testing::ProjectFixture;
using valdo::com::CallMethod;
using valdo::com::ComPtr;
using valdo::com::IDispatch;

namespace {

// The names of one object list, read one entry per call.
std::vector<std::string> Listed(IDispatch* data, int32_t kind) {
  std::vector<std::string> names;
  // The first call names the kind and yields the first entry; later calls pass RefTypeNextItem and
  // yield the one after, until an empty pointer ends the loop. The caller passes no position, so
  // two walks over the same data must not be interleaved.
  for (ComPtr<IDispatch> entry = CallMethod(data, "GetReferenceInfoObject", {kind}).ToDispatch(); entry;
       entry = CallMethod(data, "GetReferenceInfoObject", {RefTypeNextItem}).ToDispatch())
    names.push_back(valdo::com::GetProperty(entry.Get(), "Name").ToString());
  return names;
}

class OpenProject : public tessaly::testing::OnBackends<ProjectFixture> {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    Sql("insert into t_requiretypes (Requirement, Notes) values ('Functional', '')");
    Sql("insert into t_requiretypes (Requirement, Notes) values ('requirement', "
        "'Stereotype:SysML1.4::requirement\r\nDorvaneLabel:System')");
    Sql("insert into t_statustypes (Status) values ('Proposed')");
    Sql("insert into t_statustypes (Status) values ('Approved')");
    Sql("insert into t_propertytypes (Property, Notes) values ('RequirementCategory', 'Type=Enum;\r\nValues=Safety,Function;')");
    Sql("insert into t_xref (XrefID, Name, Type, Visibility, Namespace) values ('{F}', 'Function', 'DorvaneCategory', "
        "'Requirement', 'F-')");
    Sql("insert into t_xref (XrefID, Name, Type, Visibility, Namespace) values ('{S}', 'Safety', 'DorvaneCategory', "
        "'Feature', 'S-')");
    // The rows above must be stored before this point, because the lists are filled here. The null
    // connection makes the reading go through g_Repository, which the base SetUp has opened.
    ProjectReference::ResetAtOpen();
    ProjectReference::ReadAtPreRead(nullptr);
    ProjectReference::LoadTranslationSettings();
  }
  // The reference data is released while the repository is still open; the base TearDown then
  // closes it.
  void TearDown() override {
    ProjectReference::ReleaseAtClose();
    ProjectFixture::TearDown();
  }
};

}  // namespace

TEST_P(OpenProject, TheManagerHandsOutTheListsOfTheProject) {
  auto manager = valdo::com::MakeCom<TLManager>();
  ComPtr<IDispatch> data = CallMethod(manager.Get(), "GetReferenceInfo").ToDispatch();
  ASSERT_TRUE(data);
  // The order follows Values=Safety,Function in the tag's notes, not the rows, where Function was
  // inserted first.
  EXPECT_EQ(Listed(data.Get(), RefTypeRequirementCategory), (std::vector<std::string>{"Safety", "Function"}));
  // The second row is stored as 'requirement' but listed as System, the DorvaneLabel in its notes.
  EXPECT_EQ(Listed(data.Get(), RefTypeRequirementType), (std::vector<std::string>{"Functional", "System"}));
  EXPECT_EQ(Listed(data.Get(), RefTypeRequirementStatus), (std::vector<std::string>{"Proposed", "Approved"}));
  EXPECT_TRUE(Globals().DefaultTypePresent);
  ComPtr<IDispatch> translations = CallMethod(manager.Get(), "GetMultiLanguageSettings").ToDispatch();
  ASSERT_TRUE(translations);
  EXPECT_EQ(CallMethod(translations.Get(), "DorvaneTranslateLangages").ToString(), ";");
  // The call by name and the typed call must hand out one and the same object, not two copies.
  EXPECT_EQ(manager->GetReferenceInfo().Get(), data.As<_RefInfo>().Get());
}

TEST_P(OpenProject, TheTextFunctionsReadTheProjectsCategoriesAndStereotypes) {
  // With an empty name the second argument decides: 'Feature' is the Visibility of the Safety row,
  // whose Namespace supplies the prefix S-.
  ComPtr<IDispatch> safety = GlobalFunctions::FindRequirementCategory("", "Feature", false);
  ASSERT_TRUE(safety);
  EXPECT_EQ(valdo::com::GetProperty(safety.Get(), "Prefix").ToString(), "S-");
  EXPECT_EQ(GlobalFunctions::FindRequirementCategory("Function", "", false),
            GlobalFunctions::FindRequirementCategory("", "Requirement", false));
  EXPECT_EQ(GlobalFunctions::GetStereotypeByTypeName("System"), "SysML1.4::requirement");
  // The bare name finds the type too, although its notes hold the qualified SysML1.4::requirement.
  EXPECT_EQ(GlobalFunctions::GetTypeNameByStereotype("requirement"), "System");
  EXPECT_EQ(TagAttribute::GetTagNotesValue("RequirementCategory", "Values="), "Safety,Function");
}

TEST_P(OpenProject, AfterTheCloseTheManagerHasNone) {
  // TearDown releases again after this, so ReleaseAtClose has to tolerate a second call.
  ProjectReference::ReleaseAtClose();
  auto manager = valdo::com::MakeCom<TLManager>();
  EXPECT_FALSE(CallMethod(manager.Get(), "GetReferenceInfo").ToDispatch());
  EXPECT_FALSE(CallMethod(manager.Get(), "GetMultiLanguageSettings").ToDispatch());
  EXPECT_FALSE(GlobalFunctions::FindRequirementCategory("", "", true));
  // The tag lookup does not depend on the released lists and still answers, as the repository
  // stays open until TearDown.
  EXPECT_EQ(TagAttribute::GetTagType("RequirementCategory"), "Enum");
}

VALDO_ON_BOTH_BACKENDS(OpenProject);
