// The glossary window over project files the modelling tool's stand-in makes: the form's
// rules as one table (filter, duplicate names, the unsaved-changes question, types, read-only,
// delete, the current term across sorts, a refused store), and from outside the process the
// main window's command, a stored term read back by the sqlite3 shell and the window's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "controls/dorvanecombobox.h"
#include "controls/xedit.h"
#include "frametesting.h"
#include "glossary/glossaryregistration.h"
#include "glossary/termfrm.h"
#include "glossary/termview.h"
#include "projectharness.h"
#include "resources/stringtable.h"
#include "shell/commands/commandtable.h"
#include "shell/profile.h"

namespace dorvane::testing {
namespace {

namespace win = valdo::win;

// One glossary term to store before the form opens. The order of the fields matches the columns
// that Stored prints.
struct Seed {
  const char* term;
  const char* type;
  const char* meaning;
};

// One glossary form over a fresh project holding the seeded terms, in that order.
class Glossary {
 public:
  // Stores the seeds through the same list object the form uses, each with its own Update, so they
  // are in the project file as well as in memory before a form exists.
  explicit Glossary(std::initializer_list<Seed> seeds) {
    path = NewFixture("glossary", {.packages = 1, .requirements = 1, .tagsPerRequirement = 2, .relations = 0,
                                   .historyPerRequirement = 0});
    EXPECT_TRUE(h.data->Open(path, false)) << h.data->GetLastError();
    for (const Seed& s : seeds) {
      auto t = h.data->m_pTermList->AddNew(s.term);
      t->put_TermType(s.type);
      t->put_Meaning(s.meaning);
      EXPECT_TRUE(t->Update()) << t->GetLastError();
    }
  }
  // The form goes first: it refers to the data object and its rows refer to terms of the open
  // project.
  ~Glossary() {
    view.reset();
    h.data->CloseProject();
  }
  // Creates the form on first use, so a case can change the project beforehand, as the read-only
  // case does. Any helper that touches a control ends up here.
  CTermView& View() {
    if (!view) {
      view = std::make_unique<CTermView>(*h.data, h.session);
      view->show();
    }
    return *view;
  }
  QPushButton* Button(const char* id) { return View().findChild<QPushButton*>(id); }
  // A real mouse click, so a disabled button does nothing, just as for a user.
  void Click(const char* id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
  // The texts of one column from top to bottom, read from the widget and not from the model, so
  // that a mismatch between the two shows.
  QStringList Column(int c) {
    QStringList out;
    for (int i = 0; i < View().List()->topLevelItemCount(); ++i) out << View().List()->topLevelItem(i)->text(c);
    return out;
  }
  void ClickRow(const QString& term) {
    QTreeWidget* list = View().List();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1) == term) {
        // An item view takes its mouse input on the viewport, and visualItemRect answers in the
        // viewport's coordinates.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
        return;
      }
    ADD_FAILURE() << "no row " << term.toStdString();
  }
  // Sets the three fields without key presses. Their change signals still fire, so Save follows
  // the term text as it does for typing.
  void Type(const QString& term, const QString& type, const QString& description) {
    View().TermField()->setText(term);
    View().TypeField()->setEditText(type);
    View().DescriptionField()->setPlainText(description);
  }
  // The type has to be one the box already lists: findText answers -1 for another, and the form
  // treats that index as no type filter.
  void FilterBy(const QString& type, const QString& description) {
    View().FilterType()->setCurrentIndex(View().FilterType()->findText(type));
    View().FilterDescription()->setText(description);
    Click("1387");
  }
  // Reads the project file from outside the form, one line per term. Ordering by GlossaryID gives
  // the order of storing, whatever the form's sort.
  std::string Stored() { return Sqlite(path, "select Term, Type, Meaning from t_glossary order by GlossaryID"); }
  QStringList Items(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }

  std::string path;
  DataHarness h;
  std::unique_ptr<CTermView> view;
};

// A named row of the table: the terms to start with and the steps to run on a form over them.
struct Case {
  const char* name;
  std::initializer_list<Seed> seeds;
  std::function<void(Glossary&, MessageBoxes&)> run;
};

// The mixed case matters: "moves water" and "Stops water" tell a case-sensitive filter from
// others, and "valve" sorts behind the capitals by code unit.
const Seed kThree[] = {{"Pump", "Device", "moves water"}, {"valve", "Device", "Stops water"}, {"Alarm", "Signal", "tells"}};

// Each case gets a project, a form and a message box recorder of its own, so no case depends on an
// earlier one.
TEST(GlossaryWindow, TheFormsRules) {
  const Case cases[] = {
      {"all types list every term in glossary order",
       {kThree[0], kThree[1], kThree[2]},
       [](Glossary& g, MessageBoxes&) {
         g.FilterBy("<All>", "");
         EXPECT_EQ(g.Column(1), (QStringList{"Pump", "valve", "Alarm"}));
         // The type goes by whole text, so only the two Device terms remain, still in stored
         // order.
         g.FilterBy("Device", "");
         EXPECT_EQ(g.Column(1), (QStringList{"Pump", "valve"}));
       }},
      {"the description filter keeps letter case",
       {kThree[0], kThree[1], kThree[2]},
       [](Glossary& g, MessageBoxes&) {
         g.FilterBy("<All>", "water");
         EXPECT_EQ(g.Column(1), (QStringList{"Pump", "valve"}));
         // No meaning holds "Water" with a capital, though two hold "water".
         g.FilterBy("<All>", "Water");
         EXPECT_TRUE(g.Column(1).isEmpty());
         g.FilterBy("<All>", "Stops");
         EXPECT_EQ(g.Column(1), QStringList{"valve"});
       }},
      {"a name differing in case only is refused, and taken while filtered out",
       {kThree[0], kThree[2]},
       [](Glossary& g, MessageBoxes& boxes) {
         g.View();
         // No row is current here, so the name is compared with both rows and meets "Pump".
         g.Type("PUMP", "Device", "again");
         g.Click("1031");
         EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ResourceString(339)});
         EXPECT_EQ(g.Column(1).size(), 2);
         boxes.Clear();
         // The refusal left Save enabled, so pressing Filter asks about the unsaved fields first;
         // Yes clears them.
         boxes.Answer(ResourceString(338), win::IDYES);
         g.FilterBy("Signal", "");
         EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ResourceString(338)});
         boxes.Clear();
         // Only "Alarm" is listed now. The comparison does not meet the hidden "Pump", so the same
         // name is stored as a third term.
         g.Type("PUMP", "Device", "again");
         g.Click("1031");
         EXPECT_TRUE(boxes.Texts().empty());
         EXPECT_EQ(g.Stored(), "Pump|Device|moves water\nAlarm|Signal|tells\nPUMP|Device|again\n");
       }},
      {"an empty name is refused",
       {kThree[0]},
       [](Glossary& g, MessageBoxes& boxes) {
         g.View();
         g.Type("", "Device", "nameless");
         EXPECT_FALSE(g.Button("1031")->isEnabled());
         // Called directly, because the disabled button would swallow a click and the message
         // would not be reached.
         g.View().SaveTerm();
         EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ResourceString(144)});
         EXPECT_EQ(g.Stored(), "Pump|Device|moves water\n");
       }},
      {"filter with unsaved changes asks, and No keeps the fields but refills",
       {kThree[0], kThree[1], kThree[2]},
       [](Glossary& g, MessageBoxes& boxes) {
         g.ClickRow("valve");
         g.View().DescriptionField()->setPlainText("Stops water fast");
         ASSERT_TRUE(g.Button("1031")->isEnabled());
         // No keeps the edit, yet the list is still filtered. "valve" passes the new filter, so
         // the refill finds it again by its ID and it stays current.
         boxes.Answer(ResourceString(338), win::IDNO);
         g.FilterBy("Device", "");
         EXPECT_EQ(boxes.Texts(), std::vector<std::string>{ResourceString(338)});
         EXPECT_EQ(g.View().TermField()->text(), "valve");
         EXPECT_EQ(g.Column(1), (QStringList{"Pump", "valve"}));
         // The term is still listed: saving changes it.
         g.Click("1031");
         EXPECT_EQ(g.Stored(), "Pump|Device|moves water\nvalve|Device|Stops water fast\nAlarm|Signal|tells\n");
       }},
      {"a term hidden by the filter after No is saved as a new term",
       {kThree[0], kThree[2]},
       [](Glossary& g, MessageBoxes& boxes) {
         g.ClickRow("Alarm");
         g.View().DescriptionField()->setPlainText("rings");
         boxes.Answer(ResourceString(338), win::IDNO);
         // "Alarm" is a Signal and drops out of the list, so no term is current any more while the
         // fields still hold its texts.
         g.FilterBy("Device", "");
         // The save therefore adds a term. The duplicate check sees only "Pump", which lets the
         // second "Alarm" through.
         g.Click("1031");
         EXPECT_EQ(g.Stored(), "Pump|Device|moves water\nAlarm|Signal|tells\nAlarm|Signal|rings\n");
       }},
      {"a new type goes into both type lists, an empty one into neither",
       {kThree[0]},
       [](Glossary& g, MessageBoxes&) {
         // The form learned this type from the seeded term during its first fill.
         EXPECT_EQ(g.Items(g.View().TypeField()), QStringList{"Device"});
         g.Type("Flow", "Quantity", "litres per second");
         g.Click("1031");
         // New drops the current term; without it the next save would rename "Flow" instead of
         // adding "Loose". Save is disabled after a store, so no question comes up.
         g.Click("1200");
         g.Type("Loose", "", "no type");
         g.Click("1031");
         EXPECT_EQ(g.Items(g.View().TypeField()), (QStringList{"Device", "Quantity"}));
         EXPECT_EQ(g.Items(g.View().FilterType()), (QStringList{"<All>", "Device", "Quantity"}));
         EXPECT_EQ(g.Column(1), (QStringList{"Pump", "Flow", "Loose"}));
       }},
      {"a read-only project never enables Save or Delete",
       {kThree[0], kThree[1]},
       [](Glossary& g, MessageBoxes&) {
         // Set before the first click creates the form, so the form is read-only from its start.
         g.h.data->m_bReadOnly = true;
         g.ClickRow("valve");
         // The change signals fire, but the handler returns early for a read-only project and Save
         // stays disabled.
         g.Type("valve2", "Device", "x");
         EXPECT_FALSE(g.Button("1031")->isEnabled());
         EXPECT_FALSE(g.Button("1201")->isEnabled());
       }},
      {"deleting the only term empties the list",
       {kThree[0]},
       [](Glossary& g, MessageBoxes& boxes) {
         g.ClickRow("Pump");
         EXPECT_TRUE(g.Button("1201")->isEnabled());
         g.Click("1201");
         EXPECT_TRUE(boxes.Texts().empty()) << "no question";
         EXPECT_EQ(g.View().List()->topLevelItemCount(), 0);
         EXPECT_EQ(g.View().Rows().Current(), 0);
         EXPECT_FALSE(g.Button("1201")->isEnabled());
         // The texts stay although no term is current, so a term deleted by mistake can be saved
         // again as a new one.
         EXPECT_EQ(g.View().TermField()->text(), "Pump") << "the fields keep their texts";
         EXPECT_EQ(g.Stored(), "");
       }},
      {"the current term stays current across both sorts",
       {kThree[0], kThree[1], kThree[2]},
       [](Glossary& g, MessageBoxes&) {
         g.ClickRow("Pump");
         g.View().SortByColumn(1);
         EXPECT_EQ(g.Column(1), (QStringList{"Alarm", "Pump", "valve"})) << "code units: capitals first";
         // Sorting the same column again runs the other way, since each sort flips that column's
         // direction.
         g.View().SortByColumn(1);
         EXPECT_EQ(g.Column(1), (QStringList{"valve", "Pump", "Alarm"}));
         // The type column has its own direction and starts ascending. The stable sort keeps
         // "valve" ahead of "Pump" within Device, as the sort before left them.
         g.View().SortByColumn(0);
         EXPECT_EQ(g.Column(0), (QStringList{"Device", "Device", "Signal"}));
         EXPECT_EQ(g.View().Rows().CurrentTerm()->get_Term(), "Pump");
         EXPECT_EQ(g.View().List()->selectedItems().value(0)->text(1), "Pump");
         g.View().DescriptionField()->setPlainText("pushes water");
         // The save has to reach "Pump" at its new row: one changed line and no fourth term show
         // that it did.
         g.Click("1031");
         EXPECT_EQ(g.Stored(), "Pump|Device|pushes water\nvalve|Device|Stops water\nAlarm|Signal|tells\n");
         // Delete goes by the same current term, so it removes "Pump" and not whatever now stands
         // in its first row.
         g.Click("1201");
         EXPECT_EQ(g.Stored(), "valve|Device|Stops water\nAlarm|Signal|tells\n");
         EXPECT_EQ(g.Column(1), (QStringList{"valve", "Alarm"}));
       }},
      {"a store the project refuses is reported and leaves the row",
       {kThree[0], kThree[1]},
       [](Glossary& g, MessageBoxes& boxes) {
         g.ClickRow("valve");
         // Another user removes the term meanwhile.
         Sqlite(g.path, "delete from t_glossary where Term = 'valve'");
         g.Type("gate", "Device", "renamed");
         g.Click("1031");
         ASSERT_EQ(boxes.Texts().size(), 1u);
         // rfind with position 0 tests for a prefix; the reason the term gave follows inside the
         // message.
         EXPECT_EQ(boxes.Texts()[0].rfind("Error occurred.(", 0), 0u) << boxes.Texts()[0];
         EXPECT_NE(boxes.Texts()[0].find("no longer exists"), std::string::npos) << boxes.Texts()[0];
         // The row still reads "valve" and not "gate", because its texts are written only after a
         // successful Update.
         EXPECT_EQ(g.Column(1), (QStringList{"Pump", "valve"}));
         EXPECT_TRUE(g.Button("1031")->isEnabled()) << "still unsaved";
       }},
      {"a new term the project refuses stays out of the shared list",
       {kThree[0]},
       [](Glossary& g, MessageBoxes& boxes) {
         // The terms of that name the shared list holds (a deleted one leaves an empty slot).
         auto named = [&g](const std::string& name) {
           // Counts in the shared list itself and not in the form's rows, since a leftover of a
           // refused save would show there first.
           int n = 0;
           for (int i = 0; i < g.h.data->m_pTermList->Count(); ++i)
             if (auto t = g.h.data->m_pTermList->GetAt(i); t && t->get_Term() == name) ++n;
           return n;
         };
         // Makes the file refuse the insert, so Update fails after AddNew has already put the term
         // into the shared list.
         Sqlite(g.path, "create trigger refuse before insert on t_glossary begin select raise(abort, 'refused'); end");
         g.Type("Flow", "Quantity", "litres per second");
         g.Click("1031");
         // Dropped before the checks, so that the second save further down can succeed.
         Sqlite(g.path, "drop trigger refuse");
         ASSERT_EQ(boxes.Texts().size(), 1u);
         EXPECT_NE(boxes.Texts()[0].find("refused"), std::string::npos) << boxes.Texts()[0];
         // The form has to take the refused term out again; a leftover would show up in the list
         // at the next refill.
         EXPECT_EQ(named("Flow"), 0);
         EXPECT_EQ(g.Column(1), QStringList{"Pump"});
         EXPECT_EQ(g.Stored(), "Pump|Device|moves water\n");
         // Saved once the project takes it: one term, stored once.
         g.Click("1031");
         EXPECT_EQ(named("Flow"), 1);
         EXPECT_EQ(g.Stored(), "Pump|Device|moves water\nFlow|Quantity|litres per second\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the form's holder, so it is still there while the form and the project are
    // torn down.
    MessageBoxes boxes;
    Glossary g(c.seeds);
    c.run(g, boxes);
  }
}

// Goes the whole way through the main window: command, window, form, project file, stored size and
// the end with the project.
TEST(GlossaryWindow, TheCommandOpensOneWindowWhoseTermTheShellFinds) {
  DataHarness h;
  const std::string path = NewFixture("glossarycommand", {.packages = 1, .requirements = 1, .tagsPerRequirement = 2,
                                                          .relations = 0, .historyPerRequirement = 0});
  // A stored size that fits this program's 800 x 600 screen (one that does not is brought onto it).
  WriteProfileInt(kSettingsSection, "TermDlgCX", 700);
  WriteProfileInt(kSettingsSection, "TermDlgCY", 420);
  ProgramRegistry registry;
  AddShellCommandRows(registry.commands);
  RegisterGlossary(registry);
  auto frame = NewTestFrame(h.session, *h.data, registry);
  frame->show();
  // Checked before a project is opened, to show that opening one is what enables the command.
  EXPECT_FALSE(frame->StateOfCommand(32882).enabled) << "no project";
  ASSERT_TRUE(frame->OpenProject(path, false));
  ASSERT_TRUE(frame->StateOfCommand(32882).enabled);
  frame->RunCommand(32882);
  // The second run has to find the window of the first among the frame's children and bring it
  // forward instead of making another.
  frame->RunCommand(32882);
  auto frames = frame->findChildren<CTermFrm*>();
  ASSERT_EQ(frames.size(), 1) << "the open window is brought forward";
  CTermFrm* window = frames[0];
  // The stored size is the view's; the frame itself is larger by its menu.
  EXPECT_EQ(window->View()->size(), QSize(700, 420));

  CTermView& view = *window->View();
  view.TermField()->setText("Hydrant");
  view.TypeField()->setEditText("Device");
  view.DescriptionField()->setPlainText("gives water");
  QTest::mouseClick(view.findChild<QPushButton*>("1031"), Qt::LeftButton);
  // The project starts without glossary terms, so the single line is the one just saved.
  EXPECT_EQ(Sqlite(path, "select Term, Type, Meaning from t_glossary"), "Hydrant|Device|gives water\n");

  // Moves the size away from the 700 x 420 written above, so the values read back can only come
  // from this closing.
  window->resize(window->size() + QSize(40, 30));
  // Read before the close, as the window and its view are gone afterwards.
  const QSize shown = window->View()->size();
  window->findChild<QAction*>("cmd32924")->trigger();
  // The window deletes itself through a deferred delete. Without running it here, the closed
  // window would still be found among the frame's children.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame->findChildren<CTermFrm*>().empty());
  EXPECT_EQ(GetProfileInt(kSettingsSection, "TermDlgCX", 0), shown.width());
  EXPECT_EQ(GetProfileInt(kSettingsSection, "TermDlgCY", 0), shown.height());

  // A closed window must not be reused, so the command has to make a new one.
  frame->RunCommand(32882);
  ASSERT_EQ(frame->findChildren<CTermFrm*>().size(), 1);
  // Closing the project makes the frame announce it, and the glossary window closes on that
  // signal; its deletion is deferred as before.
  frame->CloseProject(true);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame->findChildren<CTermFrm*>().empty()) << "the window goes with its project";
}

}  // namespace
}  // namespace dorvane::testing
