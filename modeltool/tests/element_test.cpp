/*
 * Drives elements and what hangs on them through the automation objects, then checks the outcome
 * in the tables or on a freshly fetched object. Most tests add an element below Model, set
 * properties, call Update and read back by ID or by SQL. Property writes wait for Update, whereas
 * the locked flag, linked documents and translations are expected to take effect without it. The
 * first test differs in that it builds its own project file and opens it once the content is
 * complete.
 */
#include <gtest/gtest.h>

#include "modeltool/connector.h"
#include "modeltool/diagram.h"
#include "modeltool/storage/fixture.h"
#include "repository_fixture.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {
namespace {

TEST(TaggedValueNames, TagsOfAProfileStereotypeAreQualifiedWithIt) {
  std::string path = (testsupport::NewFolder("sysml") / "project.qtl").string();
  // The one plain requirement is the counterpart for the last check, since it carries tags without
  // a profile stereotype.
  auto project = storage::BuildFixture(path, {.packages = 1, .requirements = 1});
  auto sysml = storage::AddFixtureSysMLRequirement(path, project.rootPackageId, "Speed", "SysML1.4::requirement",
                                                   {{"id", "R-1"}, {"text", "Fast"}});
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(path));
  auto element = repo->GetElementByID(static_cast<int32_t>(sysml));
  EXPECT_TRUE(element->HasStereotype("SysML1.4::requirement"));
  EXPECT_TRUE(repo->IsTechnologyInUse("SysML1.4"));
  auto tags = element->get_TaggedValues();
  ASSERT_EQ(tags->get_Count(), 2);
  // The qualified name is the stereotype's full name, two colons and the tag's name, so id becomes
  // SysML1.4::requirement::id.
  EXPECT_EQ(tags->GetAt(0).As<ITaggedValue>()->get_FQName(), "SysML1.4::requirement::id");
  EXPECT_EQ(tags->GetAt(1).As<ITaggedValue>()->get_FQName(), "SysML1.4::requirement::text");
  // An element without a profile keeps plain names.
  auto plain = repo->GetElementByID(static_cast<int32_t>(project.requirementIds[0]))->get_TaggedValues();
  // Stops the test here if there are no tags, because the next line reads the first one.
  ASSERT_GT(plain->get_Count(), 0);
  auto first = plain->GetAt(0).As<ITaggedValue>();
  EXPECT_EQ(first->get_FQName(), first->get_Name());
}

TEST_P(RepositoryTest, PropertyWritesTakeEffectAtUpdate) {
  auto e = AddElement(Model(), "R");
  e->put_Name("Renamed");
  e->put_Priority("High");
  e->put_Difficulty("Low");
  e->put_Keywords("k");
  // A second fetch still sees the stored name, so the four writes above live in the object alone
  // until Update.
  EXPECT_EQ(repo_->GetElementByID(e->get_ElementID())->get_Name(), "R");
  e->Update();
  // Priority, difficulty and keywords go to pdata2, pdata3 and pdata5. The query asks for name in
  // lower case, but the result is expected to spell the column as Name.
  EXPECT_EQ(Body(Query("select name, pdata2, pdata3, pdata5 from t_object where Object_ID = " +
                       std::to_string(e->get_ElementID()))),
            "<Result><Data><Row><Name>Renamed</Name><pdata2>High</pdata2><pdata3>Low</pdata3>"
            "<pdata5>k</pdata5></Row></Data></Result>");
  EXPECT_FALSE(e->get_Modified().IsEmpty());
  EXPECT_FALSE(e->get_Created().IsEmpty());
}

TEST_P(RepositoryTest, LockedFlagIsStoredAtOnceAsTheStyleMark) {
  auto e = AddElement(Model(), "R");
  const std::string id = std::to_string(e->get_ElementID());
  // No Update follows: the flag must reach the Style column by itself.
  e->put_Locked(true);
  EXPECT_EQ(Body(Query("select Style from t_object where Object_ID = " + id)),
            "<Result><Data><Row><Style>Locked=true;</Style></Row></Data></Result>");
  EXPECT_TRUE(repo_->GetElementByID(e->get_ElementID())->get_Locked());
  // This rename is left pending on purpose. Writing the flag must not carry it along, so the row
  // below still has the name R.
  e->put_Name("unsaved");
  e->put_Locked(false);
  // Unlocking writes Locked=false; and does not remove the mark.
  EXPECT_EQ(Body(Query("select Style, Name from t_object where Object_ID = " + id)),
            "<Result><Data><Row><Style>Locked=false;</Style><Name>R</Name></Row></Data></Result>");
}

TEST_P(RepositoryTest, StereotypesAreWrittenForTheLibrarysReaders) {
  auto e = AddElement(Model(), "R");
  // One plain and one qualified stereotype. The first gives the stereotype, while the qualified
  // one gives the metatype although it stands second.
  e->put_StereotypeEx("functional, SysML1.4::requirement");
  e->Update();
  EXPECT_EQ(e->get_Stereotype(), "functional");
  EXPECT_EQ(e->get_MetaType(), "SysML1.4::requirement");
  EXPECT_EQ(repo_->GetElementByID(e->get_ElementID())->get_MetaType(), "SysML1.4::requirement");
  EXPECT_TRUE(e->HasStereotype("SysML1.4::requirement"));
  EXPECT_TRUE(e->HasStereotype("functional"));
  // The profile's version is part of the comparison, so 1.3 does not match 1.4.
  EXPECT_FALSE(e->HasStereotype("SysML1.3::requirement"));
  // A plain stereotype is written with its Name alone. A qualified one gets its short name
  // followed by an FQName with the full form.
  EXPECT_EQ(Body(Query("select Description from t_xref where Name = 'Stereotypes' and Client = '" +
                       e->get_ElementGUID() + "'")),
            "<Result><Data><Row><Description>@STEREO;Name=functional;Name=requirement;"
            "FQName=SysML1.4::requirement;@ENDSTEREO;</Description></Row></Data></Result>");
  // Clearing the single stereotype clears the whole list. The metatype falls back to the element's
  // type, and the t_xref row goes away instead of staying empty.
  e->put_Stereotype("");
  e->Update();
  EXPECT_EQ(e->get_MetaType(), e->get_Type());
  EXPECT_EQ(Body(Query("select count(*) as n from t_xref")), "<Result><Data><Row><n>0</n></Row></Data></Result>");
}

TEST_P(RepositoryTest, ConstraintsKeepUserRevisionAndDateText) {
  auto e = AddElement(Model(), "R");
  auto c = e->get_Constraints()->AddNew("RequirementLog2", "Constraint").As<IConstraint>();
  c->put_HistoryUser("alice");
  c->put_Revision(2);
  // The date is kept as the text it was given, so a number such as 45366.5 comes back unchanged.
  c->put_DateText("45366.5");
  c->put_Notes("180##a##b##");
  c->Update();
  auto again = Item<IConstraint>(e->get_Constraints(), 0);
  EXPECT_EQ(again->get_Name(), "RequirementLog2");
  EXPECT_EQ(again->get_Type(), "Constraint");
  EXPECT_EQ(again->get_HistoryUser(), "alice");
  EXPECT_EQ(again->get_Revision(), 2);
  EXPECT_EQ(again->get_DateText(), "45366.5");
}

TEST_P(RepositoryTest, ConnectorsWithTagsAndBothEnds) {
  auto a = AddElement(Model(), "A");
  auto b = AddElement(Model(), "B");
  auto c = a->get_Connectors()->AddNew("", "Dependency").As<IConnector>();
  // The element whose collection made the connector is its client, so only the supplier has to be
  // set.
  c->put_SupplierID(b->get_ElementID());
  c->put_Stereotype("trace");
  // The connector is saved before its tag is added, so that the tag has a stored connector to
  // belong to.
  c->Update();
  auto tag = c->get_TaggedValues()->AddNew("Dirty", "").As<ITaggedValue>();
  tag->put_Value("1");
  tag->Update();
  // The connector was added through A alone, yet B must list it as well. Seen from B, the client
  // is still A.
  EXPECT_EQ(b->get_Connectors()->get_Count(), 1);
  auto seen = Item<IConnector>(b->get_Connectors(), 0);
  // No direction was set, so this is the default of a new connector.
  EXPECT_EQ(seen->get_Direction(), "Source -> Destination");
  EXPECT_EQ(seen->get_ClientID(), a->get_ElementID());
  EXPECT_EQ(Body(Query("select Property, Value from t_connectortag")),
            "<Result><Data><Row><Property>Dirty</Property><Value>1</Value></Row></Data></Result>");
}

TEST_P(RepositoryTest, DeletingAnElementRemovesWhatHangsBelowIt) {
  auto a = AddElement(Model(), "A");
  auto b = AddElement(Model(), "B");
  AddTag(a, "t", "v");
  auto child = a->get_Elements()->AddNew("child", "Requirement").As<IElement>();
  child->Update();
  // The child gets a tag of its own, so the empty tag table below proves that the deletion reaches
  // deeper than the element's direct entries.
  AddTag(child, "t", "v");
  auto c = a->get_Connectors()->AddNew("", "Dependency").As<IConnector>();
  c->put_SupplierID(b->get_ElementID());
  c->Update();
  auto d = a->get_Diagrams()->AddNew("map", "Custom").As<IDiagram>();
  d->Update();
  auto elements = Model()->get_Elements();
  // Two are A and B: the child is listed under A and not under the package. The check also secures
  // that index 0 exists.
  ASSERT_EQ(elements->get_Count(), 2);
  elements->DeleteAt(0, false);
  EXPECT_EQ(Body(Query("select Name from t_object")),
            "<Result><Data><Row><Name>B</Name></Row></Data></Result>");
  // The connector must go although its other end, B, stays. The table's name is added to the
  // message because the three checks share one line.
  for (const char* table : {"t_objectproperties", "t_connector", "t_diagram"})
    EXPECT_EQ(Body(Query(std::string("select count(*) as n from ") + table)),
              "<Result><Data><Row><n>0</n></Row></Data></Result>")
        << table;
}

TEST_P(RepositoryTest, LinkedDocumentFromAndToAFile) {
  auto e = AddElement(Model(), "R");
  auto folder = testsupport::NewFolder("linked");
  std::string rtf = "{\\rtf1\\ansi Hello\\par}";
  testsupport::WriteFile(folder / "in.rtf", rtf);
  // An element without a linked document gives an empty text, not an error.
  EXPECT_EQ(e->GetLinkedDocument(), "");
  EXPECT_TRUE(e->LoadLinkedDocument((folder / "in.rtf").string()));
  // The document is found on a fresh fetch without a call to Update, so loading stores it at once.
  EXPECT_EQ(repo_->GetElementByID(e->get_ElementID())->GetLinkedDocument(), rtf);
  EXPECT_TRUE(e->SaveLinkedDocument((folder / "out.rtf").string()));
  EXPECT_EQ(testsupport::ReadFile(folder / "out.rtf"), rtf);
  EXPECT_THROW(e->LoadLinkedDocument((folder / "missing.rtf").string()), com::Error);
  EXPECT_EQ(e->GetLinkedDocument(), rtf) << "a failed load keeps the document";
}

TEST_P(RepositoryTest, TranslationsPerLanguageCode) {
  auto e = AddElement(Model(), "Name");
  EXPECT_EQ(e->GetTXName("ja", false), "");
  // With true as second argument a missing translation falls back to the element's own name. With
  // false it stays empty.
  EXPECT_EQ(e->GetTXName("ja", true), "Name");
  // The name is given as UTF-8 bytes outside ASCII, which must come back unchanged.
  EXPECT_TRUE(e->SetTXName("ja", "\xE5\x90\x8D\xE5\x89\x8D"));
  EXPECT_TRUE(e->SetTXNote("ja", "note"));
  EXPECT_EQ(e->GetTXName("ja", false), "\xE5\x90\x8D\xE5\x89\x8D");
  EXPECT_EQ(e->GetTXNote("ja", false), "note");
  EXPECT_EQ(e->GetTXAlias("ja", false), "");
  EXPECT_EQ(e->GetTXName("JA", false), "") << "codes compare exactly";
  EXPECT_TRUE(e->SetTXName("ja", "other"));
  EXPECT_EQ(e->GetTXNote("ja", false), "note") << "one part does not touch the others";
}

TEST_P(RepositoryTest, ResourcesAndDiagramObjects) {
  auto e = AddElement(Model(), "R");
  // For resources the second argument of AddNew is the role.
  auto r = e->get_Resources()->AddNew("Bob", "Reviewer").As<IResource>();
  r->Update();
  EXPECT_EQ(Item<IResource>(e->get_Resources(), 0)->get_Role(), "Reviewer");
  auto d = Model()->get_Diagrams()->AddNew("D", "Custom").As<IDiagram>();
  d->put_StyleEx("KDGDgm=Extended::Requirements;");
  d->Update();
  // The first argument carries the position as text: r=120 is read back as the right edge and
  // b=-80 as the bottom, sign included.
  auto o = d->get_DiagramObjects()->AddNew("l=10;r=120;t=-10;b=-80;", "").As<IDiagramObject>();
  o->put_ElementID(e->get_ElementID());
  // Stores one key with its value, which the style then shows as UCRect=1; with the closing
  // semicolon.
  o->SetStyleEx("UCRect", "1");
  o->Update();
  auto found = d->GetDiagramObjectByID(e->get_ElementID(), "");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->get_Right(), 120);
  EXPECT_EQ(found->get_Bottom(), -80);
  EXPECT_EQ(found->get_Style(), "UCRect=1;");
  // An element that is not on the diagram gives a null pointer, not an exception.
  EXPECT_FALSE(d->GetDiagramObjectByID(999, ""));
  EXPECT_EQ(repo_->GetDiagramByGuid(d->get_DiagramGUID())->get_StyleEx(),
            "KDGDgm=Extended::Requirements;");
}

TEST_P(RepositoryTest, AnElementNeedsAType) {
  // The empty type is refused by AddNew itself, before there is an object to update.
  EXPECT_THROW(Model()->get_Elements()->AddNew("x", ""), com::Error);
}

}  // namespace
}  // namespace valdo::modeltool::testing
