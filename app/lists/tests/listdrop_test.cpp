// Drags onto a list window and its context menus over the fixture project: what a drop
// relates or assigns, the reverse question and its restore, and what the menus grey or leave out.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "lists/listrequirementdialog.h"
#include "listfixture.h"
#include "platform/win/message_box.h"
#include "resources/images.h"
#include "shell/dorvanehint.h"
#include "ui/menu/commandmenu.h"
#include "ui/report/reportcolumn.h"

namespace dorvane {
namespace {

using Names = std::vector<std::string>;
namespace win = valdo::win;

// Drops onto a real requirement list window and reads the outcome from four places: the project
// file by SQL, the status text, the message boxes and the hints broadcast. Window() wires the
// dialog's hooks to members of the fixture, so a test sets the drag's source there or by Select(),
// calls drop() or sends Qt events, and then compares. ListMenus builds on the same set-up and
// reads menus as strings of enabled states. Recorded hints and the last status stay until a test
// clears them, so a check on one step needs a clear before it.
class ListDrops : public testing::ListFixture {
 protected:
  void SetUp() override {
    ListFixture::SetUp();
    // Hooked in after the fixture has made its project, so the tags, member, comment and file
    // written there are not among the recorded hints.
    services_.broadcast = [this](QObject*, int kind, CDorvaneHint& hint) {
      sent_.push_back({kind, hint.GetValue(), hint.GetParam()});
    };
  }
  // The hooks read treeItem_ and member_ when they are called, so a test can change the drag's
  // source after the window exists. New requirements are only noted in created_, not made. An
  // empty target leaves the provider without one.
  std::unique_ptr<CListRequirementDialog> Window(const std::string& target = "P1") {
    auto provider = CreateListRecordDatas(ListDataKind::Requirement, services_);
    if (!target.empty()) provider->SetTarget(Handle(target));
    auto w = std::make_unique<CListRequirementDialog>(std::move(provider));
    w->SetStatusTextHandler([this](const std::string& text) { status_ = text; });
    ListCommandHooks hooks;
    hooks.drag = &drag_;
    hooks.currentTreeItem = [this] { return treeItem_; };
    hooks.draggedMemberName = [this] { return member_; };
    hooks.newRequirement = [this](int32_t parent, int category) { created_.emplace_back(parent, category); };
    w->SetCommandHooks(std::move(hooks));
    // The tests point at (5, 300) and (5, 390) as places below the rows, which depends on this
    // size.
    w->resize(600, 400);
    return w;
  }
  // Hides the fixture's RowOf, which searches a control's records; this one goes through the
  // control's rows. An unknown name fails the test and gives null.
  CListDorvaneRecord* RowOf(CListRequirementDialog& w, const std::string& name) {
    auto& control = *w.GetReportControl();
    for (int i = 0; i < control.rowCount(); ++i)
      if (auto* row = dynamic_cast<CListDorvaneRecord*>(control.row(i)); row->GetRequirementId() == Handle(name))
        return row;
    ADD_FAILURE() << "no row " << name;
    return nullptr;
  }
  QPoint PointOf(CListRequirementDialog& w, const std::string& name) {
    auto& control = *w.GetReportControl();
    // Column 0 holds the check boxes, since the fixture turns ListCheckBox on, so the point lies
    // in the column after it.
    return control.cellRect(RowOf(w, name), control.column(1)).center();
  }
  // Every new connector starting at Done is refused; then Done goes onto Deep, and Yes turns
  // the relation round.
  void DropDoneOnDeepRefusingConnectorsFromDone(CListRequirementDialog& w) {
    // The trigger sits in the project file and stops inserts alone, so the old relation can still
    // be deleted. It matches only a start at Done: turning Deep>Done into Done>Deep fails, while
    // putting Deep>Done back passes. It stays in place for the rest of the test.
    testing::RunSqlite(path_,
                       "create trigger refuse_done before insert on t_connector when NEW.Start_Object_ID = (select "
                       "Object_ID from t_object where Name = 'Done') begin select raise(abort, 'refused'); end");
    boxes_.Clear();
    boxes_.Answer("An opposite direction", win::IDYES);
    Select(w, "Done");
    w.drop(kDragListRow, PointOf(w, "Deep"));
  }
  // Focusing a record this way also selects it, and the selected row is the source of a
  // kDragListRow drop.
  void Select(CListRequirementDialog& w, const std::string& name) {
    auto& control = *w.GetReportControl();
    control.setFocusedRecord(RowOf(w, name));
  }
  // Reads the file rather than the window, in order of Connector_ID, so a new relation stands at
  // the end.
  std::string Connectors() {
    return testing::RunSqlite(path_,
                              "select group_concat(s.Name || '>' || e.Name, ',') from (select * from t_connector "
                              "order by Connector_ID) c join t_object s on s.Object_ID = c.Start_Object_ID join "
                              "t_object e on e.Object_ID = c.End_Object_ID");
  }
  // Each member ends in a semicolon, and an empty role leaves nothing after the slash: the
  // fixture's alice reads "alice/;". A missing list gives an empty string.
  std::string Members(const std::string& name) {
    auto list = Requirement(name)->GetMemberItemList();
    std::string out;
    for (int32_t i = 0; list && i < list->Count(); ++i)
      out += list->GetAt(i)->get_Name() + "/" + list->GetAt(i)->get_Role() + ";";
    return out;
  }
  struct Sent {
    int kind;
    int32_t value, param;
    bool operator==(const Sent&) const = default;
  };
  // The controller is built over this word, so it has to be declared after it. 0 means that no
  // drag is under way.
  uint32_t word_ = 0;
  DragController drag_{word_};
  int32_t treeItem_ = 0;
  std::string member_;
  std::string status_;
  std::vector<Sent> sent_;
  std::vector<std::pair<int32_t, int>> created_;
};

TEST_F(ListDrops, ARequirementDroppedOnARowRelatesThemOnceAndAsksBeforeTurningOneRound) {
  auto w = Window();
  const std::string before = Connectors();  // Traced>Back,Back>Traced
  Select(*w, "Plain");
  w->drop(kDragListRow, PointOf(*w, "Finished"));
  EXPECT_EQ(status_, "Relationship created successfully.");
  EXPECT_EQ(Connectors(), before + ",Plain>Finished");
  // The hint's value is the start of the relation and its parameter the end.
  EXPECT_EQ(sent_, (std::vector<Sent>{{hint::kRelationAdded, Handle("Plain"), Handle("Finished")}}));

  // Already related: the status says so; nothing written, nothing sent.
  sent_.clear();
  w->drop(kDragListRow | kDragShift, PointOf(*w, "Finished"));
  EXPECT_EQ(status_, "Failed to create relationship. Already assigned.");
  EXPECT_TRUE(sent_.empty());

  // The other way round: No keeps the relation as it is, Yes turns it round.
  Select(*w, "Finished");
  boxes_.Answer("An opposite direction", win::IDNO);
  w->drop(kDragListRow, PointOf(*w, "Plain"));
  EXPECT_EQ(Connectors(), before + ",Plain>Finished");
  EXPECT_TRUE(sent_.empty());
  boxes_.Answer("An opposite direction", win::IDYES);
  w->drop(kDragListRow, PointOf(*w, "Plain"));
  ASSERT_EQ(boxes_.Shown().size(), 2u);
  // The low four bits of a message box type hold its button set; the mask drops the icon and
  // default-button flags.
  EXPECT_EQ(boxes_.Shown()[1].type & 0xF, static_cast<unsigned>(win::MB_YESNO));
  EXPECT_EQ(Connectors(), before + ",Finished>Plain");
  EXPECT_EQ(status_, "Relationship created successfully.");

  // A requirement of the tree tab (kind 1) on its own row does nothing.
  const std::string now = Connectors();
  // For this kind the source is the tree's item, so the selected row Finished plays no part: on
  // Deep, source and target are the same, and on Done the drop makes Deep>Done.
  treeItem_ = Handle("Deep");
  w->drop(kDragRequirement, PointOf(*w, "Deep"));
  EXPECT_EQ(Connectors(), now);
  w->drop(kDragRequirement, PointOf(*w, "Done"));
  EXPECT_EQ(Connectors(), now + ",Deep>Done");
}

TEST_F(ListDrops, ARefusalKeyShowsItsTextAndAFailedTurnPutsTheOldRelationBack) {
  auto w = Window();
  // A change relates through the requirement it changes: towards that one the layer refuses.
  Select(*w, "Change");
  w->drop(kDragListRow, PointOf(*w, "Plain"));
  EXPECT_EQ(status_, "Failed to create relationship. The specified relationship can not change.");

  // Back -> Traced and Traced -> Back exist; make Deep -> Done, then refuse every new connector
  // starting at Done, so turning it round fails after the old one went.
  Select(*w, "Deep");
  w->drop(kDragListRow, PointOf(*w, "Done"));
  // Taken after Deep>Done exists, so it is the list that a working restore has to give again, in
  // the same order.
  const std::string before = Connectors();
  DropDoneOnDeepRefusingConnectorsFromDone(*w);
  EXPECT_EQ(Connectors(), before) << "the old relation is back";
  // rfind from position 0 tests the beginning alone; the text after it is the reason for the
  // refusal and is not pinned down.
  EXPECT_EQ(status_.rfind("Failed to create relationship. ", 0), 0u) << status_;
  EXPECT_EQ(boxes_.Texts().size(), 1u) << "only the question: the restore worked";

  // When the old one cannot go back either, the user hears of both.
  testing::RunSqlite(path_,
                     "create trigger refuse_all before insert on t_connector begin select raise(abort, 'refused'); end");
  // Done is still selected from the helper, so it is the source once more. Both triggers now
  // stand, and the texts are first the question, then the report that the restore failed too.
  boxes_.Clear();
  boxes_.Answer("An opposite direction", win::IDYES);
  w->drop(kDragListRow, PointOf(*w, "Deep"));
  ASSERT_EQ(boxes_.Texts().size(), 2u);
  EXPECT_NE(boxes_.Texts()[1].find("Failed to generate relationship."), std::string::npos) << boxes_.Texts()[1];
}

TEST_F(ListDrops, AFailedTurnPutsBackTheRelationWithItsTypeNotesAndTaggedValues) {
  auto w = Window();
  Select(*w, "Deep");
  w->drop(kDragListRow, PointOf(*w, "Done"));
  // Starts at " from" so that different select lists can be put before it; further down its first
  // part is cut off to give the table an alias.
  const std::string deepToDone =
      " from t_connector where Start_Object_ID = (select Object_ID from t_object where Name = 'Deep') and "
      "End_Object_ID = (select Object_ID from t_object where Name = 'Done')";
  // What a relation carries beyond its ends: a type, a name, notes with CR LF, a tab and a
  // control character, and tagged values.
  testing::RunSqlite(path_, "update t_connector set Connector_Type = 'Aggregation', Name = 'kept', Notes = 'one' || "
                            "char(13, 10) || 'two' || char(9) || char(1) where Connector_ID = (select Connector_ID" +
                                deepToDone + ")");
  testing::RunSqlite(path_, "insert into t_connectortag(ElementID, Property, Value) select Connector_ID, 'Dirty', "
                            "'true'" + deepToDone + "; insert into t_connectortag(ElementID, Property, Value) select "
                            "Connector_ID, 'Reason', 'a' || char(13, 10) || 'b'" + deepToDone);
  // hex() makes CR LF, tab and control characters visible in a comparison, and the inner order by
  // fixes the sequence of the tags. In SQL a NULL joined by || makes the whole string NULL, so a
  // lost column shows up as well.
  const std::string shown = "select Connector_Type || '|' || Name || '|' || hex(Notes) || '|' || Direction || '|' || "
                            "(select group_concat(Property || '=' || hex(Value), ',') from (select * from "
                            "t_connectortag t where t.ElementID = c.Connector_ID order by Property))" +
                            std::string(" from t_connector c") + deepToDone.substr(std::string(" from t_connector").size());
  const std::string before = testing::RunSqlite(path_, shown);
  // Checks that the set-up reached the file, as two empty strings would compare equal below. 'one'
  // is 6F6E65, CR LF 0D0A, 'two' 74776F, tab 09 and char(1) 01.
  ASSERT_EQ(before.rfind("Aggregation|kept|6F6E650D0A74776F0901|", 0), 0u) << before;
  ASSERT_NE(before.find("Dirty=74727565,Reason=610D0A62"), std::string::npos) << before;
  DropDoneOnDeepRefusingConnectorsFromDone(*w);
  EXPECT_EQ(status_.rfind("Failed to create relationship. ", 0), 0u) << status_;
  EXPECT_EQ(boxes_.Texts().size(), 1u) << "only the question: the restore worked";
  EXPECT_EQ(testing::RunSqlite(path_, shown), before);
  EXPECT_EQ(testing::RunSqlite(path_, "select count(*)" + deepToDone), "1");
}

// The cases share one window and build on each other: "again" needs carol from the case before it.
// alice is on Plain from the fixture with an empty role, so the assigned role adds a second entry
// instead of counting as already there.
TEST_F(ListDrops, AMemberIsAssignedOnceInItsRoleAndAGroupOnlyWithUseGroup) {
  auto w = Window();
  struct Case {
    const char* what;
    uint32_t kind;
    const char* useGroup;
    const char* member;
    const char* row;
    const char* status;
    const char* members;
  } cases[] = {
      {"new member", kDragMember, "false", "carol", "Finished", "Assigned successfully.", "carol/Assigned member;"},
      {"again", kDragMember, "false", "carol", "Finished", "Already assigned.", "carol/Assigned member;"},
      {"other role there", kDragMember, "false", "alice", "Plain", "Assigned successfully.",
       "alice/;alice/Assigned member;"},
      {"group without UseGroup", kDragDivision, "false", "Sales", "Done", "", ""},
      {"group with UseGroup", kDragDivision, "TRUE", "Sales", "Done", "Assigned successfully.", "Sales/Assigned member;"},
      {"no name", kDragMember, "false", "", "Deep", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_.OptionMap["UseGroup"] = c.useGroup;
    member_ = c.member;
    // The cases that do nothing expect an empty status, so the text of the case before must not be
    // left standing.
    status_.clear();
    sent_.clear();
    w->drop(c.kind, PointOf(*w, c.row));
    EXPECT_EQ(status_, c.status);
    EXPECT_EQ(Members(c.row), c.members);
    // A non-empty status goes with exactly one refresh hint, even in the "Already assigned." case,
    // where the members stay as they were.
    if (*c.status) {
      ASSERT_EQ(sent_.size(), 1u);
      EXPECT_EQ(sent_[0].kind, hint::kRefreshElement);
      EXPECT_EQ(sent_[0].param, Handle(c.row));
    } else {
      EXPECT_TRUE(sent_.empty());
    }
  }
  // The cursors while dragging over a row, and over no row.
  session_.OptionMap["UseGroup"] = "false";
  // member_ is still empty from the last case, so the cursor does not depend on the name, though
  // the drop does.
  EXPECT_EQ(w->DropCursorAt(kDragMember, PointOf(*w, "Done")), kCursorAssignMember);
  EXPECT_EQ(w->DropCursorAt(kDragDivision, PointOf(*w, "Done")), 0);
  session_.OptionMap["UseGroup"] = "true";
  EXPECT_EQ(w->DropCursorAt(kDragDivision, PointOf(*w, "Done")), kCursorAssignGroup);
  EXPECT_EQ(w->DropCursorAt(kDragMember, QPoint(5, 390)), 0);
}

TEST_F(ListDrops, AMemberTreeDragArrivesByTheSystemsDropEvents) {
  auto w = Window();
  w->show();
  QApplication::processEvents();
  QWidget* viewport = w->GetReportControl()->viewport();
  member_ = "erin";
  QMimeData mime;
  // The kind travels as decimal text under the application's own format; the member's name is not
  // in the data but comes from the draggedMemberName hook.
  mime.setData("application/x-dorvane-drag-kind", QByteArray::number(kDragMember));
  const QPoint at = PointOf(*w, "Done");
  QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(Members("Done"), "erin/Assigned member;");
  // A drag of something else is left to the control.
  QMimeData text;
  text.setText("plain text");
  QDropEvent other(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &other);
  EXPECT_EQ(Members("Done"), "erin/Assigned member;");
}

TEST_F(ListDrops, DraggingOverMovesTheFocusNotTheSelection) {
  auto w = Window();
  auto& control = *w->GetReportControl();
  Select(*w, "Plain");
  EXPECT_EQ(w->DropCursorAt(kDragListRow, PointOf(*w, "Plain")), 0) << "its own row";
  EXPECT_EQ(w->DropCursorAt(kDragListRow, PointOf(*w, "Done")), kCursorRelate);
  // Asking for the cursor has moved the focus, but the selection is the drag's source and has to
  // survive the hover.
  EXPECT_EQ(control.focusedRecord(), RowOf(*w, "Done"));
  EXPECT_EQ(w->GetSelectedRequirementId(), Handle("Plain"));
  treeItem_ = 0;
  EXPECT_EQ(w->DropCursorAt(kDragRequirement, PointOf(*w, "Done")), 0) << "nothing selected in the tree";
}

TEST_F(ListDrops, ALeftDragNeedsAWritableProjectAndARightDragEndsOnAListWithoutEffect) {
  auto w = Window();
  w->show();
  Select(*w, "Plain");
  data_->m_bReadOnly = true;
  EXPECT_FALSE(w->BeginDrag(false));
  EXPECT_EQ(word_, 0u);
  // The read-only project stops the left drag but not the right one, whose word carries the button
  // bit.
  ASSERT_TRUE(w->BeginDrag(true));
  EXPECT_EQ(word_, kDragListRow | kDragRightButton);
  // The right button's release over another row, through the controller.
  QWidget* viewport = w->GetReportControl()->viewport();
  const QPoint at = PointOf(*w, "Finished");
  const std::string before = Connectors();
  QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::RightButton, {});
  QApplication::sendEvent(viewport, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
  QApplication::sendEvent(viewport, &release);
  EXPECT_EQ(word_, 0u);
  EXPECT_EQ(Connectors(), before);
  data_->m_bReadOnly = false;
  EXPECT_TRUE(w->BeginDrag(false));
  EXPECT_EQ(word_, kDragListRow);
  // Ends the left drag, so the refusal below is down to the cleared selection.
  drag_.cancel();
  // Without exactly one selected row nothing starts.
  w->GetReportControl()->clearSelection();
  EXPECT_FALSE(w->BeginDrag(false));
}

// A right drag keeps the Shift and Ctrl bits of its last move on the list; the tree's rule, the
// kind alone, is the targets' default.
TEST_F(ListDrops, ARightReleaseOverTheListKeepsTheModifierBits) {
  auto w = Window();
  w->show();
  QWidget* viewport = w->GetReportControl()->viewport();
  const QPoint at = PointOf(*w, "Finished");
  const uint32_t right = kDragListRow | kDragRightButton;
  struct Case {
    const char* name;
    Qt::KeyboardModifiers keys;
    uint32_t value;
  };
  for (const Case& c : {Case{"none", {}, right}, Case{"shift", Qt::ShiftModifier, right | kDragShift},
                        Case{"ctrl", Qt::ControlModifier, right | kDragCtrl},
                        Case{"both", Qt::ShiftModifier | Qt::ControlModifier, right | kDragShift | kDragCtrl}}) {
    SCOPED_TRACE(c.name);
    // Hovering has moved the focus to Finished, so Plain is made the source again for each round.
    Select(*w, "Plain");
    ASSERT_TRUE(w->BeginDrag(true));
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::RightButton, c.keys);
    QApplication::sendEvent(viewport, &move);
    ASSERT_EQ(word_, c.value);
    EXPECT_EQ(w->dropMenuValue(word_), c.value);
    // The qualified name calls the base class's version past the window's override. With Shift
    // held the window gives the word as it is, while the base gives kDragListRow without the
    // button and modifier bits.
    EXPECT_EQ(static_cast<DragTarget&>(*w).DragTarget::dropMenuValue(word_), kDragListRow);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        c.keys);
    QApplication::sendEvent(viewport, &release);
    EXPECT_EQ(word_, 0u);
  }
  EXPECT_EQ(w->dropMenuValue(0), 0u) << "no drag, nothing sent";
}

// --- menus

class ListMenus : public ListDrops {
 protected:
  std::unique_ptr<valdo::ui::CommandMenu> MenuOf(CListRequirementDialog& w, const std::string& name) {
    return w.MakeContextMenu(RowOf(w, name));
  }
  // The enabled state of each command, "-" when absent.
  std::string States(valdo::ui::CommandMenu& menu, std::initializer_list<uint32_t> ids) {
    std::string out;
    // Presence is asked first, so a missing command is not taken for a greyed one: "1-0" reads as
    // enabled, absent, greyed.
    for (uint32_t id : ids) out += !menu.HasItem(id) ? '-' : menu.IsEnabled(id) ? '1' : '0';
    return out;
  }
};

TEST_F(ListMenus, TheRowMenuGreysByRequirementProjectAndLayout) {
  data_->m_bReadOnly = false;
  data_->m_aCategoryNames = {"Functional", "Quality"};
  // Approval, New Package, New Change, Change Requirement Category, Properties, Locate, Map, Delete.
  const auto ids = {32805u, 32836u, 32801u, 32974u, 32806u, 32854u, 32810u, 32780u};
  struct Case {
    const char* what;
    const char* row;
    bool readOnly, threePane, sameSelect;
    const char* states;
  } cases[] = {
      {"plain, not approved", "Plain", false, false, false, "01011111"},
      {"finished, not approved", "Finished", false, false, false, "11011111"},
      {"approved", "Done", false, false, false, "01111111"},
      {"a change", "Change", false, false, false, "00001111"},
      {"read-only", "Done", true, false, false, "00001100"},
      {"three-pane", "Done", false, true, false, "01110111"},
      {"SameSelectItem", "Done", false, false, true, "01111011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data_->m_bReadOnly = c.readOnly;
    services_.threePane = [&c] { return c.threePane; };
    session_.OptionMap["SameSelectItem"] = c.sameSelect ? "true" : "false";
    auto w = Window();
    auto menu = MenuOf(*w, c.row);
    ASSERT_TRUE(menu);
    EXPECT_EQ(States(*menu, ids), c.states);
    EXPECT_EQ(menu->DefaultItem(), 32806u);
    // New Requirement is a submenu of the categories, greyed with it.
    EXPECT_FALSE(menu->HasItem(32800));
    // The submenu's ids count up from 30030 by category, so 30031 is the second one, Quality.
    EXPECT_EQ(menu->Text(30031), "New Quality");
    const bool newAllowed = !c.readOnly && std::string(c.row) != "Change";
    EXPECT_EQ(menu->IsEnabled(30030), newAllowed);
    EXPECT_FALSE(menu->HasItem(32951)) << "no checked rows, no Checked Requirements";
  }
}

TEST_F(ListMenus, OneCategoryKeepsThePlainItemAndDropsTheCategoryCommands) {
  data_->m_bReadOnly = false;
  data_->m_aCategoryNames = {"Functional"};
  auto w = Window();
  w->SetCheckById(Handle("Plain"), true);
  auto menu = MenuOf(*w, "Done");
  ASSERT_TRUE(menu);
  // With one category the plain item stays and 32974 and 32975 are missing. 32951 is there because
  // Plain is checked, although the menu belongs to Done.
  EXPECT_EQ(States(*menu, {32800, 32974, 32975, 32951, 32952}), "1--11");
  EXPECT_EQ(menu->ItemText(0), "Checked Requirements");
  EXPECT_TRUE(menu->IsSeparator(1));
}

TEST_F(ListMenus, TheEmptyAreaOffersNewRequirementsOfTheListsCategoryUnlessItsTargetIsInTheTrash) {
  data_->m_bReadOnly = false;
  data_->m_aCategoryNames = {"Functional", "Quality"};
  auto w = Window();
  auto menu = w->MakeContextMenu(nullptr);
  ASSERT_TRUE(menu);
  EXPECT_EQ(States(*menu, {32827, 32784, 30045, 30046}), "1111");
  data_->m_bReadOnly = true;
  EXPECT_EQ(States(*w->MakeContextMenu(nullptr), {30045, 30046}), "00");
  data_->m_bReadOnly = false;

  // A list of one category offers it alone; a double click on the empty area makes one.
  auto quality = CreateListRecordDatas(ListDataKind::Requirement, services_);
  quality->SetTarget(Handle("P1"));
  quality->SetCategoryName("Quality");
  // Built without Window(), because the category has to be set on the provider first; the one hook
  // it needs is set by hand.
  CListRequirementDialog only(std::move(quality));
  ListCommandHooks hooks;
  hooks.newRequirement = [this](int32_t parent, int category) { created_.emplace_back(parent, category); };
  only.SetCommandHooks(hooks);
  // The ids still follow the project's categories: 30045 for Functional is missing and Quality
  // keeps 30046, the same index 1 that the hook receives.
  EXPECT_EQ(States(*only.MakeContextMenu(nullptr), {30045, 30046}), "-1");
  only.OnDblclkList(nullptr, QPoint(5, 300));
  EXPECT_EQ(created_, (std::vector<std::pair<int32_t, int>>{{Handle("P1"), 1}}));

  // In the trash: no menu, and the command refuses.
  auto trash = data_->GetTrashPackage();
  ASSERT_TRUE(trash);
  // The open window keeps P1 as its target while P1 goes into the trash, so the refusal has to be
  // worked out when the menu or command is asked for.
  ASSERT_TRUE(Package("P1")->Move(trash->get_TLAID())) << Package("P1")->GetLastError();
  created_.clear();
  EXPECT_EQ(w->MakeContextMenu(nullptr), nullptr);
  w->OnCommand(30045);
  w->OnDblclkList(nullptr, QPoint(5, 300));
  EXPECT_TRUE(created_.empty());
}

TEST_F(ListMenus, HeaderMenusOfTheCheckAndIdColumns) {
  auto w = Window();
  auto& control = *w->GetReportControl();
  auto check = w->MakeHeaderMenu(control.column(0));
  ASSERT_TRUE(check);
  EXPECT_EQ(States(*check, {32961, 32964, 32962, 32963}), "1111");
  valdo::ui::ReportColumn* id = control.findColumn("177");
  ASSERT_TRUE(id);
  w->OnCommand(32965);
  auto sort = w->MakeHeaderMenu(id);
  ASSERT_TRUE(sort);
  EXPECT_TRUE(sort->IsChecked(32965));
  EXPECT_FALSE(sort->IsChecked(32966));
  // The two sort commands exclude each other, and the menu is built again after the second one to
  // show the new state.
  w->OnCommand(32966);
  EXPECT_TRUE(w->MakeHeaderMenu(id)->IsChecked(32966));
  EXPECT_EQ(w->MakeHeaderMenu(control.findColumn("178")), nullptr);
}

}  // namespace
}  // namespace dorvane

namespace dorvane {
namespace {

TEST_F(ListDrops, ClicksKeysAndACopyKeepTheirCommands) {
  auto w = Window();
  std::vector<std::pair<int32_t, int>> deleted;
  std::vector<int32_t> opened;
  // Set after the window was made, so the window has to look the service up when it opens
  // something.
  services_.openRequirementWindow = [&opened](int32_t requirement, int32_t) {
    opened.push_back(requirement);
    return true;
  };
  ListCommandHooks hooks;
  hooks.drag = &drag_;
  hooks.deleteItems = [&deleted](int32_t element, int mode) {
    deleted.emplace_back(element, mode);
    return 0;
  };
  w->SetCommandHooks(hooks);
  auto& control = *w->GetReportControl();
  // A click on a row selects its requirement in the other views.
  w->OnClickList(RowOf(*w, "Done"), nullptr);
  EXPECT_EQ(sent_, (std::vector<Sent>{{hint::kSelectElement, Handle("Done"), 0}}));
  // Releasing Delete deletes the selected row's element, in mode 0.
  Select(*w, "Finished");
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&control, &release);
  EXPECT_EQ(deleted, (std::vector<std::pair<int32_t, int>>{{Handle("Finished"), 0}}));
  // A double click on a row opens its requirement.
  w->OnDblclkList(RowOf(*w, "Deep"), PointOf(*w, "Deep"));
  EXPECT_EQ(opened, std::vector<int32_t>{Handle("Deep")});
  // Ctrl+Enter opens the focused row.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  QApplication::sendEvent(&control, &enter);
  EXPECT_EQ(opened, (std::vector<int32_t>{Handle("Deep"), Handle("Finished")}));
  // The copy in a new tab takes drops too.
  auto copy = w->CloneWindow();
  ASSERT_TRUE(copy);
  // Hidden so that the screen point below can belong only to the copy, which must be known to the
  // same controller.
  w->hide();
  copy->show();
  QApplication::processEvents();
  QWidget* viewport = copy->GetReportControl()->viewport();
  EXPECT_EQ(drag_.targetAt(viewport->mapToGlobal(QPoint(5, 5))), copy.get());
}

}  // namespace
}  // namespace dorvane
