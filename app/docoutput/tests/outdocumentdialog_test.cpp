// The Export Document dialog offscreen over a real project: the controls each type enables,
// the proposed file names, the boxes kept while disabled, an RTF and an HTML export of a real
// package read back by LibreOffice with the requirement reference resolved, the remembered
// template, and a failed generation's reason in the progress list.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "docoutput/docoutputregistration.h"
#include "docoutput/outdocumentdialog.h"
#include "frametesting.h"
#include "modal.h"
#include "projectharness.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "resources/stringtable.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "platform/rtf/plaintext.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace reg = valdo::win::registry;
using namespace dorvane::testing;

// Handed to the dialogs as their options key and used by the tests under CurrentUser. Cases that
// depend on the key being there or being gone bring that about themselves before they run the
// export.
constexpr const char* kOptionsKey = "Software\\Valdo Systems\\TL400\\TL\\OPTIONS";

// Drives one dialog over a fixture project. Templates are added first, then Dialog() opens the
// project and builds the window; Control, ChooseType, Progress and Run use that window and must
// come after it.
class OutDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("doc");
    guid_ = Sqlite(path_, "select tl_guid from t_object where Name like 'REQ00001%'");
    // Drops the line end of the query's output, which would otherwise land in the middle of the
    // reference written into the notes.
    guid_.pop_back();
    // The GUID brings its own braces, so the note reads "Summary: {DV_Summary{...}} stands here."
    // The words on both sides later show that the replacement took the reference and nothing else.
    Sqlite(path_, "update t_package set Notes = 'Summary: {DV_Summary" + guid_ + "} stands here.' where Name = 'Package 1'");
  }
  // The row has a name but no StrContent. That is enough for the template list, and the export
  // made with it does not rely on sections of a template.
  void AddTemplate(const std::string& name) {
    Sqlite(path_, "insert into t_document(DocID, DocName, ElementID, IsActive) values('{T-" + name + "}', '" + name +
                      "', 'VSDOCSTYLE', 1)");
  }
  COutDocumentDialog& Dialog(int type) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a reference.
    EXPECT_TRUE(h_.data->Open(path_, false));
    dialog_ = std::make_unique<COutDocumentDialog>(*h_.data, h_.session, type);
    dialog_->m_strToolOptionsKey = kOptionsKey;
    // Stands in for the save dialog. It notes what was proposed, as "name|extension", and answers
    // with the value chosen_ has at the moment of the click, so a test can change the answer
    // between clicks. An empty answer plays the cancel.
    dialog_->m_chooseFile = [this](const std::string& extension, const std::string& proposed) {
      asked_.push_back(proposed + "|" + extension);
      return chosen_;
    };
    dialog_->show();
    return *dialog_;
  }
  template <class T>
  T* Control(int id) {
    // The dialog's widgets carry their control number as object name. findChild gives null when no
    // widget has both that name and the type T.
    return dialog_->findChild<T*>(QString::number(id));
  }
  std::vector<std::string> Progress() {
    std::vector<std::string> lines;
    auto* list = Control<QListWidget>(1280);
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
  }
  void ChooseType(int type) { Control<QComboBox>(1198)->setCurrentIndex(type); }
  void Run() {
    // A click on a disabled button would do nothing, and the later checks would then fail without
    // a clue. A failed ASSERT leaves this helper but not the calling test.
    ASSERT_TRUE(Control<QPushButton>(1)->isEnabled());
    QTest::mouseClick(Control<QPushButton>(1), Qt::LeftButton);
  }

  ScriptedBoxes boxes_;
  DataHarness h_;
  std::string path_, guid_;
  // Declared after h_ and therefore destroyed before it: the dialog is built on the harness's data
  // and session.
  std::unique_ptr<COutDocumentDialog> dialog_;
  std::vector<std::string> asked_;
  std::string chosen_;
};

// Goes from RTF to HTML and back to RTF in one dialog, because the interesting part is what a
// change of type clears and what it keeps.
TEST_F(OutDocument, TheTypeDecidesTheControlsAndEmptiesTheFileName) {
  AddTemplate("Standard");
  COutDocumentDialog& d = Dialog(kDocumentTypeRtf);
  EXPECT_EQ(Control<QLabel>(1263)->text(), "Requirements");
  EXPECT_EQ(Control<QComboBox>(1294)->currentText(), "Standard");
  EXPECT_TRUE(Control<QComboBox>(1294)->isEnabled());
  EXPECT_FALSE(Control<QCheckBox>(1165)->isEnabled());
  EXPECT_FALSE(Control<QCheckBox>(1166)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(1141)->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(1)->isEnabled()) << "no file yet";

  chosen_ = "/tmp/out/Requirements(Standard).rtf";
  QTest::mouseClick(Control<QPushButton>(1274), Qt::LeftButton);
  // The proposal for RTF joins package and template: "Requirements" and "Standard" give
  // "Requirements(Standard).rtf".
  EXPECT_EQ(asked_.back(), "Requirements(Standard).rtf|rtf");
  EXPECT_EQ(d.GetFileName(), chosen_);
  EXPECT_TRUE(Control<QPushButton>(1)->isEnabled());

  ChooseType(kDocumentTypeHtml);
  EXPECT_EQ(d.GetFileName(), "") << "a new type empties the file name";
  EXPECT_FALSE(Control<QComboBox>(1294)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(1165)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(1166)->isEnabled());
  EXPECT_FALSE(Control<QPushButton>(1)->isEnabled());
  // An empty answer now plays a cancelled save dialog.
  chosen_.clear();
  QTest::mouseClick(Control<QPushButton>(1274), Qt::LeftButton);
  // The same package without the template's name, although the project still has one: templates
  // play no part in an HTML file name.
  EXPECT_EQ(asked_.back(), "Requirements.htm|htm");
  EXPECT_EQ(d.GetFileName(), "") << "a cancelled save dialog leaves it";

  // The HTML boxes keep their values while RTF disables them.
  Control<QCheckBox>(1165)->setChecked(true);
  Control<QCheckBox>(1166)->setChecked(true);
  // A typed name is emptied by the change of type just like a chosen one.
  Control<QLineEdit>(1278)->setText("x.htm");
  ChooseType(kDocumentTypeRtf);
  EXPECT_EQ(d.GetFileName(), "");
  EXPECT_FALSE(Control<QCheckBox>(1165)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(1165)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(1166)->isChecked());
  // 48 is 16 for the numbers plus 32 for the HTML tags. Both boxes are disabled at this point and
  // still count; the 64 of the package ID is not set.
  EXPECT_EQ(DocumentOptionBits(d.GetOptions()), 48);
}

TEST_F(OutDocument, BrowseChoosesAnotherPackageAndACancelKeepsIt) {
  COutDocumentDialog& d = Dialog(kDocumentTypeHtml);
  const int32_t root = d.GetPackageHandle();
  // The chooser takes its answers in this order: first Package 1 with OK, then a cancel whose
  // package 0 must not reach the dialog.
  h_.chooser->answers.push_back({valdo::win::IDOK, std::stoi(Sqlite(path_, "select Package_ID from t_package where Name = 'Package 1'"))});
  h_.chooser->answers.push_back({valdo::win::IDCANCEL, 0});
  QTest::mouseClick(Control<QPushButton>(1041), Qt::LeftButton);
  EXPECT_EQ(Control<QLabel>(1263)->text(), "Package 1");
  EXPECT_NE(d.GetPackageHandle(), root);
  const int32_t chosen = d.GetPackageHandle();
  QTest::mouseClick(Control<QPushButton>(1041), Qt::LeftButton);
  EXPECT_EQ(d.GetPackageHandle(), chosen) << "the last choice stays after a cancel";
  EXPECT_EQ(h_.chooser->shown, 2) << "one chooser kept for both";
  chosen_ = "/tmp/x.htm";
  QTest::mouseClick(Control<QPushButton>(1274), Qt::LeftButton);
  // The proposed name follows the package chosen last and not the root the dialog started with.
  EXPECT_EQ(asked_.back(), "Package 1.htm|htm");
}

TEST_F(OutDocument, RtfAndHtmlOfARealPackageReadByLibreOffice) {
  AddTemplate("Standard");
  AddTemplate("Brief");
  // The template is remembered only in a key that already exists, so the test makes it before the
  // export.
  reg::CreateKey(valdo::win::Hive::CurrentUser, kOptionsKey);
  fs::path folder = valdo::testsupport::NewFolder("out");
  COutDocumentDialog& d = Dialog(kDocumentTypeRtf);
  auto requirement = h_.data->GetElementByTLAID(h_.data->m_pManager->GetElementTLAIDByTLID(
                                                    tessaly::TypeRequirement,
                                                    std::stoi(Sqlite(path_, "select Object_ID from t_object where "
                                                                            "Name like 'REQ00001%'"))))
                         .As<tessaly::_Requirement>();
  ASSERT_TRUE(requirement);
  // The expected text is read through the library, so the comparison does not depend on how the
  // fixture words its requirements.
  const std::string summary = requirement->GetAttributeString(178);

  Control<QCheckBox>(1166)->setChecked(true);  // kept and stored while disabled
  // Picks the second entry of the list. Which of the two templates that is depends on the list's
  // order, so the registry value is compared with GetTemplate() and not with a fixed name.
  Control<QComboBox>(1294)->setCurrentIndex(1);
  Control<QLineEdit>(1278)->setText(QString::fromStdString((folder / "spec.rtf").string()));
  Run();
  // The whole list is compared: a successful run writes these two lines and nothing between or
  // after them.
  EXPECT_EQ(Progress(), (std::vector<std::string>{"Start", "Exported to RTF document successfully"}));
  // The boxes are stored in the session as the words "true" and "false", including the one that
  // RTF keeps disabled.
  EXPECT_EQ(h_.session.Option(kOptionEnableHtmlTag), "true");
  EXPECT_EQ(h_.session.Option(kOptionAddNumber), "false");
  EXPECT_EQ(reg::GetString(valdo::win::Hive::CurrentUser, kOptionsKey, kLastDocTemplateValue),
            d.GetTemplate()) << "remembered while none was";
  EXPECT_TRUE(Control<QPushButton>(1)->isEnabled()) << "Run is offered again";

  ChooseType(kDocumentTypeHtml);
  Control<QLineEdit>(1278)->setText(QString::fromStdString((folder / "spec-html.htm").string()));
  Run();
  // Looks at the last line alone, so it does not matter whether the lines of the RTF run are still
  // in the list.
  EXPECT_EQ(Progress().back(), "Exported to HTML document successfully");

  std::vector<std::string> texts = OfficeText({folder / "spec.rtf", folder / "spec-html.htm"}, folder / "txt");
  // The full sentence has to be there, which shows that the value replaced the reference and the
  // text around it survived. For HTML the check below asks merely for the summary.
  EXPECT_NE(texts[0].find("Summary: " + summary + " stands here."), std::string::npos) << texts[0];
  EXPECT_EQ(texts[0].find("{DV_"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Package 1"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find(summary), std::string::npos) << texts[1];
}

// Export > RTF runs on the sample and on a new project copied from each base, with the template
// the project comes with; the document LibreOffice reads holds every requirement's ID.
class ShippedProjectDocument : public ::testing::TestWithParam<const char*> {};

// Works on a copy of a shipped project, makes sure that there is something to export, runs the
// dialog and compares the document with what queries on the same file return. The expectations
// come from the project, so they need no change when the sample gets other contents.
TEST_P(ShippedProjectDocument, ExportRtfRunsWithTheProjectsTemplateAndHoldsEveryId) {
  ScriptedBoxes boxes;
  DataHarness h;
  const fs::path folder = valdo::testsupport::NewFolder("shipped");
  const std::string path = (folder / "Project.qtlx").string();
  fs::copy_file(std::string(PROGRAM_FOLDER) + GetParam(), path);
  // A copy can take over the read-only mode of an installed file, and the project must be writable
  // for the requirements added below.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(h.data->Open(path, false));
  // The query prints the count with a line end, hence "0\n". A project that already has
  // requirements is left as it is.
  if (Sqlite(path, "select count(*) from t_object where Object_Type = 'Requirement'") == "0\n") {
    // A new project: its user writes the first requirements.
    auto root = h.data->GetRootPackage();
    // Two names, which is what the check for at least two requirements further down counts on.
    for (const char* name : {"Start within two seconds", "Keep every change"}) {
      auto made = root->GetChildList()->AddNew(tessaly::TypeRequirement).As<tessaly::_Requirement>();
      ASSERT_TRUE(made);
      made->put_Name(name);
      ASSERT_TRUE(made->UpdateWithRelation(false)) << made->GetLastError();
    }
  }
  COutDocumentDialog dialog(*h.data, h.session, kDocumentTypeRtf);
  dialog.m_strToolOptionsKey = kOptionsKey;
  reg::CreateKey(valdo::win::Hive::CurrentUser, kOptionsKey);
  dialog.show();
  auto* templates = dialog.findChild<QComboBox*>("1294");
  ASSERT_TRUE(templates);
  EXPECT_EQ(templates->currentText().toStdString(), "Requirements Document");
  dialog.findChild<QLineEdit*>("1278")->setText(QString::fromStdString((folder / "out.rtf").string()));
  auto* run = dialog.findChild<QPushButton*>("1");
  ASSERT_TRUE(run && run->isEnabled()) << "Run is offered";
  QTest::mouseClick(run, Qt::LeftButton);
  auto* progress = dialog.findChild<QListWidget*>("1280");
  ASSERT_TRUE(progress);
  ASSERT_GE(progress->count(), 1);
  EXPECT_EQ(progress->item(progress->count() - 1)->text().toStdString(), "Exported to RTF document successfully");
  const std::string text = OfficeText({folder / "out.rtf"}, folder / "txt")[0];
  // The document shows each requirement by its element's name, which holds the ID as shown
  // ("REQ00001 - ..."); a SysML project keeps the ID in the tagged value "id" instead.
  const bool idInName = Sqlite(path, "select count(*) from t_objectproperties where Property = 'IsSysML'") == "0\n";
  // The query counts requirements whose name does not contain their ID followed by " - "; instr
  // gives 0 when it finds nothing. For "REQ00001 - Start" with the ID "REQ00001" it gives 1, so
  // the row is not counted and the total stays 0.
  if (idInName)
    EXPECT_EQ(Sqlite(path, "select count(*) from t_object o join t_objectproperties p on p.Object_ID = o.Object_ID "
                           "and p.Property = 'RequirementID' where o.Object_Type = 'Requirement' and instr(o.Name, "
                           "p.Value || ' - ') = 0"),
              "0\n");
  const std::string ids = Sqlite(path, "select Name from t_object where Object_Type = 'Requirement'");
  std::istringstream lines(ids);
  int count = 0;
  // Takes one requirement name per line and looks for the whole name in the document. Counting the
  // lines guards against a query that returned nothing and so checked nothing.
  for (std::string id; std::getline(lines, id); ++count) EXPECT_NE(text.find(id), std::string::npos) << id << "\n" << text;
  EXPECT_GE(count, 2);
  // The template's document: its title block and its table; each public comment under its
  // label, no private one.
  EXPECT_NE(text.find("Requirements Specification"), std::string::npos) << text;
  // In the text LibreOffice writes, the cells of the header row follow one another on lines of
  // their own.
  EXPECT_NE(text.find("Type\nStatus\nPriority\nVersion\nAuthor\n"), std::string::npos) << text;
  // Builds one line per public comment: author, day and a colon, then a tab, then the text. Line
  // breaks inside a note become blanks, so that getline does not split a comment in two.
  std::istringstream comments(Sqlite(path, "select Author || ', ' || substr(CreatedDate, 1, 10) || ':' || char(9) || "
                                           "replace(Note, char(13) || char(10), ' ') from t_object where Object_Type = "
                                           "'Note' and Stereotype = 'Public'"));
  int publicComments = 0;
  for (std::string line; std::getline(comments, line); ++publicComments) {
    // Splits at the tab. "alice, DAY:" before it becomes the label "Comment by alice, DAY:" with a
    // line end, and the text after it must follow directly.
    const std::string label = "Comment by " + line.substr(0, line.find('\t')) + "\n";
    const std::string body = line.substr(line.find('\t') + 1);
    EXPECT_NE(text.find(label + body), std::string::npos) << label << body << "\n" << text;
  }
  // The loop above also passes when there are no comments at all, so the sample, which has one,
  // must show that it ran.
  if (std::string(GetParam()) == "DorvaneSample.qtlx") EXPECT_GE(publicComments, 1) << "the sample's comment";
  // A missing stereotype is turned into an empty one and counts as not public. Empty notes are
  // left out because a search for an empty string succeeds in every text and would fail the check.
  std::istringstream hidden(Sqlite(path, "select Note from t_object where Object_Type = 'Note' and coalesce(Stereotype, "
                                         "'') <> 'Public' and Note <> ''"));
  for (std::string line; std::getline(hidden, line);) EXPECT_EQ(text.find(line), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedProjectDocument,
                         ::testing::Values("DorvaneSample.qtlx", "DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx"),
                         [](const auto& info) {
                           // Test names may not contain a dot, so the file's extension is cut off:
                           // "DorvaneBase.qtlx" becomes "DorvaneBase".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST_F(OutDocument, AFailureIsShownLineByLineAndNoTemplatesBlockRtf) {
  // The tool's registration may have made the key: this case is about a missing one.
  reg::DeleteTree(valdo::win::Hive::CurrentUser, kOptionsKey);
  COutDocumentDialog& d = Dialog(kDocumentTypeRtf);
  // With no template in the project the dialog opens with this single notice already in its list.
  EXPECT_EQ(Progress(), std::vector<std::string>{ResourceString(479)});
  EXPECT_FALSE(Control<QComboBox>(1294)->isEnabled());
  Control<QLineEdit>(1278)->setText("/tmp/x.rtf");
  // A file name is given, so the missing template is what keeps the button disabled.
  EXPECT_FALSE(Control<QPushButton>(1)->isEnabled()) << "no template";

  ChooseType(kDocumentTypeHtml);
  // The parent folder does not exist, which makes the generator fail when it wants to write the
  // file.
  fs::path missing = valdo::testsupport::NewFolder("gone") / "no-folder" / "x.htm";
  Control<QLineEdit>(1278)->setText(QString::fromStdString(missing.string()));
  Run();
  std::vector<std::string> lines = Progress();
  // Three lines at least: the notice about the templates stays at place 0, "Start" follows at 1,
  // and the reason begins at 2.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Start");
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].front(), '(') << lines[i];
    EXPECT_EQ(lines[i].back(), ')') << lines[i];
  }
  // An empty reason would give "()", which is two characters; anything longer carries a text.
  EXPECT_GT(lines[2].size(), 2u) << "the data layer's reason";
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(reg::KeyExists(valdo::win::Hive::CurrentUser, kOptionsKey)) << "a missing key is not made";
  (void)d;
}

TEST_F(OutDocument, AnUnknownSectionOfTheTemplateIsAProgressLine) {
  // The section stands at the top level of the template here, and the project has no other
  // template, so the dialog starts with this one selected.
  Sqlite(path_, "insert into t_document(DocID, DocName, ElementID, StrContent, IsActive) values('{T-C}', 'Chapters', "
                "'VSDOCSTYLE', '{\\rtf1\\ansi [[#chapter]]\\par x\\par [[/chapter]]\\par}', 1)");
  Dialog(kDocumentTypeRtf);
  const fs::path file = valdo::testsupport::NewFolder("chapters") / "c.rtf";
  Control<QLineEdit>(1278)->setText(QString::fromStdString(file.string()));
  Run();
  // The reason arrives as one line in parentheses after "Start", and no success line follows.
  EXPECT_EQ(Progress(),
            (std::vector<std::string>{"Start", "(The document template has an unknown section: chapter)"}));
  EXPECT_FALSE(fs::exists(file));
}

// Export > RTF of a project of 3,000 requirements with the shipped template, as a user runs it:
// every requirement is in the document. How long it took is reported (the benchmark row of
// large projects holds the limit; a loaded machine must not fail a test).
TEST(DocumentJourney, ExportRtfOfThreeThousandRequirementsThroughTheDialog) {
  ScriptedBoxes boxes;
  DataHarness h;
  const std::string path = NewFixture("large", {.packages = 30, .requirements = 3000, .tagsPerRequirement = 6,
                                                .relations = 3000, .historyPerRequirement = 0});
  // Copies the sample's templates into the large project within one Sqlite call, since the
  // attached database is known only to the connection that attached it. IsActive is set to 1
  // whatever the sample holds.
  Sqlite(path, "attach '" + std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx' as sample; insert into "
               "t_document(DocID, DocName, ElementID, StrContent, IsActive) select DocID, DocName, ElementID, "
               "StrContent, 1 from sample.t_document where ElementID = 'VSDOCSTYLE'");
  ASSERT_TRUE(h.data->Open(path, false));
  COutDocumentDialog dialog(*h.data, h.session, kDocumentTypeRtf);
  dialog.m_strToolOptionsKey = kOptionsKey;
  dialog.show();
  ASSERT_EQ(dialog.findChild<QComboBox*>("1294")->currentText().toStdString(), "Requirements Document");
  const fs::path file = valdo::testsupport::NewFolder("large-doc") / "large.rtf";
  dialog.findChild<QLineEdit*>("1278")->setText(QString::fromStdString(file.string()));
  auto* run = dialog.findChild<QPushButton*>("1");
  ASSERT_TRUE(run->isEnabled());
  // The clock covers the click alone, without building the fixture and opening the project. The
  // export runs inside the click, so its result can be read right after it.
  const auto start = std::chrono::steady_clock::now();
  QTest::mouseClick(run, Qt::LeftButton);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto* progress = dialog.findChild<QListWidget*>("1280");
  ASSERT_GE(progress->count(), 1);
  EXPECT_EQ(progress->item(progress->count() - 1)->text().toStdString(), "Exported to RTF document successfully");
  // Uses the project's own converter, so this test runs without LibreOffice.
  const std::string text = valdo::rtf::RtfToPlainText(valdo::testsupport::ReadFile(file));
  // Through the template, not as the outline: its title block, numbered packages, relations.
  for (const char* part : {"Requirements Specification", "1. Package 1", "30. Package 30", "depends on REQ"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // "REQ00001 - " has 11 characters and needs 12 with the closing zero, so 16 are enough for the
  // numbers up to 3000.
  char id[16];
  size_t at = 0;
  for (int i = 1; i <= 3000; ++i) {
    std::snprintf(id, sizeof id, "REQ%05d - ", i);
    // Each search starts at the previous hit, so an ID that stands only before its predecessor is
    // not found. This checks the order along with the presence.
    at = text.find(id, at);
    // ASSERT ends the loop at the first gap; from npos every further search would fail as well and
    // bury the ID that is really missing.
    ASSERT_NE(at, std::string::npos) << id << " in tree order";
  }
  ::testing::Test::RecordProperty("export_seconds", std::to_string(seconds));
  std::printf("Export > RTF of 3,000 requirements: %.2f s (journey limit 5 s on 2 cores)\n", seconds);
  // The time is printed and recorded but never compared in an expectation, so a slow run stays
  // green.
  if (seconds >= 5) std::printf("  over the journey limit on this machine now\n");
}

// Runs both menu commands through a real frame and catches the dialog each one opens, to see that
// command, document type and starting package belong together.
TEST(DocumentOutputCommand, RtfAndHtmlOpenTheDialogForTheirType) {
  QtApartment apartment;
  ScriptedBoxes boxes;
  DorvaneSession session;
  std::string path = NewFixture("cmd");
  CDorvaneData data(session);
  ProgramRegistry registry;
  // The command rows and the registrations are in place before the frame is made with this
  // registry.
  AddShellCommandRows(registry.commands);
  RegisterMainCommands(registry);
  RegisterDocumentOutput(registry);
  // The frame's open restores the member tree's tab through its command, whatever its factory.
  registry.factories.memberTree = [](CMainFrame&) { return std::unique_ptr<TreePage>(); };
  auto frame = dorvane::testing::NewTestFrame(session, data, registry);
  ASSERT_TRUE(frame->OpenProject(path, false));
  for (auto [command, type] : {std::pair{32905u, kDocumentTypeRtf}, std::pair{32775u, kDocumentTypeHtml}}) {
    // Stays -1 when no dialog opens, which matches neither document type and so fails the
    // comparison.
    int seen = -1;
    std::string package;
    // Has to be set before the command runs, because RunCommand does not come back while the modal
    // dialog is open. The callback reads what it needs and rejects the dialog, which lets the
    // command return without an export.
    OnNextModal<COutDocumentDialog>([&](COutDocumentDialog& d) {
      seen = d.GetType();
      package = d.findChild<QLabel*>("1263")->text().toStdString();
      d.reject();
    });
    frame->RunCommand(command);
    EXPECT_EQ(seen, type) << command;
    EXPECT_EQ(package, "Requirements") << "the root without a package chosen in the tree";
  }
  frame.reset();
}

}  // namespace
}  // namespace dorvane
