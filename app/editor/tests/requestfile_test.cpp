// The Files page in a real editor over a project file: links stored at once, the order of a
// link without File ID, the red row of a changed file, Open with what is typed, Browse, and
// deletion by path.
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "controls/colorlistctrl.h"
#include "controls/colorref.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "editor/requestfile.h"
#include "listpagefixture.h"
#include "shell/dorvanehint.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {
namespace {

// A COLORREF is laid out as 0x00BBGGRR, so the low byte is red.
constexpr COLORREF kRed = 0x0000FF;

// The tests work the page by its buttons: "1065" begins a new entry, "1082" saves, "1083" deletes,
// "1058" opens and "1049" browses. Results are read from the list, the caught messages and the
// project file.
class FilesTest : public ListPageTest {
 protected:
  CRequestFile& OpenFiles() { return Open<CRequestFile>(Requirement(0)); }
  void Link(CRequestFile& page, const QString& name, const QString& id, const QString& path) {
    // After a save the fields belong to the link just stored, and saving again would change that
    // link. A new entry is begun first unless the page is already in add mode.
    if (!page.Entry().IsAddMode()) Click(page, "1065");
    page.NameEdit()->SetText(name);
    page.FileIdEdit()->SetText(id);
    page.PathEdit()->SetText(path);
    Click(page, "1082");
  }
  COLORREF TextColor(CRequestFile& page, int row) {
    COLORREF text = 0, back = 0;
    page.Links()->GetRowColors(row, &text, &back);
    return text;
  }
  // The file really exists on disk, because the page compares its time with the stored one and the
  // file dialog has to select it.
  std::filesystem::path NewFile(const std::string& name) {
    std::filesystem::path p = valdo::testsupport::NewFolder("links") / name;
    valdo::testsupport::WriteFile(p, "content");
    return p;
  }
};

TEST_F(FilesTest, ANameAndAPathAreRequired) {
  CRequestFile& page = OpenFiles();
  Click(page, "1082");
  page.NameEdit()->SetText("Plan");
  Click(page, "1082");
  Click(page, "1058");
  // One message for each click, and the name is asked for first: Save with empty fields, Save with
  // only a name, then Open without a path.
  EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Please enter name.", "Please enter file path or URL.",
                                                      "Please enter file path or URL."}));
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(Sql("select count(*) from t_objectfiles"), "0");
}

TEST_F(FilesTest, ALinkWithoutFileIdIsStoredAndSortsFirst) {
  CRequestFile& page = OpenFiles();
  Link(page, "Plan", "F-2", NewFile("plan.txt").string().c_str());
  Link(page, "Notes", "", NewFile("notes.txt").string().c_str());
  Link(page, "Budget", "F-1", NewFile("budget.txt").string().c_str());
  EXPECT_TRUE(boxes_.Texts().empty());
  EXPECT_EQ(Sql("select count(*) from t_objectfiles"), "3");
  EXPECT_EQ(Sql("select count(*) from t_objectfiles where FileName like '%notes.txt'"), "1");
  // Sorting by File ID puts the empty one before "F-1" and "F-2", which gives Notes, Budget, Plan.
  // The reload below returns to the order of storing, so the sorting is not kept.
  page.OnListColumnClick(0);
  EXPECT_EQ(Column(page, 1), (QStringList{"Notes", "Budget", "Plan"}));
  EXPECT_EQ(Column(page, 0), (QStringList{"", "F-1", "F-2"}));
  Reload(page);
  EXPECT_EQ(Column(page, 1), (QStringList{"Plan", "Notes", "Budget"})) << "read back in the stored order";
}

TEST_F(FilesTest, AFileChangedAfterItsLinkWasStoredShowsRed) {
  const std::filesystem::path changed = NewFile("changed.txt");
  const std::filesystem::path kept = NewFile("kept.txt");
  CRequestFile& page = OpenFiles();
  Link(page, "Changed", "1", changed.string().c_str());
  Link(page, "Kept", "2", kept.string().c_str());
  EXPECT_NE(TextColor(page, 0), kRed) << "just stored";
  // Two hours ahead is far more than the resolution of file times, so the file surely counts as
  // newer than its link.
  std::filesystem::last_write_time(changed, std::filesystem::file_time_type::clock::now() + std::chrono::hours(2));
  EXPECT_NE(TextColor(page, 0), kRed) << "the colour is decided when the row is written";
  Reload(page);
  EXPECT_EQ(TextColor(page, 0), kRed);
  EXPECT_EQ(TextColor(page, 1), GetSysColorRef(SystemColor::WindowText));
}

TEST_F(FilesTest, OpenHandsOnWhatIsTypedUnchanged) {
  CRequestFile& page = OpenFiles();
  // A fragment after '#', a URL with a blank and '&', and characters a shell would expand. Each
  // must arrive as typed, neither cut, escaped nor expanded.
  const struct {
    const char* typed;
  } rows[] = {{"Report.docx#Intro"}, {"https://example.org/a b?x=1&y=$(id)"}, {"docs/$HOME/`uname`.txt"}};
  for (const auto& r : rows) {
    page.PathEdit()->SetText(r.typed);
    Click(page, "1058");
    EXPECT_EQ(opened_.back(), r.typed);
  }
  EXPECT_EQ(opened_.size(), 3u);
  EXPECT_EQ(Sql("select count(*) from t_objectfiles"), "0") << "opening stores nothing";
}

TEST_F(FilesTest, BrowseSetsThePathKeepsTheOtherFieldsAndMarksTheEntry) {
  const std::filesystem::path chosen = NewFile("chosen.txt");
  CRequestFile& page = OpenFiles();
  Link(page, "Spec", "7", chosen.string().c_str());
  EXPECT_FALSE(page.Entry().IsModified());
  QString title;
  // Queued before the click on Browse, since that click returns only after the dialog has closed.
  // The lambda runs in the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    dialog->selectFile(QString::fromStdString(chosen.string()));
    // Called by name because accept() is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  Click(page, "1049");
  EXPECT_EQ(title, "Select File");
  // Both sides are made canonical, so a symbolic link in the temporary folder's path doesn't count
  // as a difference.
  EXPECT_EQ(std::filesystem::canonical(page.PathEdit()->GetText().toStdString()), std::filesystem::canonical(chosen));
  EXPECT_EQ(page.NameEdit()->GetText(), "Spec");
  EXPECT_EQ(page.FileIdEdit()->GetText(), "7");
  EXPECT_TRUE(page.Entry().IsModified()) << "the same path chosen again counts as a change";

  QTimer::singleShot(0, [] { QMetaObject::invokeMethod(QApplication::activeModalWidget(), "reject"); });
  page.NameEdit()->SetText("Other");
  Click(page, "1049");
  EXPECT_EQ(page.NameEdit()->GetText(), "Other") << "a cancel changes nothing";
}

TEST_F(FilesTest, DeleteFindsTheLinkByItsPath) {
  CRequestFile& page = OpenFiles();
  Link(page, "One", "1", NewFile("one.txt").string().c_str());
  Link(page, "Two", "2", NewFile("two.txt").string().c_str());
  // Storing the two links may have sent hints too; after this only those of the deletion are
  // counted.
  hints_.clear();
  SelectRow(page, 0);
  Click(page, "1083");
  EXPECT_TRUE(boxes_.Texts().empty());
  // The link that went is the one whose path stood in the selected row. The second link stays, in
  // the file as well as in the list.
  EXPECT_EQ(Sql("select count(*) from t_objectfiles where FileName like '%one.txt'"), "0");
  EXPECT_EQ(Sql("select count(*) from t_objectfiles where FileName like '%two.txt'"), "1");
  EXPECT_EQ(Column(page, 1), QStringList{"Two"});
  EXPECT_EQ(page.NameEdit()->GetText(), "One") << "the fields keep their text";
  ASSERT_EQ(hints_.size(), 1u);
  EXPECT_EQ(hints_[0].first, hint::kElementDeleted);
}

TEST_F(FilesTest, ARequirementNotYetStoredWritesNothing) {
  // ID 0 stands for a requirement not yet stored. A link needs a stored owner, so the save adds
  // neither a row to the list nor one to the table.
  CRequestFile& page = Open<CRequestFile>(0);
  Link(page, "Plan", "1", NewFile("plan.txt").string().c_str());
  EXPECT_EQ(page.List()->topLevelItemCount(), 0);
  EXPECT_EQ(Sql("select count(*) from t_objectfiles"), "0");
}

}  // namespace
}  // namespace dorvane::testing
