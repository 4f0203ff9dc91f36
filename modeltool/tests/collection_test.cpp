#include <gtest/gtest.h>

#include "modeltool/storage/database.h"
#include "repository_fixture.h"

namespace valdo::modeltool::testing {
namespace {

class CollectionTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    element_ = AddElement(Model(), "R");
    for (const char* name : {"A", "dup", "B", "dup", "dup", "C"}) AddTag(element_, name, name);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    auto tags = element_->get_TaggedValues();
    for (int i = 0; i < tags->get_Count(); ++i) out.push_back(Item<ITaggedValue>(tags, i)->get_Name());
    return out;
  }
  // Each item's value set to its name and the suffix, then UpdateAll of them all.
  static void UpdateAll(ICollection& tags, const std::vector<ComPtr<ITaggedValue>>& items, const char* suffix) {
    std::vector<ComPtr<com::IDispatch>> all;
    for (const auto& item : items) {
      item->put_Value(item->get_Name() + suffix);
      all.push_back(item.As<com::IDispatch>());
    }
    tags.UpdateAll(all);
  }
  ComPtr<IElement> element_;
};

TEST_P(CollectionTest, DeleteByIndexWhileWalkingForwardVisitsEveryEntry) {
  auto tags = element_->get_TaggedValues();
  const int count = tags->get_Count();
  ASSERT_EQ(count, 6);
  for (int i = 0; i < count; ++i) {
    if (Item<ITaggedValue>(tags, i)->get_Name() == "dup") tags->DeleteAt(i, false);
  }
  EXPECT_EQ(tags->get_Count(), 6) << "positions stay until Refresh";
  EXPECT_EQ(Item<ITaggedValue>(tags, 1)->get_Name(), "dup") << "a deleted slot stays readable";
  tags->Refresh();
  EXPECT_EQ(tags->get_Count(), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_P(CollectionTest, DeleteWithRefreshShiftsPositions) {
  auto tags = element_->get_TaggedValues();
  tags->DeleteAt(0, true);
  EXPECT_EQ(tags->get_Count(), 5);
  EXPECT_EQ(Item<ITaggedValue>(tags, 0)->get_Name(), "dup");
}

TEST_P(CollectionTest, DeletingTheSameSlotTwiceIsHarmless) {
  auto tags = element_->get_TaggedValues();
  tags->DeleteAt(2, false);
  tags->DeleteAt(2, false);
  tags->Refresh();
  EXPECT_EQ(tags->get_Count(), 5);
}

TEST_P(CollectionTest, GetAtOutsideTheRangeRaises) {
  auto tags = element_->get_TaggedValues();
  EXPECT_THROW(tags->GetAt(6), com::Error);
  EXPECT_THROW(tags->GetAt(-1), com::Error);
  EXPECT_THROW(tags->DeleteAt(6, false), com::Error);
}

TEST_P(CollectionTest, GetByNameIsExactAndAnswersNoneWhenAbsent) {
  auto tags = element_->get_TaggedValues();
  EXPECT_FALSE(tags->GetByName("missing"));
  auto dup = tags->GetByName("dup").As<ITaggedValue>();
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->get_PropertyID(), Item<ITaggedValue>(tags, 1)->get_PropertyID()) << "the first one";
  EXPECT_FALSE(tags->GetByName("DUP")) << "letter case counts, as in the project's SQL";
  EXPECT_FALSE(tags->GetByName("a"));
}

TEST_P(CollectionTest, AddNewJoinsThePositionsAtRefreshAndIsStoredAtUpdate) {
  auto tags = element_->get_TaggedValues();
  auto added = tags->AddNew("New", "TaggedValue").As<ITaggedValue>();
  EXPECT_EQ(tags->get_Count(), 6);
  EXPECT_FALSE(tags->GetByName("New")) << "nothing stored before Update";
  added->put_Value("v");
  added->Update();
  EXPECT_TRUE(tags->GetByName("New"));
  tags->Refresh();
  EXPECT_EQ(tags->get_Count(), 7);
  EXPECT_EQ(Item<ITaggedValue>(tags, 6)->get_Value(), "v");
  EXPECT_EQ(added->get_PropertyGUID().size(), 38u);
}

// A refresh right after the positions were read reads them again only where this project wrote
// since: through another object, or by SQL.
TEST_P(CollectionTest, ARefreshSeesWhatThisProjectWroteSinceThePositionsWereRead) {
  auto elements = Model()->get_Elements();
  const int before = elements->get_Count();
  elements->Refresh();
  EXPECT_EQ(elements->get_Count(), before);
  AddElement(Model(), "Later");
  elements->Refresh();
  ASSERT_EQ(elements->get_Count(), before + 1);
  EXPECT_EQ(Item<IElement>(elements, before)->get_Name(), "Later");
  auto again = Model()->get_Elements();
  repo_->Execute("delete from t_object where Name = 'Later'");
  again->Refresh();
  EXPECT_EQ(again->get_Count(), before);
}

TEST_P(CollectionTest, RowDeletedBySqlIsReportedAtItsPosition) {
  auto tags = element_->get_TaggedValues();
  repo_->Execute("delete from t_objectproperties where Property = 'A'");
  EXPECT_THROW(tags->GetAt(0), com::Error);
  EXPECT_NO_THROW(tags->GetAt(1));
}

// An element fetched inside a batch (on a server with its tagged values and the keys of its
// constraints): its collections hold what is stored, by position and by name; after a write of
// the batch they read the rows again.
TEST_P(CollectionTest, AnElementFetchedInABatchHasItsCollectionsAsStoredAlsoAfterAWrite) {
  for (const char* name : {"c0", "c1"}) element_->get_Constraints()->AddNew(name, "Constraint").As<IConstraint>()->Update();
  repo_->BeginBatch();
  auto e = repo_->GetElementByID(element_->get_ElementID());
  ASSERT_TRUE(e);
  auto tags = e->get_TaggedValues();
  std::vector<std::string> names;
  for (int i = 0; i < tags->get_Count(); ++i) names.push_back(Item<ITaggedValue>(tags, i)->get_Name());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "dup", "B", "dup", "dup", "C"}));
  auto b = tags->GetByName("B").As<ITaggedValue>();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->get_Value(), "B");
  auto constraints = e->get_Constraints();
  ASSERT_EQ(constraints->get_Count(), 2);
  EXPECT_EQ(Item<IConstraint>(constraints, 1)->get_Name(), "c1");

  // Fetched again, then written before its collections are asked for.
  auto fetched = repo_->GetElementByID(element_->get_ElementID());
  repo_->Execute("update t_objectproperties set Value = 'changed' where Property = 'C'");
  auto c = fetched->get_TaggedValues()->GetByName("C").As<ITaggedValue>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->get_Value(), "changed");
  e->get_Constraints()->AddNew("c2", "Constraint").As<IConstraint>()->Update();
  EXPECT_EQ(fetched->get_Constraints()->get_Count(), 3);
  repo_->CommitBatch();
  EXPECT_EQ(element_->get_Constraints()->get_Count(), 3);
}

// Constraints and tagged values added in a batch (on a server their inserts wait for the next
// exchange): each answers its stored row's key whenever asked, before the commit or after it; an
// Update again in the batch changes that row rather than adding another, and one whose object
// goes before the commit is stored with it.
TEST_P(CollectionTest, RowsAddedInABatchAnswerTheirKeysAndAreStoredOnce) {
  auto value = [&](const std::string& sql) {
    const std::string xml = Body(Query(sql));
    const size_t begin = xml.find("<n>"), end = xml.find("</n>");
    return begin == std::string::npos || end == std::string::npos ? xml : xml.substr(begin + 3, end - begin - 3);
  };
  auto constraintKey = [&](const char* name) {
    return value(std::string("select ConstraintID as n from t_objectconstraint where \"Constraint\" = '") + name + "'");
  };
  auto tagKey = [&](const char* name) {
    return value(std::string("select PropertyID as n from t_objectproperties where Property = '") + name + "'");
  };
  repo_->BeginBatch();
  auto first = element_->get_Constraints()->AddNew("first", "Constraint").As<IConstraint>();
  ASSERT_TRUE(first->Update()) << first->GetLastError();
  first->put_Notes("again");
  ASSERT_TRUE(first->Update()) << first->GetLastError();
  auto tag = AddTag(element_, "T", "v");
  const int32_t tagAsked = tag->get_PropertyID();
  tag->put_Value("v2");
  ASSERT_TRUE(tag->Update()) << tag->GetLastError();
  element_->get_Constraints()->AddNew("gone", "Constraint").As<IConstraint>()->Update();
  auto last = element_->get_Constraints()->AddNew("last", "Constraint").As<IConstraint>();
  ASSERT_TRUE(last->Update()) << last->GetLastError();
  const int32_t firstAsked = first->get_ConstraintID();
  EXPECT_EQ(std::to_string(firstAsked), constraintKey("first")) << "asked in the batch";
  repo_->CommitBatch();

  EXPECT_EQ(std::to_string(tagAsked), tagKey("T"));
  EXPECT_EQ(std::to_string(last->get_ConstraintID()), constraintKey("last")) << "asked after the commit";
  EXPECT_NE(firstAsked, last->get_ConstraintID());
  EXPECT_EQ(value("select count(*) as n from t_objectconstraint where \"Constraint\" = 'first' and Notes = 'again'"), "1");
  EXPECT_EQ(value("select count(*) as n from t_objectconstraint where \"Constraint\" = 'first'"), "1");
  EXPECT_EQ(value("select count(*) as n from t_objectproperties where Property = 'T' and Value = 'v2'"), "1");
  EXPECT_EQ(value("select count(*) as n from t_objectproperties where Property = 'T'"), "1");
  EXPECT_EQ(value("select count(*) as n from t_objectconstraint where \"Constraint\" = 'gone'"), "1");
}

// The element's own Update writes neither its tagged values nor its constraints: its collections
// asked for after it hold what is stored, and the tagged values stored through them are stored.
// A write of a tagged value before the Update is seen by them.
TEST_P(CollectionTest, AnElementFetchedInABatchHasItsCollectionsAsStoredAfterItsOwnUpdate) {
  element_->get_Constraints()->AddNew("c0", "Constraint").As<IConstraint>()->Update();
  repo_->BeginBatch();
  auto e = repo_->GetElementByID(element_->get_ElementID());
  ASSERT_TRUE(e);
  EXPECT_EQ(Item<ITaggedValue>(e->get_TaggedValues(), 2)->get_Name(), "B");
  e->put_Name("R renamed");
  ASSERT_TRUE(e->Update()) << e->GetLastError();
  auto tags = e->get_TaggedValues();
  tags->Refresh();
  ASSERT_EQ(tags->get_Count(), 6);
  std::vector<ComPtr<ITaggedValue>> items;
  for (const char* name : {"A", "B", "C"}) {
    items.push_back(tags->GetByName(name).As<ITaggedValue>());
    ASSERT_TRUE(items.back()) << name;
    EXPECT_EQ(items.back()->get_Value(), name);
  }
  UpdateAll(*tags, items, "-saved");
  EXPECT_EQ(e->get_TaggedValues()->GetByName("B").As<ITaggedValue>()->get_Value(), "B-saved");
  EXPECT_EQ(e->get_Constraints()->get_Count(), 1);

  auto again = repo_->GetElementByID(element_->get_ElementID());
  repo_->Execute("update t_objectproperties set Value = 'written before' where Property = 'C'");
  ASSERT_TRUE(again->Update()) << again->GetLastError();
  EXPECT_EQ(again->get_TaggedValues()->GetByName("C").As<ITaggedValue>()->get_Value(), "written before");
  repo_->CommitBatch();

  std::vector<std::string> values;
  auto stored = element_->get_TaggedValues();
  for (int i = 0; i < stored->get_Count(); ++i) values.push_back(Item<ITaggedValue>(stored, i)->get_Value());
  EXPECT_EQ(values, (std::vector<std::string>{"A-saved", "dup", "B-saved", "dup", "dup", "written before"}));
  EXPECT_NE(Query("select Name from t_object where Name = 'R renamed'").find("R renamed"), std::string::npos);
}

// Each position reads the row as it is stored when it is read, also where the rows of a whole
// walk are read at once: after a change through this project or another repository object.
TEST_P(CollectionTest, ConstraintsWalkedByPositionAreReadAsStoredNow) {
  for (const char* name : {"c0", "c1", "c2", "c3"}) {
    auto c = element_->get_Constraints()->AddNew(name, "Constraint").As<IConstraint>();
    c->put_Notes(std::string("notes of ") + name);
    c->Update();
  }
  auto constraints = element_->get_Constraints();
  ASSERT_EQ(constraints->get_Count(), 4);
  repo_->Execute("delete from t_objectconstraint where \"Constraint\" = 'c3'");
  EXPECT_EQ(Item<IConstraint>(constraints, 0)->get_Notes(), "notes of c0");

  auto second = CreateRepository();
  ASSERT_TRUE(second->OpenFile(path_)) << second->GetLastError();
  auto elsewhere = Item<IConstraint>(second->GetElementByID(element_->get_ElementID())->get_Constraints(), 1);
  elsewhere->put_Notes("changed elsewhere");
  elsewhere->Update();
  auto here = Item<IConstraint>(repo_->GetElementByID(element_->get_ElementID())->get_Constraints(), 2);
  here->put_Notes("changed here");
  here->Update();

  EXPECT_EQ(Item<IConstraint>(constraints, 2)->get_Notes(), "changed here");
  EXPECT_EQ(Item<IConstraint>(constraints, 1)->get_Name(), "c1");
  EXPECT_THROW(constraints->GetAt(3), com::Error) << "deleted before the walk";
  // A walk that starts anew reads every row again.
  std::vector<std::string> notes;
  for (int i = 0; i < 3; ++i) notes.push_back(Item<IConstraint>(constraints, i)->get_Notes());
  EXPECT_EQ(notes, (std::vector<std::string>{"notes of c0", "changed elsewhere", "changed here"}));
  second->CloseFile();
}

// UpdateAll stores each item as its Update does; on a server they are one write, so a store
// that fails leaves none of them, where on a file those before it stay stored.
TEST_P(CollectionTest, UpdateAllStoresTheItemsAndOnAServerNoneWhenOneFails) {
  auto tags = element_->get_TaggedValues();
  auto values = [&] {
    return Query("select Property, \"Value\" from t_objectproperties where Property in ('A', 'B', 'C', 'New') "
                 "order by PropertyID");
  };
  std::vector<ComPtr<ITaggedValue>> items = {tags->GetByName("A").As<ITaggedValue>(),
                                             tags->GetByName("B").As<ITaggedValue>(),
                                             tags->AddNew("New", "TaggedValue").As<ITaggedValue>(),
                                             tags->GetByName("C").As<ITaggedValue>()};
  auto update = [&](const char* suffix) { UpdateAll(*tags, items, suffix); };
  update("1");
  const std::string stored = values();
  for (const char* value : {"A1", "B1", "New1", "C1"}) EXPECT_NE(stored.find(value), std::string::npos) << stored;

  repo_->Execute("delete from t_objectproperties where Property = 'New'");
  try {
    update("2");
    ADD_FAILURE() << "a store of a deleted row succeeded";
  } catch (const com::Error& e) {
    const std::string text = e.Description().empty() ? e.what() : e.Description();
    EXPECT_NE(text.find("no longer exists"), std::string::npos) << text;
  }
  const std::string after = values();
  EXPECT_EQ(after.find("C2"), std::string::npos) << after;
  if (GetParam() == Backend::Server) {
    EXPECT_NE(after.find("A1"), std::string::npos) << after;
    EXPECT_NE(after.find("B1"), std::string::npos) << after;
  } else {
    EXPECT_NE(after.find("A2"), std::string::npos) << after;
    EXPECT_NE(after.find("B2"), std::string::npos) << after;
  }
}

// UpdateAll stores each item's own values, however the stores are sent: the same row twice in a
// group keeps the later values, an item that also changes its notes keeps them, an emptied value
// reads back empty, and a group longer than one exchange holds stores every item.
TEST_P(CollectionTest, UpdateAllStoresEachItemsOwnValues) {
  for (int i = 0; i < 300; ++i) AddTag(element_, "many" + std::to_string(i), "0");
  auto tags = element_->get_TaggedValues();
  auto other = repo_->GetElementByID(element_->get_ElementID())->get_TaggedValues();
  auto a = tags->GetByName("A").As<ITaggedValue>();
  auto b = tags->GetByName("B").As<ITaggedValue>();
  auto c = tags->GetByName("C").As<ITaggedValue>();
  auto aAgain = other->GetByName("A").As<ITaggedValue>();
  a->put_Value("a1");
  c->put_Value("");
  aAgain->put_Value("a2");
  b->put_Value("b1");
  b->put_Notes("notes of B");
  std::vector<ComPtr<com::IDispatch>> items;
  for (const auto& item : {a, c, aAgain, b}) items.push_back(item.As<com::IDispatch>());
  for (int i = 0; i < 300; ++i) {
    auto many = tags->GetByName("many" + std::to_string(i)).As<ITaggedValue>();
    many->put_Value(std::to_string(i));
    items.push_back(many.As<com::IDispatch>());
  }
  tags->UpdateAll(items);

  auto stored = repo_->GetElementByID(element_->get_ElementID())->get_TaggedValues();
  auto read = [&](const std::string& name) { return stored->GetByName(name).As<ITaggedValue>(); };
  EXPECT_EQ(read("A")->get_Value(), "a2");
  EXPECT_EQ(read("B")->get_Value(), "b1");
  EXPECT_EQ(read("B")->get_Notes(), "notes of B");
  EXPECT_EQ(read("C")->get_Value(), "");
  EXPECT_EQ(read("dup")->get_Value(), "dup") << "untouched";
  int wrong = 0;
  for (int i = 0; i < 300; ++i) wrong += read("many" + std::to_string(i))->get_Value() != std::to_string(i);
  EXPECT_EQ(wrong, 0);
}

// A project on a server whose columns have other types than the ones this tool creates: a group
// of stores writes each value as the column's own type takes it.
TEST_P(CollectionTest, UpdateAllStoresOnAProjectWithOtherColumnTypes) {
  if (GetParam() != Backend::Server) GTEST_SKIP() << "a file's columns take any value";
  repo_->Execute("alter table t_objectproperties alter column \"Value\" type integer using 0");
  ASSERT_NE(Query("select data_type from information_schema.columns where table_name = 't_objectproperties' and "
                  "column_name = 'value'").find("integer"),
            std::string::npos) << repo_->GetLastError();
  // Statements prepared before the change read the old types: a new connection, as after it.
  const int32_t id = element_->get_ElementID();
  element_.Reset();
  repo_->CloseFile();
  ASSERT_TRUE(repo_->OpenFile(path_)) << repo_->GetLastError();
  element_ = repo_->GetElementByID(id);
  auto tags = element_->get_TaggedValues();
  std::vector<ComPtr<com::IDispatch>> items;
  int n = 0;
  for (const char* name : {"A", "B", "C"}) {
    auto tag = tags->GetByName(name).As<ITaggedValue>();
    tag->put_Value(std::to_string(++n));
    items.push_back(tag.As<com::IDispatch>());
  }
  tags->UpdateAll(items);
  auto stored = repo_->GetElementByID(element_->get_ElementID())->get_TaggedValues();
  EXPECT_EQ(stored->GetByName("A").As<ITaggedValue>()->get_Value(), "1");
  EXPECT_EQ(stored->GetByName("C").As<ITaggedValue>()->get_Value(), "3");
}

// On a server UpdateAll takes the security policies as the previous write read them, so that the
// group's begin goes with its writes; when another user changed one in between, nothing of the
// first run is kept and the group runs once more: every item, a new one too, is stored once.
TEST_P(CollectionTest, UpdateAllAfterAnotherUserChangedAPolicyStoresEveryItemOnce) {
  auto tags = element_->get_TaggedValues();
  std::vector<ComPtr<ITaggedValue>> items = {tags->GetByName("A").As<ITaggedValue>(),
                                             tags->AddNew("New", "TaggedValue").As<ITaggedValue>(),
                                             tags->GetByName("C").As<ITaggedValue>()};
  auto update = [&](const char* suffix) { UpdateAll(*tags, items, suffix); };
  update("1");
  {
    storage::Database other(path_, storage::Database::OpenMode::Existing);
    other.execScript("insert into t_secpolicies(Property, \"Value\") values('UserSecurity', 'Disabled')");
  }
  update("2");
  EXPECT_EQ(Query("select Property, \"Value\" from t_objectproperties where Property in ('A', 'C', 'New') "
                  "order by Property"),
            Query("select 'A' as Property, 'A2' as \"Value\" union all select 'C', 'C2' union all select 'New', 'New2'"));
  EXPECT_EQ(Query("select count(*) as n from t_objectproperties where Property = 'New'"), Query("select 1 as n"));
}

// Lookups by name right after the collection read its rows (on a server answered by those rows)
// answer as the project does: the first row of a name, none for a missing one, an object of its
// own each time, and after a write of this connection what is stored now.
TEST_P(CollectionTest, LookupsByNameAfterARefreshAnswerAsTheProjectDoes) {
  auto tags = element_->get_TaggedValues();
  tags->Refresh();
  auto dup = tags->GetByName("dup").As<ITaggedValue>();
  ASSERT_TRUE(dup);
  EXPECT_EQ(dup->get_PropertyID(), Item<ITaggedValue>(element_->get_TaggedValues(), 1)->get_PropertyID());
  EXPECT_FALSE(tags->GetByName("missing"));
  auto again = tags->GetByName("dup").As<ITaggedValue>();
  ASSERT_TRUE(again) << "a row already handed out is read again";
  EXPECT_EQ(again->get_PropertyID(), dup->get_PropertyID());
  EXPECT_NE(again.Get(), dup.Get()) << "each lookup answers an object of its own";
  AddTag(element_, "missing", "now");
  auto added = tags->GetByName("missing").As<ITaggedValue>();
  ASSERT_TRUE(added) << "written since the rows were read";
  EXPECT_EQ(added->get_Value(), "now");
}

}  // namespace
VALDO_ON_BOTH_BACKENDS(CollectionTest);

}  // namespace valdo::modeltool::testing
