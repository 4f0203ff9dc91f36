/*
 * Checks how types, stereotypes and categories are looked up in the project's reference data and
 * what is answered when nothing matches. The fixture installs a table-driven ReferenceData in
 * Globals(), where the functions under test find it, and removes it afterwards. The last test runs
 * without such data and pins the fallback answers.
 */
#include "manager/referencetexts.h"

#include <gtest/gtest.h>

#include <map>

#include "manager/globalvariables.h"
#include "manager/referencedata.h"
#include "refdata/optionvalue.h"

using namespace tessaly;
using namespace tessaly::GlobalFunctions;
using valdo::com::ComPtr;
using valdo::com::IDispatch;

namespace {

// Reference data given by tables.
class TableReferenceData : public ReferenceData {
 public:
  std::map<std::string, std::string> typeToStereotype;
  std::map<std::string, std::string> stereotypeToType;
  std::vector<CategoryEntry> categories;

  std::string StereotypeOfType(const std::string& t) const override { return Find(typeToStereotype, t); }
  std::string TypeOfStereotype(const std::string& s) const override { return Find(stereotypeToType, s); }
  const std::vector<CategoryEntry>& Categories() const override { return categories; }

 private:
  // Gives an empty string for an unknown key, so a caller cannot tell it from a key mapped to an
  // empty text.
  static std::string Find(const std::map<std::string, std::string>& m, const std::string& k) {
    auto it = m.find(k);
    return it == m.end() ? std::string() : it->second;
  }
};

class ReferenceTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = std::make_shared<TableReferenceData>();
    // Quality is mapped to an empty text on purpose: the lookup must then fall back to the type's
    // own name, as for an unknown type.
    data_->typeToStereotype = {{"Functional", "functional"}, {"Quality", ""}};
    data_->stereotypeToType = {{"functional", "Functional"},
                               {"SysML1.4::requirement", "Functional"},
                               {"P::x", "Mapped"},
                               {"performance", "Performance"}};
    // Globals() and the fixture share one object, so categories added later in a test are visible
    // to the functions under test.
    Globals().ProjectReferenceData = data_;
  }
  void TearDown() override { Globals().ProjectReferenceData.reset(); }

  // The returned object lets a test check by identity which entry was found. The order of the
  // calls is the order of the categories, which matters where the first one is the answer.
  ComPtr<IDispatch> AddCategory(const std::string& name, const std::string& objectType) {
    ComPtr<IDispatch> object = valdo::com::MakeCom<OptionValue>();
    data_->categories.push_back({name, objectType, object});
    return object;
  }

  std::shared_ptr<TableReferenceData> data_;
};

}  // namespace

TEST_F(ReferenceTextsTest, StereotypeAndTypeFallBackToTheirArgument) {
  EXPECT_EQ(GetStereotypeByTypeName("Functional"), "functional");
  EXPECT_EQ(GetStereotypeByTypeName("Quality"), "Quality");
  EXPECT_EQ(GetStereotypeByTypeName("Unknown"), "Unknown");
  EXPECT_EQ(GetTypeNameByStereotype("functional"), "Functional");
  EXPECT_EQ(GetTypeNameByStereotype("other"), "other");
}

TEST_F(ReferenceTextsTest, StereotypeTexts) {
  // A plain Name without a mapping answers itself (Unmapped), but an FQName without one answers an
  // empty text, even though a Name stands beside it. A mapped FQName decides over the Name before
  // it, while in the fifth row the Name that follows the FQName decides. Spaces around an entry
  // are ignored.
  struct Case {
    const char* text;
    const char* type;
  } cases[] = {
      {"@STEREO;Name=functional;@ENDSTEREO;", "Functional"},
      {"@STEREO;Name=Unmapped;@ENDSTEREO;", "Unmapped"},
      {"@STEREO;Name=x;FQName=P::x;@ENDSTEREO;", "Mapped"},
      {"@STEREO;Name=y;FQName=Q::y;@ENDSTEREO;", ""},
      {"@STEREO;Name=x;FQName=P::x;Name=performance;@ENDSTEREO;", "Performance"},
      {"@STEREO; Name=functional ;@ENDSTEREO;", "Functional"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTypeNameFromStereotypeText(c.text), c.type) << c.text;
}

TEST_F(ReferenceTextsTest, StereotypeLists) {
  // The entry equal to the second argument, ignoring case, is passed over in favour of functional.
  EXPECT_EQ(GetTypeNameFromStereotypeList("requirement, functional", "Requirement", ""), "Functional");
  EXPECT_EQ(GetTypeNameFromStereotypeList("functional", "", ""), "Functional");
  // When the list holds nothing but that entry, the third argument is looked up; if it is unknown
  // too, as in the next line, the entry itself is the answer.
  EXPECT_EQ(GetTypeNameFromStereotypeList("requirement", "REQUIREMENT", "SysML1.4::requirement"), "Functional");
  EXPECT_EQ(GetTypeNameFromStereotypeList("requirement", "requirement", "none::q"), "requirement");
  EXPECT_EQ(GetTypeNameFromStereotypeList("", "x", ""), "");
}

TEST_F(ReferenceTextsTest, CategoryByNameThenObjectTypeThenFirst) {
  ComPtr<IDispatch> req = AddCategory("Requirement", "Requirement");
  ComPtr<IDispatch> feature = AddCategory("Feature", "Feature");
  ComPtr<IDispatch> risk = AddCategory("Risk", "Feature");
  // The name decides although the object type asked for belongs to another category.
  EXPECT_EQ(FindRequirementCategory("Risk", "Requirement", false), risk);
  // Names are compared with case, so risk is not found and the object type decides; of the two
  // Feature categories the first one added is the answer.
  EXPECT_EQ(FindRequirementCategory("risk", "Feature", false), feature);
  EXPECT_EQ(FindRequirementCategory("", "Feature", false), feature);
  EXPECT_FALSE(FindRequirementCategory("None", "Other", false));
  // Only with the last argument true does a search without a match give the first category.
  EXPECT_EQ(FindRequirementCategory("None", "", true), req);
}

TEST(ReferenceTextsWithoutData, AnswerAsForAProjectWithoutReferenceData) {
  // This test has no fixture, so it clears the shared pointer itself.
  Globals().ProjectReferenceData.reset();
  EXPECT_FALSE(FindRequirementCategory("Requirement", "Requirement", true));
  EXPECT_EQ(GetStereotypeByTypeName("Functional"), "Functional");
  EXPECT_EQ(GetTypeNameFromStereotypeText("@STEREO;Name=Functional;@ENDSTEREO;"), "Functional");
  EXPECT_EQ(GetTypeNameFromStereotypeText("@STEREO;Name=x;FQName=P::x;@ENDSTEREO;"), "");
}
