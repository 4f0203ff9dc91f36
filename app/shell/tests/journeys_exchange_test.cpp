// Journeys of the matrix, the list exchange and the baselines: relations changed from a matrix
// cell; lists out to CSV and to a workbook and back in; a baseline taken, compared, restored,
// written to a file and read back. The list and baseline journeys run on a project file and on
// a project of the tests' server.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "apptesting.h"
#include "baselines/baselinedialog.h"
#include "baselines/baselineresult.h"
#include "controls/xedit.h"
#include "editor/request.h"
#include "editor/requestdialog.h"
#include "editor/requestoutline.h"
#include "exchange/inoutlistdialog.h"
#include "exchange/inoutlistsettingdialog.h"
#include "journey.h"
#include "matrix/gridview.h"
#include "options/optiondialog.h"
#include "options/optionpage.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "tessaly/types.h"
#include "trees/treedialog.h"
#include "ui/grid/gridcontrol.h"

namespace dorvane::journey_exchange {

namespace fs = std::filesystem;
using journey::Journey;
using journey::TypeInto;
using Records = std::vector<std::vector<std::string>>;

constexpr uint32_t kRequirementsMatrix = 32798, kFileOpen = 57601, kFileClose = 32820, kImportCsv = 32829,
                   kExportCsv = 32774, kExportExcel = 32776, kRequirementList = 32789, kManageBaselines = 32939,
                   kProjectOptions = 32823, kNewRequirement = 32800;
constexpr int kCellAddToColumn = 32917, kCellDelete = 32918;

// The records of a CSV text: fields split at commas outside quotes, doubled quotes as one,
// line ends outside quotes dropped.
Records CsvRecords(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  Records records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !record.empty()) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

// One record as the program writes it: every field quoted, quotes doubled.
std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    line += '"';
    for (char c : fields[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line;
}

// The first sheet of a workbook as LibreOffice reads it, as CSV in UTF-8.
std::string OfficeCsv(const fs::path& workbook, const fs::path& folder) {
  fs::create_directories(folder);
  valdo::win::ProcessOptions options;
  options.workingDirectory = folder.string();
  options.outputFile = (folder / "soffice.txt").string();
  valdo::win::RunProcess({"soffice", "-env:UserInstallation=file://" + (folder / "lo-profile").string(), "--headless",
                          "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir", folder.string(),
                          workbook.string()},
                         std::chrono::seconds(240), options);
  const fs::path csv = folder / workbook.filename().replace_extension(".csv");
  EXPECT_TRUE(fs::exists(csv)) << valdo::testsupport::ReadFile(folder / "soffice.txt");
  return fs::exists(csv) ? valdo::testsupport::ReadFile(csv) : std::string();
}

// A combo box moved by the arrow keys to the entry with that text, as a user picks it.
void Pick(QComboBox& box, const QString& text) {
  box.setFocus();
  QTest::keyClick(&box, Qt::Key_Home);
  for (int i = 0; i < box.count() && box.currentText() != text; ++i) QTest::keyClick(&box, Qt::Key_Down);
  EXPECT_EQ(box.currentText(), text);
}

template <class T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

void Press(QWidget& parent, const char* name) {
  QAbstractButton* button = Child<QAbstractButton>(parent, name);
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->isEnabled()) << name << " is off";
  // A radio or check box takes clicks on its mark and its text only, at its left.
  const bool mark = qobject_cast<QPushButton*>(button) == nullptr;
  QTest::mouseClick(button, Qt::LeftButton, {}, mark ? QPoint(4, button->height() / 2) : button->rect().center());
}

// The widget given the keyboard focus, its window brought in front first: a focus change waits
// for the window's activation, which a loaded machine can give another window first.
void Focus(QWidget& widget) {
  QWidget* window = widget.window();
  if (!window->isActiveWindow()) window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  widget.setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget.hasFocus(); })) << "no focus in " << widget.objectName().toStdString();
}

class ExchangeJourney : public Journey {
 protected:
  fs::path Folder() {
    if (folder_.empty()) folder_ = valdo::testsupport::NewFolder("exchange");
    return folder_;
  }

  // Every row of every table of the project, a line each ("table|row" on the server, the
  // sqlite3 shell's dump of the file).
  std::string Tables() const {
    if (!OnServer()) return Sql(".dump");
    const std::string names = Sql("select table_name from information_schema.tables where table_schema = "
                                  "current_schema() and table_type = 'BASE TABLE' order by 1");
    std::istringstream in(names);
    std::string sql;
    for (std::string t; std::getline(in, t);) {
      if (t.empty()) continue;
      if (!sql.empty()) sql += " union all ";
      sql += "select '" + t + "|' || x::text from " + t + " x";
    }
    return Sql(sql + " order by 1");
  }
  // The lines of the table dump that only one of the two texts holds, for a failure message.
  static std::string Diff(const std::string& before, const std::string& after) {
    return testing::Difference(before, after);
  }

  // The project tree's top node clicked: the project's root package.
  void ClickTreeRoot() {
    auto* tree = dynamic_cast<CTreeDialog*>(Frame()->GetLeftView()->CurrentTree());
    ASSERT_TRUE(tree);
    CDorvaneTreeCtrl& control = *tree->Tree();
    control.scrollToTop();
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, journey::OnNodeText(control, control.model()->index(0, 0)));
  }

  // The first package of the project tree clicked: an import makes its new requirements there.
  void ClickTreePackage() {
    auto* tree = dynamic_cast<CTreeDialog*>(Frame()->GetLeftView()->CurrentTree());
    ASSERT_TRUE(tree);
    CDorvaneTreeCtrl& control = *tree->Tree();
    // The user's click brings the main window forward again after a dialog.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    control.expandAll();
    for (QModelIndex at = control.model()->index(0, 0); at.isValid(); at = control.indexBelow(at)) {
      control.scrollTo(at);
      QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, journey::OnNodeText(control, at));
      if (tessaly::ObjectTypeOf(Frame()->GetLeftView()->GetSelectedElement()) == tessaly::TypePackage) return;
    }
    FAIL() << "no package in the tree";
  }

  // The file dialog the program opens, answered with that path as a user types it.
  static void AnswerFileDialog(QFileDialog& d, const std::string& path) {
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    // Pasted: typed letters would open the name completer's popup, which takes the next click.
    name->setFocus();
    name->setText(QString::fromStdString(path));
    auto* buttons = d.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(buttons);
    QPushButton* ok = buttons->button(d.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                  : QDialogButtonBox::Open);
    ASSERT_TRUE(ok && ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
  }

  // The exchange specification "Every column", made in the editor the list dialog opens: every
  // field it offers, in its order. Answers the captions of the file fields.
  std::vector<std::string> MakeEveryColumnSpecification(CInoutListDialog& d) {
    std::vector<std::string> captions;
    Press(d, "1279");
    RunWithDialog<CInoutListSettingDialog>(
        [&] { Press(d, "1272"); },
        [&](CInoutListSettingDialog& editor) {
          QComboBox* name = Child<QComboBox>(editor, "1068");
          ASSERT_TRUE(name && name->lineEdit());
          TypeInto(name->lineEdit(), "Every column");
          QListWidget* available = Child<QListWidget>(editor, "1281");
          QListWidget* file = Child<QListWidget>(editor, "1282");
          ASSERT_TRUE(available && file && available->count() > 0);
          ASSERT_NO_FATAL_FAILURE(Focus(*available));
          QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, available->visualItemRect(available->item(0)).center());
          QTest::keyClick(available->viewport(), Qt::Key_A, Qt::ControlModifier);
          ASSERT_EQ(available->selectedItems().size(), available->count());
          Press(editor, "1046");
          for (int i = 0; i < file->count(); ++i) {
            std::string caption = file->item(i)->text().toStdString();
            for (const char* mark : {" (Export Only)", " (No Update when Import)"})
              if (size_t at = caption.find(mark); at != std::string::npos) caption.erase(at);
            captions.push_back(caption);
          }
          Press(editor, "1");
          Press(editor, "2");
        });
    QComboBox* spec = Child<QComboBox>(d, "1068");
    if (spec) Pick(*spec, "Every column");
    return captions;
  }

  // One run of the list dialog opened by the command: the exchange specification chosen,
  // direction, key and file set as a user sets them, Run pressed; answers the progress lines.
  std::vector<std::string> RunExchange(uint32_t command, const std::string& path, const char* key = nullptr,
                                       std::vector<std::string>* captions = nullptr) {
    std::vector<std::string> lines;
    const char* menu = "&File";
    // The submenu of the item opened too: its items show their states now.
    for (QMenu* sub : OpenMenu(menu)->findChildren<QMenu*>()) emit sub->aboutToShow();
    ChooseWithDialog<CInoutListDialog>(menu, command, [&](CInoutListDialog& d) {
      if (captions) {
        *captions = MakeEveryColumnSpecification(d);
      } else {
        Press(d, "1279");
        Pick(*Child<QComboBox>(d, "1068"), "Every column");
      }
      // The exchange specification "Every column" is for importing, which reads CSV: the export
      // and its format are chosen again.
      if (command != kImportCsv) Press(d, "1097");
      if (command == kExportExcel) Pick(*Child<QComboBox>(d, "1198"), "Excel");
      if (key) Press(d, key);
      TypeInto(Child<QLineEdit>(d, "1278"), path);
      Press(d, "1");
      lines = d.ProgressLines();
      Press(d, "2");
    });
    return lines;
  }

  // The requirement list of the whole project, in front.
  void ShowRequirementList() {
    ASSERT_NO_FATAL_FAILURE(ClickTreeRoot());
    ASSERT_TRUE(Choose("&List", kRequirementList));
    ASSERT_TRUE(CurrentList());
  }

  // "GUID|ID|summary" of every requirement, ordered by GUID.
  std::string Requirements() const {
    return Sql("select o.tl_guid || '|' || coalesce(p.Value, '') || '|' || o.Name from t_object o left join "
               "t_objectproperties p on p.Object_ID = o.Object_ID and p.Property = 'RequirementID' where "
               "o.Object_Type = 'Requirement' order by o.tl_guid");
  }
  // Per requirement, what a change of it moves: its row, its revisions, its stamps.
  std::string Stamps() const {
    // The date as text: the server's timestamp column takes no empty text.
    return Sql("select o.tl_guid || '|' || o.Name || '|' || coalesce(o.Version, '') || '|' || "
               "coalesce(cast(o.ModifiedDate as text), '') || '|' || (select count(*) from t_objectconstraint c "
               "where c.Object_ID = o.Object_ID) || '|' || "
               "coalesce((select max(Value) from t_objectproperties p where p.Object_ID = o.Object_ID and p.Property = "
               "'LastModifiedDate'), '') from t_object o where o.Object_Type = 'Requirement' order by o.tl_guid");
  }

  void ListsRoundTrip();
  void BaselinesRoundTrip();

  fs::path folder_;
};

// --- Journey 6.

void ExchangeJourney::ListsRoundTrip() {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Every export-only column is passed over on import, as the user agrees each time.
  boxes_->Answer("Unreadable attribute", valdo::win::IDYES);
  boxes_->Answer("Unreadable attribute", valdo::win::IDYES);
  boxes_->Answer("Unreadable attribute", valdo::win::IDYES);
  ASSERT_NO_FATAL_FAILURE(ShowRequirementList());

  const std::string csv = (Folder() / "list.csv").string(), workbook = (Folder() / "list.xlsx").string();
  std::vector<std::string> captions;
  std::vector<std::string> lines = RunExchange(kExportCsv, csv, nullptr, &captions);
  ASSERT_GT(captions.size(), 20u) << "the editor offers the requirement's attributes";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Success for Export."), lines.end()) << lines.back();
  lines = RunExchange(kExportExcel, workbook);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Success for Export."), lines.end()) << lines.back();

  // The CSV: a header of every caption (then the date and the user), a record per requirement.
  const Records records = CsvRecords(valdo::testsupport::ReadFile(csv));
  ASSERT_EQ(records.size(), 31u);
  ASSERT_EQ(records[0].size(), captions.size() + 2);
  EXPECT_EQ(std::vector<std::string>(records[0].begin(), records[0].begin() + captions.size()), captions);
  auto column = [&](const std::string& caption) {
    return static_cast<size_t>(std::find(captions.begin(), captions.end(), caption) - captions.begin());
  };
  const size_t guid = column("GUID"), id = column("ID"), summary = column("Summary");
  ASSERT_LT(guid, captions.size());
  ASSERT_LT(id, captions.size());
  ASSERT_LT(summary, captions.size());
  std::set<std::string> exported;
  for (size_t r = 1; r < records.size(); ++r) {
    ASSERT_EQ(records[r].size(), captions.size()) << "record " << r;
    exported.insert(records[r][guid] + "|" + records[r][id] + "|" + records[r][summary]);
  }
  const std::string stored = Sql(
      "select o.tl_guid || '|REQ' || p.Value || '|' || case when o.Name like 'REQ' || p.Value || ' - %' then "
      "substr(o.Name, length(p.Value) + 7) else o.Name end from t_object o join t_objectproperties p on p.Object_ID "
      "= o.Object_ID and p.Property = 'RequirementID' where o.Object_Type = 'Requirement' order by o.tl_guid");
  std::set<std::string> inProject;
  std::istringstream storedLines(stored);
  for (std::string line; std::getline(storedLines, line);) inProject.insert(line);
  EXPECT_EQ(exported, inProject);

  // LibreOffice reads the workbook: the same header and the same cells as the CSV.
  const Records sheet = CsvRecords(OfficeCsv(workbook, Folder() / "office"));
  ASSERT_EQ(sheet.size(), records.size()) << "LibreOffice read the workbook";
  for (size_t r = 0; r < records.size(); ++r) {
    std::vector<std::string> cells = sheet[r];
    // The sheet has no cell after the last filled one.
    cells.resize(std::max(cells.size(), r == 0 ? captions.size() + 2 : captions.size()));
    const size_t compared = r == 0 ? captions.size() : records[r].size();
    // A cell keeps its line breaks as the workbook's XML reads them back: LF.
    auto lf = [](std::string text) {
      for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
      return text;
    };
    for (size_t c = 0; c < compared; ++c)
      EXPECT_EQ(cells[c], lf(records[r][c])) << "row " << r << " column " << captions[c];
  }

  // Imported back unchanged, by GUID and by ID: nothing in the project changes.
  const std::string before = Tables();
  for (const char* key : {"1288", "1289"}) {
    ASSERT_NO_FATAL_FAILURE(ClickTreePackage());
    lines = RunExchange(kImportCsv, csv, key);
    EXPECT_EQ(lines.back(), "Import finished.");
    for (const std::string& line : lines)
      EXPECT_EQ(line.find("failed"), std::string::npos) << line << " (key " << key << ")";
    const std::string after = Tables();
    EXPECT_TRUE(after == before) << "key " << key << "\n" << Diff(before, after);
  }
  EXPECT_EQ(boxes_->Texts().size(), 2u) << "the export-only question, once per import";

  // Two fields changed in the file: those two requirements change, and nothing else.
  Records edited = records;
  const std::string newSummary = "Changed in the file", newVersion = "9.9";
  const size_t version = column("Version");
  ASSERT_LT(version, captions.size());
  edited[3][summary] = newSummary;
  ASSERT_NE(edited[7][version], newVersion);
  edited[7][version] = newVersion;
  std::string text = "\xEF\xBB\xBF";
  for (const auto& record : edited) text += CsvLine(record) + "\r\n";
  const std::string changed = (Folder() / "changed.csv").string();
  valdo::testsupport::WriteFile(changed, text);
  const std::string stampsBefore = Stamps();
  ASSERT_NO_FATAL_FAILURE(ClickTreePackage());
  lines = RunExchange(kImportCsv, changed, "1288");
  EXPECT_EQ(lines.back(), "Import finished.");
  const std::string stampsAfter = Stamps();
  std::istringstream was(stampsBefore), is(stampsAfter);
  std::map<std::string, std::string> changedRows;
  for (std::string a, b; std::getline(was, a) && std::getline(is, b);)
    if (a != b) changedRows[b.substr(0, b.find('|'))] = b;
  ASSERT_EQ(changedRows.size(), 2u) << Diff(stampsBefore, stampsAfter);
  ASSERT_TRUE(changedRows.count(records[3][guid]) && changedRows.count(records[7][guid]))
      << Diff(stampsBefore, stampsAfter);
  // The stored name carries the ID before the summary.
  EXPECT_NE(changedRows[records[3][guid]].find("|" + records[3][id] + " - " + newSummary + "|"), std::string::npos)
      << changedRows[records[3][guid]];
  EXPECT_NE(changedRows[records[7][guid]].find("|" + newVersion + "|"), std::string::npos);
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement'"), "30");
}

TEST_F(ExchangeJourney, ListsGoOutToCsvAndWorkbookAndComeBackUnchanged_File) { ListsRoundTrip(); }
TEST_F(ExchangeJourney, ListsGoOutToCsvAndWorkbookAndComeBackUnchanged_Server) {
  ASSERT_NO_FATAL_FAILURE(UseServerProject());
  ListsRoundTrip();
}

// --- The list through a spreadsheet: a CSV file opened in LibreOffice Calc and saved there as
// a user saves it, then imported by GUID.

// The CSV file as Calc reads it (UTF-8, every column as text, no formula evaluated) and saves it
// again in the format it was read in: UTF-8 without a byte-order mark, text quoted only where it
// must be, every record as wide as the widest.
std::string CalcSavedCsv(const fs::path& csv, size_t columns, const fs::path& folder) {
  fs::create_directories(folder);
  std::string textColumns;
  for (size_t c = 1; c <= columns; ++c) textColumns += (c > 1 ? "/" : "") + std::to_string(c) + "/2";
  valdo::win::ProcessOptions options;
  options.workingDirectory = folder.string();
  options.outputFile = (folder / "soffice.txt").string();
  // Import: separator, quote, UTF-8, from line 1, the column formats, language, quoted fields as
  // text, no special numbers, ..., formulas not evaluated.
  valdo::win::RunProcess({"soffice", "-env:UserInstallation=file://" + (folder / "lo-profile").string(), "--headless",
                          "--infilter=CSV:44,34,76,1," + textColumns + ",0,true,false,false,false,false,0,false",
                          "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true", "--outdir",
                          folder.string(), csv.string()},
                         std::chrono::seconds(240), options);
  const fs::path saved = folder / csv.filename();
  EXPECT_TRUE(fs::exists(saved)) << valdo::testsupport::ReadFile(folder / "soffice.txt");
  return fs::exists(saved) ? valdo::testsupport::ReadFile(saved) : std::string();
}

TEST_F(ExchangeJourney, AListSavedByASpreadsheetComesBackWithEveryTextAsItWas) {
  // The user's locale is UTF-8, and the program is told no code page of its own.
  const valdo::testsupport::ScopedEnvironment locale("LC_ALL", "C.UTF-8"), setting("VALDO_ANSI_CODEPAGE", "");
  const std::string greek = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";                    // Ωμέγα
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE8\xA6\x81\xE4\xBB\xB6";  // 日本語の要件
  // Requirements of the sample with Greek and Japanese summaries and aliases.
  const std::string mixed = greek + " " + japanese;
  auto setSummary = [&](int offset, const std::string& text) {
    Sql("update t_object set Name = substr(Name, 1, instr(Name, ' - ') + 2) || '" + text + "' where Object_ID = "
        "(select Object_ID from t_object where Object_Type = 'Requirement' and Name like '% - %' order by Object_ID "
        "limit 1 offset " + std::to_string(offset) + ")");
  };
  setSummary(0, mixed);
  setSummary(5, japanese);
  Sql("update t_object set Alias = '" + greek + "' where Object_ID in (select Object_ID from t_object where "
      "Object_Type = 'Requirement' order by Object_ID limit 3)");
  ASSERT_NO_FATAL_FAILURE(Start());
  for (int i = 0; i < 3; ++i) boxes_->Answer("Unreadable attribute", valdo::win::IDYES);
  ASSERT_NO_FATAL_FAILURE(ShowRequirementList());

  // Out to CSV as the dialog offers it: UTF-8, the date and the user on the header.
  const fs::path csv = Folder() / "list.csv";
  std::vector<std::string> captions;
  std::vector<std::string> lines = RunExchange(kExportCsv, csv.string(), nullptr, &captions);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Success for Export."), lines.end()) << lines.back();
  const std::string exported = valdo::testsupport::ReadFile(csv);
  ASSERT_EQ(exported.rfind("\xEF\xBB\xBF", 0), 0u) << "the UTF-8 mark";
  const Records records = CsvRecords(exported);
  ASSERT_EQ(records.size(), 31u);
  ASSERT_EQ(records[0].size(), captions.size() + 2) << "the date and the user";
  ASSERT_NE(exported.find(greek + " " + japanese), std::string::npos);

  // Calc saves it: every record is as wide as the header, the mark is gone, no text changed.
  const fs::path saved = Folder() / "calc" / "list.csv";
  const std::string calc = CalcSavedCsv(csv, captions.size() + 2, saved.parent_path());
  ASSERT_FALSE(calc.empty());
  EXPECT_NE(calc.rfind("\xEF\xBB\xBF", 0), 0u) << "Calc writes no mark";
  const Records calcRecords = CsvRecords(calc);
  ASSERT_EQ(calcRecords.size(), records.size());
  for (size_t r = 1; r < records.size(); ++r) ASSERT_EQ(calcRecords[r].size(), captions.size() + 2) << "record " << r;

  auto column = [&](const std::string& caption) {
    return static_cast<size_t>(std::find(captions.begin(), captions.end(), caption) - captions.begin());
  };
  const size_t guid = column("GUID"), summary = column("Summary");
  ASSERT_LT(guid, captions.size());
  ASSERT_LT(summary, captions.size());

  // Imported back as Calc saved it, by GUID: nothing in the project changes.
  const std::string before = Tables(), requirementsBefore = Requirements();
  ASSERT_NO_FATAL_FAILURE(ClickTreePackage());
  lines = RunExchange(kImportCsv, saved.string(), "1288");
  EXPECT_EQ(lines.back(), "Import finished.");
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    EXPECT_EQ(line.find("invalid syntax"), std::string::npos) << line;
  }
  EXPECT_EQ(Requirements(), requirementsBefore);
  const std::string after = Tables();
  EXPECT_TRUE(after == before) << Diff(before, after);

  // Two summaries changed in Calc's own bytes, a Greek and a Japanese one: those two
  // requirements change, with one revision each, and nothing else.
  size_t greekRow = 0, japaneseRow = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    if (records[r][summary] == mixed) greekRow = r;
    if (records[r][summary] == japanese) japaneseRow = r;
  }
  ASSERT_TRUE(greekRow && japaneseRow);
  // A whole field, quoted or not, as Calc wrote it.
  std::string edited = calc;
  auto replaceField = [&](const std::string& from, const std::string& to) {
    for (const std::string& quote : {std::string(), std::string("\"")}) {
      const std::string field = "," + quote + from + quote + ",";
      const size_t at = edited.find(field);
      if (at == std::string::npos) continue;
      ASSERT_EQ(edited.find(field, at + 1), std::string::npos) << from;
      edited.replace(at, field.size(), "," + quote + to + quote + ",");
      return;
    }
    FAIL() << "no field " << from;
  };
  const std::string greekChanged = mixed + " (" + greek + ")";
  const std::string japaneseChanged = japanese + "\xE3\x80\x81\xE5\xA4\x89\xE6\x9B\xB4";  // 、変更
  ASSERT_NO_FATAL_FAILURE(replaceField(mixed, greekChanged));
  ASSERT_NO_FATAL_FAILURE(replaceField(japanese, japaneseChanged));
  const fs::path changed = Folder() / "calc" / "changed.csv";
  valdo::testsupport::WriteFile(changed, edited);

  const std::string stampsBefore = Stamps();
  ASSERT_NO_FATAL_FAILURE(ClickTreePackage());
  lines = RunExchange(kImportCsv, changed.string(), "1288");
  EXPECT_EQ(lines.back(), "Import finished.");
  const std::string stampsAfter = Stamps();
  std::istringstream was(stampsBefore), is(stampsAfter);
  std::map<std::string, std::pair<std::string, std::string>> changedRows;
  for (std::string a, b; std::getline(was, a) && std::getline(is, b);)
    if (a != b) changedRows[b.substr(0, b.find('|'))] = {a, b};
  ASSERT_EQ(changedRows.size(), 2u) << Diff(stampsBefore, stampsAfter);
  for (const auto& [row, text] : {std::pair{greekRow, greekChanged}, std::pair{japaneseRow, japaneseChanged}}) {
    const auto found = changedRows.find(records[row][guid]);
    ASSERT_NE(found, changedRows.end()) << Diff(stampsBefore, stampsAfter);
    const auto& [old, now] = found->second;
    EXPECT_NE(now.find(" - " + text + "|"), std::string::npos) << now;
    // "GUID|name|version|modified|revisions|last change": one revision more.
    auto revisions = [](const std::string& stamp) {
      std::vector<std::string> parts;
      std::istringstream in(stamp);
      for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
      return parts.size() > 4 ? std::stoi(parts[4]) : -1;
    };
    EXPECT_EQ(revisions(now), revisions(old) + 1) << old << "\n" << now;
  }
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement'"), "30");
  EXPECT_EQ(Sql("select count(*) from t_object where Alias = '" + greek + "'"), "3");
}

// --- Journey 7.

// The texts of a tree's items, depth first.
std::vector<std::string> ItemTexts(QTreeWidget& tree) {
  std::vector<std::string> texts;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    texts.push_back(item->text(0).toStdString());
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < tree.topLevelItemCount(); ++i) walk(tree.topLevelItem(i));
  return texts;
}

// The row of the baseline list with that name clicked.
void SelectBaseline(CBaseline& dialog, const std::string& name) {
  QTreeWidget& list = *dialog.List();
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    if (list.topLevelItem(i)->text(0).toStdString() == name) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(i)).center());
      ASSERT_TRUE(list.topLevelItem(i)->isSelected());
      return;
    }
  FAIL() << "no baseline " << name;
}

// The rows the content of the project is made of: every table but what a baseline's own
// bookkeeping writes and what only moves forward. Left out: the baseline rows and the turnout
// information (the document table); the current baseline's name, which the restore sets; the
// login time the restore's reload stamps, and the modified date that moves with it on the
// information element, which holds it among the options; the counters of row numbers and the
// categories' next requirement IDs, which never go back, so that no number and no ID is handed
// out twice.
std::string Content(const std::string& tables) {
  // A row of the table: a line of the file's dump or of the server's "table|row" list.
  auto rowOf = [](const std::string& line, const std::string& table) {
    return line.rfind("INSERT INTO " + table + " VALUES(", 0) == 0 || line.rfind(table + "|", 0) == 0;
  };
  // A text field of the row, quoted in the dump, bare in the server's row text.
  auto holds = [](const std::string& line, const std::string& field) {
    return line.find(",'" + field) != std::string::npos || line.find("," + field) != std::string::npos;
  };
  std::istringstream in(tables);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (rowOf(line, "t_document") || rowOf(line, "sqlite_sequence")) continue;
    if (rowOf(line, "t_objectproperties") &&
        (holds(line, "BaselineName,") || holds(line, "BaselineName',") ||
         holds(line, "LastLoginDateTime_" + testing::LoginName())))
      continue;
    if (rowOf(line, "t_xref") && holds(line, "DorvaneCategory")) continue;
    if (rowOf(line, "t_object") && holds(line, "##DorvaneInfo##")) {
      // Its dates: created, then modified.
      static const std::regex date("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
      auto dates = std::sregex_iterator(line.begin(), line.end(), date);
      if (dates != std::sregex_iterator() && ++dates != std::sregex_iterator())
        line.replace(static_cast<size_t>(dates->position()), static_cast<size_t>(dates->length()), "(modified)");
    }
    kept += line + "\n";
  }
  return kept;
}

void ExchangeJourney::BaselinesRoundTrip() {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Deleting requirements on and the trash off: the import's delete mark deletes as the Delete
  // command does, and with the trash on it would only move the requirement there.
  ChooseWithDialog<COptionDialog>("T&ools", kProjectOptions, [&](COptionDialog& sheet) {
    sheet.SetActivePage(4);
    OptionPage* page = sheet.Page(4);
    ASSERT_TRUE(page);
    for (const auto& [name, on] : {std::pair{"1127", true}, std::pair{"1192", true}, std::pair{"1181", false}}) {
      auto* box = page->findChild<QCheckBox*>(name);
      ASSERT_TRUE(box && box->isEnabled()) << name;
      if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
      ASSERT_EQ(box->isChecked(), on) << name;
    }
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
  });
  ASSERT_NO_FATAL_FAILURE(ShowRequirementList());
  const std::string csv = (Folder() / "list.csv").string();
  std::vector<std::string> captions;
  RunExchange(kExportCsv, csv, nullptr, &captions);
  const Records records = CsvRecords(valdo::testsupport::ReadFile(csv));
  ASSERT_EQ(records.size(), 31u);
  auto column = [&](const std::string& caption) {
    const size_t at = static_cast<size_t>(std::find(captions.begin(), captions.end(), caption) - captions.begin());
    EXPECT_LT(at, captions.size()) << caption;
    return at;
  };
  const size_t guid = column("GUID"), summary = column("Summary");
  ASSERT_TRUE(guid < captions.size() && summary < captions.size());

  // The program started again: the options set above go into the project at the close, before
  // the baseline is taken, as the restore's reload would write them otherwise.
  Quit();
  ASSERT_NO_FATAL_FAILURE(Start());
  for (int i = 0; i < 4; ++i) boxes_->Answer("Unreadable attribute", valdo::win::IDYES);
  boxes_->Answer("Are you sure you want to delete", valdo::win::IDYES);
  ASSERT_NO_FATAL_FAILURE(ShowRequirementList());

  // A file of the exported records as changed: each record to be written as it is given. The
  // progress lines of the run are kept for the messages of the checks after it.
  std::string progress;
  auto importRecords = [&](const Records& file) {
    std::string text = "\xEF\xBB\xBF";
    for (const auto& record : file) text += CsvLine(record) + "\r\n";
    const std::string path = (Folder() / "changes.csv").string();
    valdo::testsupport::WriteFile(path, text);
    ASSERT_NO_FATAL_FAILURE(ClickTreePackage());
    std::vector<std::string> lines = RunExchange(kImportCsv, path, "1288");
    progress.clear();
    for (const std::string& line : lines) progress += line + "\n";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Import finished.") << progress;
    EXPECT_EQ(progress.find("failed"), std::string::npos) << progress;
  };
  auto storedName = [&](const std::string& requirements, const std::string& of) {
    const size_t at = requirements.find(of + "|");
    if (at == std::string::npos) return std::string("(none)");
    const size_t name = requirements.find('|', at + of.size() + 1) + 1;
    return requirements.substr(name, requirements.find('\n', name) - name);
  };

  // A new baseline.
  ASSERT_TRUE(Choose("&Project", kManageBaselines));
  auto* baselines = qobject_cast<CBaseline*>(Frame()->m_pBaselineWindow.data());
  ASSERT_TRUE(baselines && baselines->isVisible());
  const int rows = baselines->List()->topLevelItemCount();
  const std::string name = "Before the changes", version = "2.0";
  RunWithDialog<CBaseLineNew>([&] { Press(*baselines, "1200"); },
                              [&](CBaseLineNew& d) {
                                TypeInto(d.NameEdit(), name);
                                TypeInto(d.VersionEdit(), version);
                                QTest::mouseClick(d.OkButton(), Qt::LeftButton);
                              });
  ASSERT_EQ(baselines->List()->topLevelItemCount(), rows + 1);
  const std::string atBaseline = Tables();
  const std::string requirementsAtBaseline = Requirements();

  // A requirement changed and one deleted through the list file, one added with the New
  // Requirement command as a user writes one.
  Records changes{records[0], records[3], records[6]};
  const std::string changedTo = "Changed after the baseline", added = "Added after the baseline";
  const std::string changed = records[3][guid], deleted = records[6][guid];
  changes[1][summary] = changedTo;
  changes[2][0] = "-" + changes[2][0];
  ASSERT_NO_FATAL_FAILURE(importRecords(changes));
  ASSERT_NO_FATAL_FAILURE(ClickTreePackage());
  RunWithDialog<QDialog>([&] { ASSERT_TRUE(Choose("&Requirement", kNewRequirement)); },
                         [&](QDialog& dialog) {
                           auto* window = qobject_cast<CRequestDialog*>(&dialog);
                           ASSERT_TRUE(window) << "the requirement window";
                           auto* outline = dynamic_cast<CRequestOutline*>(window->GetRequest()->Page(0));
                           ASSERT_TRUE(outline);
                           TypeInto(outline->Summary(), added);
                           Press(*window, "1");
                         });
  // Each line ends with its line end, the last one too.
  const std::string changedRequirements = Requirements() + "\n";
  EXPECT_NE(changedRequirements.find(" - " + changedTo + "\n"), std::string::npos) << changedRequirements << progress;
  EXPECT_NE(changedRequirements.find(" - " + added + "\n"), std::string::npos) << changedRequirements;
  EXPECT_EQ(changedRequirements.find(deleted + "|"), std::string::npos) << changedRequirements << progress;
  EXPECT_EQ(Sql("select count(*) from t_object where Object_Type = 'Requirement'"), "30");

  // Compared: each change is listed under the requirement's name, in the model or in the
  // baseline.
  ASSERT_NO_FATAL_FAILURE(SelectBaseline(*baselines, name));
  Press(*baselines, "1252");
  QList<CBaselineResult*> results = baselines->findChildren<CBaselineResult*>();
  ASSERT_EQ(results.size(), 1);
  CBaselineResultTree& tree = *results[0]->Frame()->Tree();
  const std::vector<std::string> listed = ItemTexts(tree);
  auto has = [&](const std::string& text) { return std::find(listed.begin(), listed.end(), text) != listed.end(); };
  std::string all;
  for (const std::string& t : listed) all += t + "\n";
  const std::string addedName = Sql("select Name from t_object where Object_Type = 'Requirement' and Name like '%" +
                                    added + "'");
  EXPECT_TRUE(has(storedName(changedRequirements, changed) + "(Changed)") ||
              has(storedName(requirementsAtBaseline, changed) + "(Changed)"))
      << all;
  EXPECT_TRUE(has(storedName(requirementsAtBaseline, deleted) + "(Baseline only)")) << all;
  EXPECT_TRUE(has(addedName + "(Model only)")) << all;
  results[0]->close();

  // Restored: the content is the baseline's, table by table.
  boxes_->Answer("Read Baseline information?", valdo::win::IDYES);
  ASSERT_NO_FATAL_FAILURE(SelectBaseline(*baselines, name));
  Press(*baselines, "1366");
  QApplication::processEvents();
  EXPECT_EQ(Requirements(), requirementsAtBaseline);
  std::string restored = Tables();
  EXPECT_TRUE(Content(restored) == Content(atBaseline)) << Diff(Content(atBaseline), Content(restored));

  // The baseline written to a file.
  const std::string file = (Folder() / "baseline.xml").string();
  ASSERT_NO_FATAL_FAILURE(SelectBaseline(*baselines, name));
  RunWithDialog<QFileDialog>([&] { Press(*baselines, "1368"); }, [&](QFileDialog& d) { AnswerFileDialog(d, file); });
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(valdo::testsupport::ReadFile(file).substr(0, 2), "\xFF\xFE");

  // Another change, then the file read back as a baseline and restored.
  Records again{records[0], records[4]};
  again[1][summary] = "Changed once more";
  ASSERT_NO_FATAL_FAILURE(importRecords(again));
  // Seen from outside at once, not only once the program has ended.
  EXPECT_NE(Requirements().find(" - Changed once more"), std::string::npos) << progress;
  const std::string imported = "From the file";
  RunWithDialog<CBaseLineNew>(
      [&] {
        RunWithDialog<QFileDialog>([&] { Press(*baselines, "1367"); },
                                   [&](QFileDialog& d) { AnswerFileDialog(d, file); });
      },
      [&](CBaseLineNew& d) {
        TypeInto(d.NameEdit(), imported);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
      });
  boxes_->Answer("Turnout information", valdo::win::IDYES);
  boxes_->Answer("Read Baseline information?", valdo::win::IDYES);
  ASSERT_NO_FATAL_FAILURE(SelectBaseline(*baselines, imported));
  Press(*baselines, "1366");
  QApplication::processEvents();
  EXPECT_EQ(Requirements(), requirementsAtBaseline);
  restored = Tables();
  EXPECT_TRUE(Content(restored) == Content(atBaseline)) << Diff(Content(atBaseline), Content(restored));
}

TEST_F(ExchangeJourney, BaselineComparedRestoredWrittenAndReadBack_File) { BaselinesRoundTrip(); }
TEST_F(ExchangeJourney, BaselineComparedRestoredWrittenAndReadBack_Server) {
  ASSERT_NO_FATAL_FAILURE(UseServerProject());
  BaselinesRoundTrip();
}

// --- Journey 5.

// The requirement ID a matrix header shows ("REQ00001 summary").
std::string HeaderId(const valdo::ui::GridControl& grid, int row, int column) {
  const std::string title = grid.GetItemText(row, column).toStdString();
  EXPECT_EQ(title.rfind("REQ", 0), 0u) << title;
  return title.substr(0, title.find(' '));
}

// A consistent copy of a project file (its journal folded in), dumped without what every open
// and close writes.
std::string SettledDump(const std::string& project) {
  const fs::path copy = valdo::testsupport::NewFolder("settled") / fs::path(project).filename();
  testing::RunSqlite(project, ".backup '" + copy.string() + "'");
  return testing::DumpWithoutTheSessionsTraces(copy);
}

TEST_F(ExchangeJourney, MatrixCellChangesARelationAndClosingWithItOpenWritesNothing) {
  const std::string other = (Folder() / "Other.qtlx").string();
  fs::copy_file(project_, other);
  const std::string otherBefore = SettledDump(other);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Choose("&Matrix", kRequirementsMatrix));
  QList<CGridView*> windows = Frame()->findChildren<CGridView*>();
  ASSERT_EQ(windows.size(), 1);
  CGridView& matrix = *windows[0];
  ASSERT_TRUE(matrix.isVisible());
  valdo::ui::GridControl& grid = *matrix.Grid();
  ASSERT_GT(grid.GetRowCount(), 2);

  // "from|to" of every relation between requirements, by their IDs as the sample's scheme shows
  // them ("REQ" and the number).
  const std::string relations =
      "select 'REQ' || a.Value || '|REQ' || b.Value from t_connector c join t_objectproperties a on a.Object_ID = "
      "c.Start_Object_ID and a.Property = 'RequirementID' join t_objectproperties b on b.Object_ID = c.End_Object_ID "
      "and b.Property = 'RequirementID' order by 1";
  const std::string related = Sql(relations);
  int row = 0, column = 0;
  for (int r = 1; r < grid.GetRowCount() && !row; ++r)
    for (int c = 1; c < grid.GetColumnCount() && !row; ++c) {
      const std::string from = HeaderId(grid, r, 0), to = HeaderId(grid, 0, c);
      if (from != to && related.find(from + "|" + to) == std::string::npos &&
          related.find(to + "|" + from) == std::string::npos) {
        row = r;
        column = c;
      }
    }
  ASSERT_NE(row, 0) << "a cell without a relation";
  const std::string from = HeaderId(grid, row, 0), to = HeaderId(grid, 0, column);

  // A right click on the cell, then an item of its popup.
  auto cellCommand = [&](int command) {
    QTimer poll;
    bool chosen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || chosen) return;
      chosen = true;
      QAction* item = menu->findChild<QAction*>(QString::number(command));
      if (!item || !item->isEnabled()) {
        ADD_FAILURE() << "no item " << command;
        menu->close();
        return;
      }
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    poll.start(20);
    grid.scrollTo(grid.model()->index(row - 1, column - 1));
    const QPoint at = grid.CellRect(row, column).center() - grid.viewport()->pos();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, at);
    EXPECT_TRUE(chosen) << "no popup for the cell";
  };
  cellCommand(kCellAddToColumn);
  const std::string added = Sql(relations);
  EXPECT_NE(added.find(from + "|" + to), std::string::npos)
      << from << " -> " << to << "\n" << added << "\n"
      << Sql("select Start_Object_ID, End_Object_ID, Connector_Type from t_connector order by Connector_ID desc limit 2");
  EXPECT_EQ(matrix.GridData().GetItemImage(row, column), 0) << "the cell shows \">\"";
  cellCommand(kCellDelete);
  EXPECT_EQ(Sql(relations), related);
  EXPECT_EQ(matrix.GridData().GetItemImage(row, column), -1);
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});

  // The project closed with the matrix open, then the other opened: neither file changes.
  const std::string first = project_;
  const std::string firstBefore = SettledDump(first);
  ASSERT_TRUE(Choose("&File", kFileClose));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(Frame()->findChildren<CGridView*>().isEmpty()) << "the matrix went with its project";
  ChooseWithDialog<QFileDialog>("&File", kFileOpen, [&](QFileDialog& d) { AnswerFileDialog(d, other); });
  EXPECT_EQ(boxes_->Texts(), std::vector<std::string>{});
  ASSERT_EQ(Frame()->CurrentProject(), other);
  std::string firstAfter = SettledDump(first), otherAfter = SettledDump(other);
  EXPECT_TRUE(firstAfter == firstBefore) << Diff(firstBefore, firstAfter);
  EXPECT_TRUE(otherAfter == otherBefore) << Diff(otherBefore, otherAfter);
  Quit();
  firstAfter = SettledDump(first);
  otherAfter = SettledDump(other);
  EXPECT_TRUE(firstAfter == firstBefore) << Diff(firstBefore, firstAfter);
  EXPECT_TRUE(otherAfter == otherBefore) << Diff(otherBefore, otherAfter);
}

}  // namespace dorvane::journey_exchange
