// What the pre-read takes from the project's settings: the requirement element types, the
// exact-text flags and the requirement-ID scheme.
#include <gtest/gtest.h>

#include "idcounter/autoidcounter.h"
#include "open/tests/openfixture.h"
#include "package/tests/treebackends.h"

namespace tessaly::testing {
namespace {

const valdo::modeltool::storage::FixtureSpec kSpec{.packages = 1, .requirements = 3, .tagsPerRequirement = 6,
                                                   .relations = 0, .historyPerRequirement = 0};

// The member pointer lets one test body read whichever global flag the row names.
struct FlagCase {
  const char* name;
  const char* option;
  const char* stored;  // nullptr: not stored
  bool GlobalVariables::*flag;
  bool expected;
};

// The comparison is case-sensitive and the defaults differ. AddIDInDescription is on unless
// "false" is stored, so "False" leaves it on; AddPackageIDInDescription needs "true", so "True"
// leaves it off.
const FlagCase kFlags[] = {
    {"id_absent", "AddIDInDescription", nullptr, &GlobalVariables::AddIDInDescriptionFlag, true},
    {"id_false", "AddIDInDescription", "false", &GlobalVariables::AddIDInDescriptionFlag, false},
    {"id_False", "AddIDInDescription", "False", &GlobalVariables::AddIDInDescriptionFlag, true},
    {"package_id_true", "AddPackageIDInDescription", "true", &GlobalVariables::AddPackageIDInDescriptionFlag, true},
    {"package_id_True", "AddPackageIDInDescription", "True", &GlobalVariables::AddPackageIDInDescriptionFlag, false},
    {"bidirection_true", "ReferenceBidirectionRealization", "true",
     &GlobalVariables::ReferenceBidirectionRealizationFlag, true},
    {"bidirection_absent", "ReferenceBidirectionRealization", nullptr,
     &GlobalVariables::ReferenceBidirectionRealizationFlag, false},
};

class StoredFlag : public CasesOnBackends<FlagCase, OpenFixture> {};

TEST_P(StoredFlag, IsReadByExactText) {
  const FlagCase& c = Param();
  std::string path = NewProject(kSpec);
  // Stored after the build, which supplies the element ID, and before the open, which reads the
  // option.
  SetStoredOption(path, c.option, c.stored);
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  EXPECT_EQ(Globals().*c.flag, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Flags, StoredFlag,
                         ::testing::Combine(::testing::ValuesIn(kFlags), valdo::modeltool::testing::BothBackends()),
                         [](const auto& info) { return valdo::modeltool::testing::CaseBackendName(info); });

class PreReadSettings : public OnBackends<OpenFixture> {};

TEST_P(PreReadSettings, AutoIDTypeSelectsTheScheme) {
  std::string path = NewProject(kSpec);
  struct {
    const char* stored;
    int16_t scheme;
  } cases[] = {{nullptr, 2}, {"3", 3}, {"x", 2}};
  // An absent or unreadable value falls back to scheme 2. The rows share one project: each
  // replaces the option stored by the row before.
  for (const auto& c : cases) {
    SetStoredOption(path, "AutoIDType", c.stored);
    ASSERT_TRUE(Open(path)) << manager_->GetLastError();
    // The global may hold another kind of counter; the cast then gives null and the assert stops
    // before it is used.
    auto* counter = dynamic_cast<AutoIDCounter*>(Globals().CurrentAutoIDCounter.Get());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->get_AutoIDType(), c.scheme) << (c.stored ? c.stored : "absent");
    // Closed so that the next row's open reads the option afresh.
    manager_->CloseProject(false);
  }
}

// A category's element type is stored text: it enters the pre-read's statements escaped.
TEST_P(PreReadSettings, CategoryTypesAreEscapedIntoTheStatements) {
  std::string path = NewProject(kSpec);
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  manager_->CloseProject(false);
  // The doubled quotes are this statement's own escaping; the stored type is Risk' or '1'='1.
  Exec(path, "insert into t_xref(XrefID, Name, Type, Visibility) values('{7D0E1C55-0000-4000-8000-"
             "000000000001}', 'Risks', 'DorvaneCategory', 'Risk'' or ''1''=''1')");
  ASSERT_TRUE(Open(path)) << manager_->GetLastError();
  // The quotes must be doubled again here. Otherwise the literal would end after Risk, and the
  // rest would become a condition that is true for every row.
  EXPECT_NE(Globals().TargetObjectTypes.find("'Risk'' or ''1''=''1'"), std::string::npos)
      << Globals().TargetObjectTypes;
  // Still the three requirements plus two, so the category's text has not widened the selection.
  EXPECT_EQ(manager_->GetPreReadCount(), 3 + 2);
}

VALDO_ON_BOTH_BACKENDS(PreReadSettings);

}  // namespace
}  // namespace tessaly::testing
