// Drags in the project tree: the drag word, what may drop where, the moves, relationships and
// hints a drop makes, the drop menu's commands, and a drag made with the mouse on the real
// main window.
#include <QMenu>
#include <QProcess>
#include <QWindow>

#include "frametesting.h"
#include "projecttreefixture.h"
#include "resources/stringtable.h"
#include "shell/commands/factories.h"
#include "shell/dragcontroller.h"
#include "shell/pages/sheetproperty.h"
#include "tessaly/elementlist.h"

namespace dorvane {
namespace {

// A drag word holds the kind in its low bits, 0x80 for a right-button drag, 0x100 for Shift and
// 0x200 for Ctrl. A move replaces the key bits with the keys held at that moment, so 0x304 without
// keys becomes 4, while 0x80 stays: 0x81 with Shift becomes 0x181. Both buttons or neither end the
// drag by giving 0.
TEST(DragWord, MovesAndReleases) {
  struct Row {
    const char* name;
    uint32_t word;
    bool left, right, shift, ctrl;
    uint32_t expected;
  } rows[] = {
      {"left drag held", 1, true, false, false, false, 1},
      {"shift and ctrl added", 1, true, false, true, true, 0x301},
      {"old key bits dropped", 0x304, true, false, false, false, 4},
      {"right drag keeps 0x80", 0x81, false, true, true, false, 0x181},
      {"both buttons cancel", 1, true, true, false, false, 0},
      {"no button cancels", 4, false, false, true, false, 0},
      {"no drag stays none", 0, true, false, true, true, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(DragWordAfterMove(r.word, r.left, r.right, r.shift, r.ctrl), r.expected) << r.name;
  // The last two arguments are Shift and Ctrl at the release. They replace what the last move left
  // in the word: 0x381 released with Shift alone loses 0x200 and 0x80 and gives 0x101.
  EXPECT_EQ(DropValueOnLeftRelease(0, true, true), 0u) << "a release without a drag sends nothing";
  EXPECT_EQ(DropValueOnLeftRelease(0x381, true, false), 0x101u) << "the kind with the keys of the release";
  EXPECT_EQ(DropValueOnLeftRelease(0x04, false, true), 0x204u);
  // Both the key bits and the right-button bit go: 0x384 is 0x300 + 0x80 + 4, and 4 is left.
  EXPECT_EQ(DropMenuValueOnRightRelease(0x384), 4u) << "the drop menu gets no key bits";
  EXPECT_EQ(DropMenuValueOnRightRelease(0), 0u);
}

// Kinds not meant for a drop get 0. The right-button bit is not simply masked away before the
// lookup: 0x81 and 0x84 share the cursors of 1 and 4, but 0x83 gives 105 where 3 gives 109.
TEST(DragCursor, ByDragOverKind) {
  struct Row {
    uint32_t kind;
    int cursor;
  } rows[] = {{1, 105}, {7, 105}, {2, 110}, {3, 109}, {4, 111}, {5, 0}, {6, 0}, {kDragOverRefused, 0},
              {0x81, 105}, {0x83, 105}, {0x84, 111}};
  for (const Row& r : rows) EXPECT_EQ(DragCursorOf(r.kind), r.cursor) << "kind " << r.kind;
}

// The controller works on a word owned by the caller, so the test reads the drag's state straight
// from `word`. Events go to `left` throughout, and the target is found from the global position
// instead.
TEST(DragController, HandsTheDragToTheTargetUnderThePointer) {
  // Keeps the words it receives in order, so the test can tell a move that reached the wrong
  // target from one that reached none.
  struct Target : DragTarget {
    std::vector<uint32_t> overs, drops;
    int leaves = 0;
    void dragOver(uint32_t word, const QPoint&) override { overs.push_back(word); }
    void drop(uint32_t value, const QPoint&) override { drops.push_back(value); }
    void dropMenu(uint32_t, const QPoint&) override {}
    void dragLeave() override { ++leaves; }
  };
  uint32_t word = 0;
  DragController drag(word);
  QWidget window;
  window.resize(200, 100);
  auto* left = new QWidget(&window);
  left->setGeometry(0, 0, 100, 100);
  auto* right = new QWidget(&window);
  right->setGeometry(100, 0, 100, 100);
  // The targets are looked up by global position, so the window must be on screen before the first
  // event.
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Target a, b;
  drag.addTarget(left, &a);
  drag.addTarget(right, &b);
  // Mouse events go to the pressed widget, wherever the pointer is.
  auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers keys = {}) {
    // The global position is worked out from left's own coordinates. {150, 10} lies outside left's
    // 100 pixels and so falls 50 pixels into `right`, although the event is still delivered to
    // `left`.
    QMouseEvent e(type, p, left->mapToGlobal(p), button, buttons, keys);
    QApplication::sendEvent(left, &e);
  };
  drag.begin(kDragRequirement, false);
  EXPECT_EQ(word, kDragRequirement);
  send(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
  // Crossing the border gives the old target one leave and the new one its first over. Shift is no
  // longer held, so b gets the bare kind.
  send(QEvent::MouseMove, {150, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(a.overs, (std::vector<uint32_t>{kDragRequirement | kDragShift}));
  EXPECT_EQ(a.leaves, 1);
  EXPECT_EQ(b.overs, (std::vector<uint32_t>{kDragRequirement}));
  // Deleting the child also takes it out of its parent, so `window` does not delete it a second
  // time. Its target object b lives on, but the controller must no longer find the widget it was
  // registered with.
  delete right;
  send(QEvent::MouseMove, {150, 10}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(word, kDragRequirement) << "a target gone with its widget ends nothing";
  // Back over `left`, the drop carries Ctrl from the release. The Shift of the first move is long
  // gone from the word.
  send(QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
  EXPECT_EQ(a.drops, (std::vector<uint32_t>{kDragRequirement | kDragCtrl}));
  EXPECT_EQ(word, 0u);
  EXPECT_FALSE(drag.isDragging());
  // The drag ended with the previous release and the word is 0, so a second release must not
  // repeat the drop.
  send(QEvent::MouseButtonRelease, {20, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(a.drops.size(), 1u) << "no drag, no drop";
}

// A right release hands the drop menu what the target under the pointer makes of the word: the
// kind alone by default (the trees), the whole word for a target with its own rule (the lists).
TEST(DragController, ARightReleaseTakesTheTargetsRule) {
  // Overrides dropMenuValue so that one class covers both rules; with wholeWord false it falls
  // back to the rule of the base class.
  struct Target : DragTarget {
    bool wholeWord = false;
    std::vector<uint32_t> menus;
    void dragOver(uint32_t, const QPoint&) override {}
    void drop(uint32_t, const QPoint&) override {}
    void dropMenu(uint32_t value, const QPoint&) override { menus.push_back(value); }
    uint32_t dropMenuValue(uint32_t word) const override {
      return wholeWord ? word : DragTarget::dropMenuValue(word);
    }
  };
  for (const bool wholeWord : {false, true}) {
    uint32_t word = 0;
    DragController drag(word);
    QWidget window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Target target;
    target.wholeWord = wholeWord;
    drag.addTarget(&window, &target);
    drag.begin(kDragListRow, true);
    const QPoint p(10, 10);
    QMouseEvent move(QEvent::MouseMove, p, window.mapToGlobal(p), Qt::NoButton, Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(&window, &move);
    // The release carries no modifiers. The Shift bit expected in `whole` is the one the move
    // before it put in the word, so a target with the whole-word rule sees the keys as of the last
    // move.
    QMouseEvent up(QEvent::MouseButtonRelease, p, window.mapToGlobal(p), Qt::RightButton, Qt::NoButton, {});
    QApplication::sendEvent(&window, &up);
    const uint32_t whole = kDragListRow | kDragRightButton | kDragShift;
    EXPECT_EQ(target.menus, (std::vector<uint32_t>{wholeWord ? whole : kDragListRow})) << wholeWord;
    EXPECT_EQ(word, 0u);
  }
}

// A tab of the tree pane that keeps every update it hears.
class Recorder : public QWidget, public TreePage {
 public:
  QWidget* Window() override { return this; }
  // Keeps the kind with the handle from the hint, or 0 when there is no hint. Other kinds are
  // dropped here, so the tests can compare the whole list without noise from selection or list
  // updates.
  void OnUpdateSheet(int kind, CDorvaneHint* hint) override {
    if (kind == hint::kElementTrashed || kind == hint::kRefreshElement || kind == hint::kRelationAdded)
      seen.emplace_back(kind, hint ? hint->GetValue() : 0);
  }
  std::vector<std::pair<int, int32_t>> seen;
};


// Adds to the tree fixture a trash node, an empty package and a change item, and helpers that read
// the results back from the data rather than from the tree, so a tree that merely looks right does
// not pass.
class ProjectDragTest : public ProjectTreeTest {
 protected:
  // The base class must run first because it makes the project file. The options and the extra
  // rows are put in place before the tests open the project.
  void SetUp() override {
    ProjectTreeTest::SetUp();
    options_["CanDelete"] = options_["UseTrash"] = options_["ShowTrash"] = "true";
    storage::Database db(project_, storage::Database::OpenMode::Existing);
    int64_t group = 0;
    {
      // The inner block lets the select go before AddFixturePackage gets the same file by its
      // path. In SQLite a statement that still has a row to read holds a read lock, which can keep
      // another connection from writing.
      auto st = db.prepare("select Package_ID from t_package where Name = 'Group'");
      if (st.step()) group = st.int64(0);
    }
    storage::AddFixturePackage(project_, "Empty", group, 5);
    // Nine's child is a change item.
    db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\") select Object_ID, 'IsChange', "
               "'true' from t_object where Name = 'Child'")
        .run();
  }
  // The recorder is added after the project is open, so `seen` starts without the updates of
  // opening it. The sheet takes ownership; the raw pointer has to be fetched before the move and
  // is good only while the sheet exists.
  CProjectView& OpenWithRecorder() {
    CProjectView& view = Open();
    auto recorder = std::make_unique<Recorder>();
    recorder_ = recorder.get();
    frame_->GetLeftView()->AddSheet(std::make_unique<SheetProperty>("Recorder", "", std::move(recorder), kTreePage));
    return view;
  }
  // Puts up a list page whose current row is `row` and whose ticked rows are `checked`. List-row
  // drags take their source from this page, so it must be shown before such a drag or drop is
  // tried.
  void ShowList(int32_t row, std::vector<int32_t> checked) {
    frame_->ShowListPage(std::make_unique<SheetProperty>(
        "List", "", std::make_unique<testing::CheckedList>(row, std::move(checked)), kListPage));
  }
  int32_t Trash() { return data_->GetTrashPackage()->get_TLAID(); }
  // The handle must belong to a requirement or a package: what is not a requirement is taken for a
  // package without a further check.
  int32_t ParentOf(int32_t handle) {
    auto element = data_->GetElementByTLAID(handle);
    if (auto r = element.As<tessaly::_Requirement>()) return r->get_ParentTLAID();
    return element.As<tessaly::_Package>()->get_ParentTLAID();
  }
  // Looks in one direction, from `from` to `to`, so a reversed relationship shows as false one way
  // and true the other. `from` must be a requirement; a missing list counts as no relationship.
  bool Relates(int32_t from, int32_t to) {
    auto list = data_->GetElementByTLAID(from).As<tessaly::_Requirement>()->GetRelatedRequirements(0);
    for (int32_t i = 0; list && i < list->Count(); ++i)
      if (auto r = list->GetAt(i).As<tessaly::_Requirement>(); r && r->get_TLAID() == to) return true;
    return false;
  }
  // The texts are in the order the boxes were shown, so back() is the latest one.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (const auto& r : boxes_.Shown()) out.push_back(r.text);
    return out;
  }
  // Not owned, and null until OpenWithRecorder has run.
  Recorder* recorder_ = nullptr;
};

// A result of 0 means that no drag starts. The right button does not get round the rule for the
// root package, which stays 0 with either button.
TEST_F(ProjectDragTest, DragsStartOnlyFromMovableNodes) {
  CProjectView& view = Open();
  ASSERT_EQ(Model().rowCount(), 2) << "the trash beside the root with CanDelete, UseTrash and ShowTrash";
  EXPECT_EQ(Model().KindOf(Model().index(1, 0)), Kind::Trash);
  const int32_t nine = Handle({"Group", "Sub A", "Nine"});
  const int32_t child = Handle({"Group", "Sub A", "Nine", "Child"});
  ASSERT_TRUE(view.SelectElement(child));
  struct Row {
    const char* name;
    QModelIndex node;
    bool right;
    uint32_t expected;
  } rows[] = {
      {"requirement", Model().IndexOf(nine), false, kDragRequirement},
      {"requirement, right button", Model().IndexOf(nine), true, kDragRequirement | kDragRightButton},
      {"change item", Model().IndexOf(child), false, 0},
      {"package below the root", Find("Group"), false, kDragPackage},
      {"root package", Model().index(0, 0), true, 0},
      {"trash package", Model().index(1, 0), false, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(view.DragKindOf(r.node, r.right), r.expected) << r.name;
  data_->m_bReadOnly = true;
  EXPECT_EQ(view.DragKindOf(Model().IndexOf(nine), false), 0u) << "read-only: no left drag";
  // Read-only mode takes away the left drag only; the right drag still starts with its full word.
  EXPECT_EQ(view.DragKindOf(Model().IndexOf(nine), true), kDragRequirement | kDragRightButton);
}

// The two functions treat the current parent differently. CanDropRequirement accepts it and
// DragOverKind refuses it later, while CanDropPackage refuses it itself.
TEST_F(ProjectDragTest, WhatMayDropWhere) {
  CProjectView& view = Open();
  const int32_t group = Handle({"Group"}), subA = Handle({"Group", "Sub A"}), package1 = Handle({"Package 1"});
  const int32_t package3 = Handle({"Package 3"});
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), nine = Handle({"Group", "Sub A", "Nine"});
  const int32_t child = Handle({"Group", "Sub A", "Nine", "Child"});
  const int32_t root = data_->GetRootPackage()->get_TLAID(), trash = Trash();
  const int32_t empty = Handle({"Group", "Empty"});
  struct Row {
    const char* name;
    bool package;
    int32_t source, target;
    bool notDelete;
    bool expected;
  } rows[] = {
      {"requirement into another package", false, ten, package1, false, true},
      {"requirement onto a requirement", false, ten, nine, false, true},
      {"requirement into its current parent (the drag refuses it)", false, ten, subA, false, true},
      {"requirement onto itself", false, nine, nine, false, false},
      {"requirement onto its own child", false, nine, child, false, false},
      {"change item as source", false, child, package1, false, false},
      {"requirement into the trash", false, ten, trash, false, true},
      {"requirement into the trash, NotDeleteRequirement", false, ten, trash, true, false},
      {"package into another", true, subA, package1, false, true},
      {"package into its current parent", true, subA, group, false, false},
      {"package into itself", true, subA, subA, false, false},
      {"package into a package below it", true, group, subA, false, false},
      {"root package", true, root, package1, false, false},
      {"trash package", true, trash, package1, false, false},
      {"package onto a requirement", true, subA, ten, false, false},
      {"package with children into the trash", true, package3, trash, false, true},
      {"package with children into the trash, NotDeleteRequirement", true, package3, trash, true, false},
      {"empty package into the trash, NotDeleteRequirement", true, empty, trash, true, true},
  };
  for (const Row& r : rows) {
    // Set for each row, so a row does not inherit the option from the one before. It takes effect
    // at the next call, without reopening the project.
    session_.OptionMap["NotDeleteRequirement"] = r.notDelete ? "true" : "false";
    EXPECT_EQ(r.package ? view.CanDropPackage(r.source, r.target) : view.CanDropRequirement(r.source, r.target),
              r.expected)
        << r.name;
  }
}

// The word says what kind of thing is dragged, not which one. The source is the tree's selected
// node for a requirement and the list's current row for a list row, which is why the selection is
// set up first.
TEST_F(ProjectDragTest, DragOverKindsFollowTheSelectionAndTheTarget) {
  CProjectView& view = Open();
  const int32_t subA = Handle({"Group", "Sub A"}), package1 = Handle({"Package 1"});
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), nine = Handle({"Group", "Sub A", "Nine"});
  ASSERT_TRUE(view.SelectElement(ten));
  struct Row {
    const char* name;
    uint32_t word;
    int32_t target;
    uint32_t expected;
  } rows[] = {
      {"requirement over another package", kDragRequirement, package1, kDragRequirement},
      {"requirement over its current parent", kDragRequirement, subA, kDragOverRefused},
      {"requirement over the selected node", kDragRequirement, ten, kDragOverRefused},
      {"requirement over a requirement, Shift", kDragRequirement | kDragShift, nine, kDragRequirement},
      {"right button over its parent: no checks", kDragRequirement | kDragRightButton, subA, 0x81},
      {"right button over the selected node", kDragRequirement | kDragRightButton, ten, kDragOverRefused},
      {"list row without a current row", kDragListRow, nine, kDragOverRefused},
      {"member", kDragMember, nine, kDragMember},
  };
  // With the right button the current parent is let through and the word comes back with its 0x80,
  // because the drop menu decides what is allowed. The selected node itself is refused even then.
  for (const Row& r : rows) EXPECT_EQ(view.DragOverKind(r.word, Model().IndexOf(r.target)), r.expected) << r.name;

  // From here on there is a current row, Ten. Shift picks the action for a list row: without it
  // the row relates to a requirement, with it the row moves into a package, and the two mixed
  // pairings are refused.
  ShowList(ten, {});
  ASSERT_EQ(frame_->GetCurrentListSelection(), ten);
  EXPECT_EQ(view.DragOverKind(kDragListRow, Model().IndexOf(nine)), kDragListRow) << "relate the row to a requirement";
  EXPECT_EQ(view.DragOverKind(kDragListRow | kDragShift, Model().IndexOf(nine)), kDragOverRefused);
  EXPECT_EQ(view.DragOverKind(kDragListRow | kDragShift, Model().IndexOf(package1)), kDragOverMoveListRow);
  EXPECT_EQ(view.DragOverKind(kDragListRow, Model().IndexOf(package1)), kDragOverRefused) << "a move needs Shift";
  // Ten was still selected in the tree. Selecting Nine makes sure that the refusal comes from the
  // row being its own target and not from the rule about the selected node.
  ASSERT_TRUE(view.SelectElement(nine));
  EXPECT_EQ(view.DragOverKind(kDragListRow, Model().IndexOf(ten)), kDragOverRefused) << "the row itself";
}

// Checks which hints the pages receive for a move, and in what order. The recorder is cleared
// before each step so that each list belongs to one move.
TEST_F(ProjectDragTest, MovesIntoTheTrashSendKind5ParentFirstAndOutOfItKind4) {
  CProjectView& view = OpenWithRecorder();
  const int32_t package1 = Handle({"Package 1"});
  const int32_t nine = Handle({"Group", "Sub A", "Nine"}), child = Handle({"Group", "Sub A", "Nine", "Child"});
  view.Tree()->expand(Model().IndexOf(Handle({"Group", "Sub A"})));
  ASSERT_TRUE(view.MoveRequirement(nine, Trash(), true));
  EXPECT_EQ(ParentOf(nine), Trash());
  // The child gets a hint of its own although only Nine was moved, because it goes into the trash
  // along with its parent.
  EXPECT_EQ(recorder_->seen, (std::vector<std::pair<int, int32_t>>{{5, nine}, {5, child}}));
  EXPECT_EQ(frame_->StatusText().toStdString(), "Moved successfully.");
  EXPECT_EQ(Model().IndexOf(nine).parent(), Model().index(1, 0)) << "the tree follows its own hints";

  recorder_->seen.clear();
  ASSERT_TRUE(view.MoveRequirement(nine, package1, true));
  EXPECT_EQ(recorder_->seen, (std::vector<std::pair<int, int32_t>>{{4, nine}, {4, child}}));
  recorder_->seen.clear();
  // The last argument decides whether a move to the present parent counts as a failure: true gives
  // false, false gives true. Neither writes or sends anything.
  EXPECT_FALSE(view.MoveRequirement(nine, package1, true)) << "already there, reported";
  EXPECT_TRUE(view.MoveRequirement(nine, package1, false)) << "already there, not reported";
  EXPECT_TRUE(recorder_->seen.empty()) << "nothing written, nothing sent";

  // A package moves with every element below it, each after its parent.
  const int32_t subA = Handle({"Group", "Sub A"});
  ASSERT_TRUE(view.MovePackage(subA, package1));
  EXPECT_EQ(ParentOf(subA), package1);
  // Nine and its child went to Package 1 above, so Sub A now holds just Ten and One. With itself
  // that makes three hints; with Nine still in place it would be five.
  ASSERT_EQ(recorder_->seen.size(), 3u) << "Sub A, Ten, One";
  EXPECT_EQ(recorder_->seen.front(), std::make_pair(4, subA));
  for (const auto& [kind, handle] : recorder_->seen) {
    EXPECT_EQ(kind, 4);
    // Only Sub A gets a new parent. The elements below it keep theirs and still need a hint, since
    // they now sit elsewhere in the tree.
    if (handle != subA) {
      EXPECT_EQ(ParentOf(handle), subA);
    }
  }

  // A refused move: 197 followed by the library's reason, nothing sent.
  recorder_->seen.clear();
  // The target is a requirement, which cannot hold a package, so the move fails and a box is
  // shown.
  EXPECT_FALSE(view.MovePackage(subA, Handle({"Package 1", "Sub A", "Ten"})));
  ASSERT_FALSE(boxes_.Shown().empty());
  // rfind from position 0 is a test for the beginning of the text; 0 means that the box starts
  // with the fixed sentence.
  EXPECT_EQ(BoxTexts().back().rfind("Failed to move.", 0), 0u) << BoxTexts().back();
  EXPECT_GT(BoxTexts().back().size(), std::string("Failed to move.").size()) << "the reason follows";
  EXPECT_TRUE(recorder_->seen.empty());
  EXPECT_EQ(ResourceString(258), "Failed to generate relationship.");
}

TEST_F(ProjectDragTest, DefinedReverseAsksAndRelatesTheOtherWay) {
  CProjectView& view = OpenWithRecorder();
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), nine = Handle({"Group", "Sub A", "Nine"});
  // Boxes are counted from here, so one shown while the project opened does not disturb the totals
  // below.
  const size_t atOpen = BoxTexts().size();
  // The relationship is made directly on the library's object and not through the view, so the
  // recorder hears nothing of it.
  ASSERT_TRUE(data_->GetElementByTLAID(ten).As<tessaly::_Requirement>()->AddRelation(nine, 0));
  ASSERT_TRUE(Relates(ten, nine));

  // The answer is tied to the text of the question, so it applies only when string 708 is really
  // asked.
  boxes_.Answer(ResourceString(708), valdo::win::IDNO);
  EXPECT_FALSE(view.CreateRelationship(nine, ten, true));
  EXPECT_TRUE(Relates(ten, nine)) << "No keeps the relationship as it was";
  EXPECT_EQ(frame_->StatusText().toStdString(), "Failed to create relationship.");

  boxes_.Answer(ResourceString(708), valdo::win::IDYES);
  EXPECT_TRUE(view.CreateRelationship(nine, ten, true));
  EXPECT_TRUE(Relates(nine, ten));
  EXPECT_FALSE(Relates(ten, nine)) << "the opposite one is gone";
  EXPECT_EQ(frame_->StatusText().toStdString(), "Relationship created successfully.");
  // One hint for the two calls: the one answered No sends none, and the other names Nine, where
  // the new relationship starts.
  EXPECT_EQ(recorder_->seen, (std::vector<std::pair<int, int32_t>>{{6, nine}}));
  EXPECT_EQ(BoxTexts().size(), atOpen + 2) << "708 twice, nothing else";

  // Without asking, an existing relationship counts as made: no message, no hint.
  recorder_->seen.clear();
  EXPECT_TRUE(view.CreateRelationship(nine, ten, false));
  // Only the relationship from Nine to Ten exists here. True therefore means that the two are
  // related one way or the other, not that one runs in the direction asked for.
  EXPECT_TRUE(view.CreateRelationship(ten, nine, false)) << "the reverse one exists too";
  EXPECT_TRUE(recorder_->seen.empty());
  EXPECT_EQ(BoxTexts().size(), atOpen + 2);
  EXPECT_FALSE(view.CreateRelationship(nine, nine, true));
}

// MakeDropMenu notes the source, the target and the checked rows, and OnDropCommand acts on that
// note. Each command below therefore needs a menu made for its own target first.
TEST_F(ProjectDragTest, TheDropMenuGraysWhatIsRefusedAndItsCommandsAct) {
  CProjectView& view = OpenWithRecorder();
  const int32_t subA = Handle({"Group", "Sub A"}), package1 = Handle({"Package 1"});
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), nine = Handle({"Group", "Sub A", "Nine"});
  const int32_t one = Handle({"Group", "Sub A", "One"}), child = Handle({"Group", "Sub A", "Nine", "Child"});
  // Tells three states apart: nullopt for an entry that is not in the menu, false for a grayed
  // one, true for one that can be chosen. Entries are found by their object name, "cmd" and the
  // command's number.
  auto enabled = [](QMenu& menu, uint32_t id) {
    QAction* a = menu.findChild<QAction*>(QString("cmd%1").arg(id));
    return a ? std::optional<bool>(a->isEnabled()) : std::nullopt;
  };
  ASSERT_TRUE(view.SelectElement(ten));
  auto menu = view.MakeDropMenu(kDragRequirement, Model().IndexOf(package1));
  ASSERT_TRUE(menu);
  EXPECT_EQ(enabled(*menu, kDropRelateChecked), std::nullopt) << "no checked rows: the two entries go";
  EXPECT_EQ(enabled(*menu, kDropRelate), false) << "a package is no relationship's end";
  EXPECT_EQ(enabled(*menu, kDropMove), true);
  EXPECT_EQ(menu->defaultAction()->objectName(), QString("cmd%1").arg(kDropMove));

  // Onto a change item the menu moves, which the left drop would not.
  menu = view.MakeDropMenu(kDragRequirement, [&] {
    view.ExpandToElement(child);
    return Model().IndexOf(child);
  }());
  EXPECT_EQ(enabled(*menu, kDropMove), true);
  view.OnDropCommand(kDropMove);
  EXPECT_EQ(ParentOf(ten), child);

  // Checked rows of the list: every one is checked before any moves.
  ShowList(nine, {one, nine});
  menu = view.MakeDropMenu(kDragListRow, Model().IndexOf(package1));
  EXPECT_EQ(enabled(*menu, kDropRelateChecked), false) << "the target is no requirement";
  EXPECT_EQ(enabled(*menu, kDropMoveChecked), true);
  // The pointer or optional is checked before the next line reads through it.
  ASSERT_TRUE(view.LastDrop().checkedIds);
  EXPECT_EQ(*view.LastDrop().checkedIds, (std::vector<int32_t>{one, nine}));
  // One could go below Child, but Nine is Child's parent. The whole command is refused for that
  // single row, so One must stay in Sub A too.
  menu = view.MakeDropMenu(kDragListRow, Model().IndexOf(child));
  view.OnDropCommand(kDropMoveChecked);
  EXPECT_EQ(BoxTexts().back(), "Not all items can be moved.") << "Nine cannot go below its own child";
  EXPECT_EQ(ParentOf(one), subA) << "nothing moved";
  menu = view.MakeDropMenu(kDragListRow, Model().IndexOf(package1));
  view.OnDropCommand(kDropMoveChecked);
  EXPECT_EQ(ParentOf(one), package1);
  EXPECT_EQ(ParentOf(nine), package1);

  // Relationships with the checked rows; the one that exists already counts as made.
  const int32_t req1 = Handle({"Package 1", "Requirement 1"});
  // One is related beforehand and Nine is not, so the command meets one existing and one new
  // relationship in the same run.
  ASSERT_TRUE(data_->GetElementByTLAID(one).As<tessaly::_Requirement>()->AddRelation(req1, 0));
  // Taken after the box of the refused move above, so that only boxes from the relate command
  // would raise the count.
  const size_t boxes = BoxTexts().size();
  view.ExpandToElement(req1);
  menu = view.MakeDropMenu(kDragListRow, Model().IndexOf(req1));
  EXPECT_EQ(enabled(*menu, kDropRelateChecked), true);
  view.OnDropCommand(kDropRelateChecked);
  EXPECT_TRUE(Relates(one, req1));
  EXPECT_TRUE(Relates(nine, req1));
  EXPECT_EQ(BoxTexts().size(), boxes) << "no 631";
}

// Sends the events to the native window and not to the tree widget, so they take Qt's own way to
// the widget under the pointer, as real mouse input would.
TEST_F(ProjectDragTest, ARequirementDraggedWithTheMouseLandsInAnotherPackage) {
  frame_->resize(900, 700);
  frame_->show();
  CProjectView& view = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), package1 = Handle({"Package 1"});
  ASSERT_TRUE(view.SelectElement(ten));
  QTreeView* tree = view.Tree();
  QWindow* window = frame_->windowHandle();
  // Goes from the viewport to the screen and from there to the window, because the events below
  // want window coordinates. The row must be visible, or visualRect has no rectangle to give.
  auto at = [&](int32_t handle) {
    const QRect r = tree->visualRect(Model().IndexOf(handle));
    return window->mapFromGlobal(tree->viewport()->mapToGlobal(r.center()));
  };
  const QPoint from = at(ten), to = at(package1);
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  // The press alone starts nothing. The 12 pixels are more than Qt's default start distance of 10,
  // so this move turns the press into a drag.
  QTest::mouseMove(window, from + QPoint(0, 12));
  ASSERT_TRUE(frame_->Drag().isDragging()) << "the press and the move began a drag";
  EXPECT_EQ(frame_->m_nDragState, kDragRequirement);
  QTest::mouseMove(window, to);
  // The row under the pointer is marked as the drop target while the button is held; the release
  // has to clear the mark again.
  EXPECT_EQ(view.Tree()->DropHighlight(), Model().IndexOf(package1));
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  EXPECT_EQ(frame_->m_nDragState, 0u);
  EXPECT_FALSE(view.Tree()->DropHighlight().isValid());

  // Runs the sqlite3 command line tool as a process of its own, so the answer comes from what has
  // been committed to the file, not from data held in memory. The tool must be on the path.
  auto query = [&](const char* sql) {
    QProcess sqlite;
    sqlite.start("sqlite3", {QString::fromStdString(project_), sql});
    EXPECT_TRUE(sqlite.waitForFinished(10000));
    return sqlite.readAllStandardOutput().trimmed().toStdString();
  };
  const std::string moved = query("select Package_ID from t_object where Name like '%Ten'");
  // A query that fails gives an empty string. Without this check two failed queries would compare
  // as equal below and the test would pass.
  EXPECT_FALSE(moved.empty());
  EXPECT_EQ(moved, query("select Package_ID from t_package where Name = 'Package 1'")) << "Ten's new Package_ID";
  EXPECT_EQ(frame_->StatusText().toStdString(), "Moved successfully.");
}

TEST_F(ProjectDragTest, ARightButtonDragEndsInTheDropMenu) {
  frame_->resize(900, 700);
  frame_->show();
  CProjectView& view = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), package2 = Handle({"Package 2"});
  ASSERT_TRUE(view.SelectElement(ten));
  QStringList offered;
  // Stands in for running the menu, which would otherwise wait for a user. It notes the entries
  // that can be chosen and then triggers the move as a click would.
  view.execDropMenu = [&](QMenu& menu, const QPoint&) {
    for (QAction* a : menu.actions())
      if (!a->isSeparator() && a->isEnabled()) offered << a->objectName();
    if (QAction* move = menu.findChild<QAction*>(QString("cmd%1").arg(kDropMove))) move->trigger();
  };
  QWindow* window = frame_->windowHandle();
  auto at = [&](int32_t handle) {
    const QRect r = view.Tree()->visualRect(Model().IndexOf(handle));
    return window->mapFromGlobal(view.Tree()->viewport()->mapToGlobal(r.center()));
  };
  QTest::mousePress(window, Qt::RightButton, {}, at(ten));
  QTest::mouseMove(window, at(ten) + QPoint(0, 12));
  // The right-button bit is set from the start of the drag, and it is what makes the release open
  // the menu instead of dropping at once.
  EXPECT_EQ(frame_->m_nDragState, kDragRequirement | kDragRightButton);
  QTest::mouseMove(window, at(package2));
  QTest::mouseRelease(window, Qt::RightButton, {}, at(package2));
  EXPECT_EQ(frame_->m_nDragState, 0u);
  EXPECT_EQ(offered, QStringList{QString("cmd%1").arg(kDropMove)}) << "a package is no relationship's end";
  // The note of the drop is still there after the menu has closed, so the command could find its
  // target.
  EXPECT_EQ(view.LastDrop().target, package2);
  EXPECT_EQ(ParentOf(ten), package2);
}

// Calls drop directly with a word and a point in the viewport, so it tests what a drop does
// without the mouse handling in front of it.
TEST_F(ProjectDragTest, LeftDropsOfListRowsAndOfTreeRequirements) {
  frame_->resize(900, 700);
  frame_->show();
  CProjectView& view = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const int32_t package2 = Handle({"Package 2"}), subA = Handle({"Group", "Sub A"});
  const int32_t ten = Handle({"Group", "Sub A", "Ten"}), one = Handle({"Group", "Sub A", "One"});
  const int32_t child = Handle({"Group", "Sub A", "Nine", "Child"});
  // Expands down to the element first, because Qt gives an empty rectangle for a hidden row. The
  // point is worked out anew for each drop, since moves shift the rows.
  auto point = [&](int32_t handle) {
    view.ExpandToElement(handle);
    return view.Tree()->visualRect(Model().IndexOf(handle)).center();
  };
  ShowList(ten, {});
  view.drop(kDragListRow, point(package2));
  EXPECT_EQ(ParentOf(ten), subA) << "without Shift a list row does not move";
  view.drop(kDragListRow | kDragShift, point(package2));
  EXPECT_EQ(ParentOf(ten), package2) << "Shift moves it";
  view.drop(kDragListRow, point(one));
  // The relationship runs from the dragged row to the requirement it was dropped on.
  EXPECT_TRUE(Relates(ten, one)) << "onto a requirement it relates";

  // A tree requirement dropped on a change item stays where it was.
  ASSERT_TRUE(view.SelectElement(one));
  view.drop(kDragRequirement, point(child));
  // The drop menu does allow a move onto a change item; the plain left drop leaves the requirement
  // in its place.
  EXPECT_EQ(ParentOf(one), subA);
  ASSERT_TRUE(view.SelectElement(one));
  view.drop(kDragRequirement, point(package2));
  EXPECT_EQ(ParentOf(one), package2);
  EXPECT_EQ(view.GetSelectedElementID(), one) << "the moved requirement stays selected";
}

TEST_F(ProjectDragTest, TheTrashNodeNeedsAllThreeOptions) {
  CProjectView& view = Open();
  for (const char* off : {"CanDelete", "UseTrash", "ShowTrash"}) {
    // Sets the three back to true before one is switched off, so each round shows the effect of a
    // single option.
    for (const char* key : {"CanDelete", "UseTrash", "ShowTrash"}) session_.OptionMap[key] = "true";
    session_.OptionMap[off] = "false";
    view.RefreshTree();
    EXPECT_EQ(Model().rowCount(), 1) << off << " false";
  }
  // The last round left only ShowTrash off, so this one option brings the node back. The capitals
  // show that the value is compared without regard to case.
  session_.OptionMap["ShowTrash"] = "TRUE";
  view.RefreshTree();
  ASSERT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Model().HandleOf(Model().index(1, 0)), Trash());
}

TEST_F(ProjectDragTest, DoubleClickAndEnterOpenTheProperties) {
  int runs = 0;
  // The tree opens the requirement window itself; count the windows it asks for.
  registry_.factories.requirementDialog = [&](CMainFrame&, int) -> std::unique_ptr<RequirementDialog> {
    // Counting is enough here: returning null means that there is no window to run, so the test is
    // not held up by a modal dialog.
    ++runs;
    return nullptr;
  };
  frame_->resize(900, 700);
  frame_->show();
  CProjectView& view = Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  const int32_t nine = Handle({"Group", "Sub A", "Nine"});
  ASSERT_TRUE(view.SelectElement(nine));
  const QModelIndex node = Model().IndexOf(nine);
  QTest::mouseDClick(view.Tree()->viewport(), Qt::LeftButton, {}, view.Tree()->visualRect(node).center());
  EXPECT_EQ(runs, 1);
  // Nine has a child, and a Qt tree opens such a node on a double click by default, so the view
  // has to keep that from happening.
  EXPECT_FALSE(view.Tree()->isExpanded(node)) << "the tree does not open the node as well";
  // The key goes to the tree with Nine still the selected node, and asks for the window just as
  // the double click did.
  QTest::keyClick(view.Tree(), Qt::Key_Return);
  EXPECT_EQ(runs, 2);

  session_.OptionMap["TreeItemDblClickExpand"] = "true";
  QTest::mouseClick(view.Tree()->viewport(), Qt::LeftButton, {}, view.Tree()->visualRect(node).center());
  QTest::mouseDClick(view.Tree()->viewport(), Qt::LeftButton, {}, view.Tree()->visualRect(node).center());
  // Still 2 after a further double click: with the option set, it opens the node in the tree
  // instead of asking for the window.
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(view.Tree()->isExpanded(node)) << "with TreeItemDblClickExpand the node only opens";
}

}  // namespace
}  // namespace dorvane
