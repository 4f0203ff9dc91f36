// The rules of the programs the main window starts, without a window: reading the tool
// definitions into their slots, a tool's argument vector, which links go to the bookmark
// viewer, which file items may open, and the log monitor's project line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "apptesting.h"
#include "shell/programs/argumenttokens.h"
#include "shell/programs/customtools.h"
#include "shell/programs/programlinks.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using testing::DebugLines;
using Args = std::vector<std::string>;

// Each test gets a new folder of definitions. CCustomTools reads that folder in its constructor,
// so a test writes its definitions first and builds the tools afterwards.
class ToolDefinitions : public ::testing::Test {
 protected:
  fs::path folder_ = valdo::testsupport::NewFolder("program");
  // Binary mode writes the text byte for byte, so a test decides itself about a byte order mark
  // and line ends. The sub-folder may exist already.
  void Define(const std::string& sub, const std::string& name, const std::string& text) {
    fs::create_directories(folder_ / sub);
    std::ofstream(folder_ / sub / name, std::ios::binary) << text;
  }
  // The file is named after the menu text, so two tools in one sub-folder need different names. An
  // empty shortcut leaves the SHORTCUT line out, which is a different input from "0", written as
  // SHORTCUT=0.
  void Tool(const std::string& sub, const std::string& menu, const std::string& shortcut) {
    Define(sub, menu + ".ini", "MENUNAME=" + menu + "\nEXECFILE=/bin/true\nARGUMENT=$f\n" +
                                   (shortcut.empty() ? "" : "SHORTCUT=" + shortcut + "\n"));
  }
  // Gives "slot:menu name" in the order of GetAt. The callers that cut the text with substr(2)
  // rely on a slot of one digit.
  std::vector<std::string> Menus(const CCustomTools& tools) {
    std::vector<std::string> out;
    for (int i = 0; i < tools.GetCount(); ++i)
      out.push_back(std::to_string(tools.GetAt(i)->GetShortcut()) + ":" + tools.GetAt(i)->GetMenuName());
    return out;
  }
  DebugLines debug_;
};

TEST_F(ToolDefinitions, KeysValuesAndDefaultsAreReadAsWritten) {
  // The text begins with a UTF-8 byte order mark and has CRLF line ends; neither may end up in a
  // name or value. A line is split at its first equals sign, so the name keeps its own " = ". The
  // lower-case menuname does not replace MENUNAME, and the line without an equals sign is passed
  // over.
  Define("conv", "c.ini",
         "\xEF\xBB\xBFMENUNAME=Convert = fast\r\nEXECFILE=conv.sh\r\nARGUMENT=-x $f\r\nARGUMENT=-y $p\r\n"
         "menuname=ignored\r\nno equals sign\r\nSHOWWINDOW=3\r\n");
  // Neither this file nor the next counts: one lacks the .ini ending, the other lies directly in
  // the program folder. The count of 1 below checks both.
  Define("conv", "notes.txt", "MENUNAME=not a definition\nEXECFILE=x\nARGUMENT=y\n");
  std::ofstream(folder_ / "top.ini") << "MENUNAME=not in a sub-folder\nEXECFILE=x\nARGUMENT=y\n";
  CCustomTools tools(folder_.string());
  ASSERT_EQ(tools.GetCount(), 1);
  const CCustomToolItem* tool = tools.GetAt(0);
  EXPECT_EQ(tool->GetMenuName(), "Convert = fast");
  EXPECT_EQ(tool->GetArgument(), "-y $p") << "a later line replaces an earlier one";
  EXPECT_EQ(tool->GetExecDir(), (folder_ / "conv").string());
  // No SHORTCUT line was given, so the tool got the lowest free slot.
  EXPECT_EQ(tool->GetShortcut(), 1);
  EXPECT_EQ(tool->GetShowWindow(), 3);
  // A slot answers to two command numbers ten apart: slot 1 to 30010 and 30020. 30011 belongs to
  // slot 2, which is empty here, and 30030 finds no tool.
  EXPECT_EQ(tools.GetItemByCommand(30010), tool);
  EXPECT_EQ(tools.GetItemByCommand(30020), tool);
  EXPECT_EQ(tools.GetItemByCommand(30011), nullptr);
  EXPECT_EQ(tools.GetItemByCommand(30030), nullptr);
}

TEST_F(ToolDefinitions, TheFirstDefinitionKeepsATakenSlot) {
  Tool("a", "First", "3");
  Tool("b", "Second", "3");
  CCustomTools tools(folder_.string());
  ASSERT_EQ(tools.GetCount(), 1);
  EXPECT_EQ(tools.GetAt(0)->GetShortcut(), 3);
  auto already = debug_.Containing("CCustomTools::CCustomTools already [3][");
  ASSERT_EQ(already.size(), 1u);
  // The order in which the sub-folders are read is not fixed, so either tool may win. The log line
  // has to name the one that lost.
  EXPECT_NE(already[0].find(tools.GetAt(0)->GetMenuName() == "First" ? "Second" : "First"), std::string::npos);
}

TEST_F(ToolDefinitions, ToolsWithoutShortcutTakeTheFreeSlotsInOrder) {
  // Slot 2 is taken by request, which leaves 1 and 3 for the other two. A shortcut of "0" is
  // treated like a missing one.
  Tool("a", "Fixed", "2");
  Tool("b", "Free1", "");
  Tool("c", "Free2", "0");
  CCustomTools tools(folder_.string());
  std::vector<std::string> menus = Menus(tools);
  ASSERT_EQ(menus.size(), 3u);
  EXPECT_EQ(menus[1], "2:Fixed");
  // Which of the two free tools comes first depends on the reading order, so the names are
  // compared as a set and the slots separately.
  EXPECT_EQ(std::set<std::string>({menus[0].substr(2), menus[2].substr(2)}), (std::set<std::string>{"Free1", "Free2"}));
  EXPECT_EQ(menus[0][0], '1');
  EXPECT_EQ(menus[2][0], '3');
}

TEST_F(ToolDefinitions, IncompleteOrOutOfRangeDefinitionsAreDroppedAndLogged) {
  // Three ways to be dropped: no ARGUMENT line, an ARGUMENT without a value, and a slot above 10.
  Define("a", "noarg.ini", "MENUNAME=No argument\nEXECFILE=/bin/true\n");
  Define("b", "emptyarg.ini", "MENUNAME=Empty argument\nEXECFILE=/bin/true\nARGUMENT=\n");
  Tool("c", "Eleven", "11");
  CCustomTools tools(folder_.string());
  EXPECT_EQ(tools.GetCount(), 0);
  // The shorter text also matches the "param error 2" line, so the three lines here include the
  // one counted next.
  EXPECT_EQ(debug_.Containing("CCustomToolItem::CCustomToolItem param error").size(), 3u);
  EXPECT_EQ(debug_.Containing("CCustomToolItem::CCustomToolItem param error 2").size(), 1u);
  EXPECT_EQ(debug_.Containing("CCustomToolItem::CCustomToolItem read start path=[").size(), 3u);
}

TEST_F(ToolDefinitions, AnEleventhToolIsOver) {
  // Ten slots exist, so one of the eleven is left over. The log text is matched only up to
  // "[Tool", because any of them may be the last one read.
  for (int i = 0; i < 11; ++i) Tool("t" + std::to_string(i), "Tool" + std::to_string(i), "");
  CCustomTools tools(folder_.string());
  EXPECT_EQ(tools.GetCount(), 10);
  EXPECT_EQ(debug_.Containing("CCustomTools::CCustomTools over [Tool").size(), 1u);
}

// An expected value of nullopt means the template is rejected as a whole, which differs from an
// empty list of arguments. The name becomes part of the test's name, so it has to be unique and
// free of blanks.
struct ArgumentCase {
  const char* name;
  const char* argumentTemplate;
  std::optional<Args> expected;
};
class ToolArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ToolArguments, AreTokensFirstThenFilledInOnePass) {
  // The values are chosen to go wrong if they were filled in before splitting or searched again: a
  // path with a blank, a guid that contains "$p", a status with quotes. Other attribute names come
  // back in angle brackets, which shows the name that was asked for.
  ToolArgumentValues v;
  v.project = "/p/my project.qtlx";
  v.kind = "requirement";
  v.guid = "{G-$p}";
  v.elementId = "42";
  v.projectGuid = "{P}";
  v.attribute = [](const std::string& name) { return name == "Status" ? std::string("Open \"now\"") : "<" + name + ">"; };
  EXPECT_EQ(BuildToolArguments(GetParam().argumentTemplate, v), GetParam().expected);
}

// Quotes group text even inside a word, so c"d e" becomes "cd e", and an attribute name may hold
// blanks between its percent signs. In "$f -o $f" only the first $f is filled; the second stays as
// text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolArguments,
    ::testing::Values(
        ArgumentCase{"AllLetters", "$f $k $g $e $p", Args{"/p/my project.qtlx", "requirement", "{G-$p}", "42", "{P}"}},
        ArgumentCase{"OnlyTheFirstOccurrence", "$f -o $f", Args{"/p/my project.qtlx", "-o", "$f"}},
        ArgumentCase{"InsertedValuesAreNotSearched", "$g", Args{"{G-$p}"}},
        ArgumentCase{"AttributeWithQuotesStaysOneArgument", "--status=$%Status%", Args{"--status=Open \"now\""}},
        ArgumentCase{"AttributeNameWithBlanks", "$%Last Updated% x", Args{"<Last Updated>", "x"}},
        ArgumentCase{"QuotesGroup", "\"a b\" c\"d e\"", Args{"a b", "cd e"}},
        ArgumentCase{"EmptyQuotedArgument", "\"\" x", Args{"", "x"}},
        ArgumentCase{"LoneDollarStays", "$ $x $", Args{"$", "$x", "$"}},
        ArgumentCase{"UnclosedAttribute", "$%Status", std::nullopt},
        ArgumentCase{"AttributeMarkAtTheEnd", "x $%", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ToolArgumentsWithoutProject, FAndPAreEmpty) {
  ToolArgumentValues v;
  v.kind = "non";
  // The letters without a value become empty text, but what stands around them stays, so "[$f]" is
  // still an argument.
  EXPECT_EQ(BuildToolArguments("[$f] $k [$p]", v), (Args{"[]", "non", "[]"}));
  // The low part is 3 in both numbers and the words differ, so the kind comes from the high part
  // of the id. An id of 0 is "non".
  EXPECT_EQ(ElementKindWord(0x04000003), "comment");
  EXPECT_EQ(ElementKindWord(0x02000003), "requirement");
  EXPECT_EQ(ElementKindWord(0), "non");
}

// documentEnd is the position of the "#", which is also the length of the document's path:
// "/d/spec.doc" has 11 characters. nullopt means the link is not one for the viewer.
struct LinkCase {
  const char* name;
  const char* path;
  std::optional<size_t> documentEnd;
};
class BookmarkLinks : public ::testing::TestWithParam<LinkCase> {};
TEST_P(BookmarkLinks, GoToTheViewer) { EXPECT_EQ(WordBookmarkDocumentEnd(GetParam().path), GetParam().documentEnd); }
// The extension is compared without regard to case. A bookmark alone is not enough, as the pdf row
// shows, and ".doc#x" fails because no file name stands before the extension.
INSTANTIATE_TEST_SUITE_P(Rows, BookmarkLinks,
                         ::testing::Values(LinkCase{"Doc", "/d/spec.doc#Intro", 11},
                                           LinkCase{"DocxInCapitals", "/d/Spec.DOCX#Intro", 12},
                                           LinkCase{"NoBookmark", "/d/spec.docx", std::nullopt},
                                           LinkCase{"OtherExtension", "/d/spec.pdf#page=2", std::nullopt},
                                           LinkCase{"AtTheStartOnly", ".doc#x", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookmarkLinkSplit, IsAtTheLastHash) {
  BookmarkLink l = SplitBookmarkLink("/d/a#b.docx#Intro");
  EXPECT_EQ(l.document, "/d/a#b.docx");
  EXPECT_EQ(l.bookmark, "Intro");
  // The folder keeps its final slash, so a relative name can be appended directly. A server
  // project gives an empty folder although its connection string contains slashes, and so does a
  // bare file name.
  EXPECT_EQ(ProjectFileFolder("/p/shop.qtlx"), "/p/");
  EXPECT_EQ(ProjectFileFolder("Server --- DBType=1;Data Source=/x/y"), "");
  EXPECT_EQ(ProjectFileFolder("shop.qtlx"), "");
}

TEST(FileItems, OnlySafeLinksOpenAndProgramsAskFirst) {
  fs::path folder = valdo::testsupport::NewFolder("items");
  std::ofstream(folder / "notes.txt") << "x";
  std::ofstream(folder / "run.sh") << "#!/bin/sh\n";
  ::chmod((folder / "run.sh").c_str(), 0755);
  std::ofstream(folder / "app.desktop") << "[Desktop Entry]\n";
  const std::string work = folder.string() + "/";
  std::string resolved;
  EXPECT_EQ(ClassifyFileItem("notes.txt", work, &resolved), FileItemAction::OpenFile);
  EXPECT_EQ(resolved, work + "notes.txt") << "relative to the project's folder";
  // An absolute path needs no project folder, and the resolved path may be left out by passing
  // null.
  EXPECT_EQ(ClassifyFileItem(work + "run.sh", "", nullptr), FileItemAction::ConfirmFile);
  // The desktop entry was written without an execute bit and still has to ask first.
  EXPECT_EQ(ClassifyFileItem("app.desktop", work, nullptr), FileItemAction::ConfirmFile);
  EXPECT_EQ(ClassifyFileItem("gone.txt", work, nullptr), FileItemAction::MissingFile);
  for (const char* link : {"http://h/x", "HTTPS://h/x", "ftp://h/x", "mailto:a@b"})
    EXPECT_EQ(ClassifyFileItem(link, work, nullptr), FileItemAction::OpenLink) << link;
  // A file: URL is the local file it names, with the same checks.
  EXPECT_EQ(ClassifyFileItem("file://" + work + "notes.txt", work, &resolved), FileItemAction::OpenFile);
  EXPECT_EQ(resolved, work + "notes.txt");
  // The escape is decoded before the file is judged: run%2Esh is run.sh, so it asks just as the
  // plain path does.
  EXPECT_EQ(ClassifyFileItem("file://" + work + "run%2Esh", "", &resolved), FileItemAction::ConfirmFile);
  EXPECT_EQ(resolved, work + "run.sh");
  EXPECT_EQ(ClassifyFileItem("file:" + work + "gone.txt", "", nullptr), FileItemAction::MissingFile);
  // Refused in turn: another host, a host without a path, a relative path, an encoded zero byte
  // and an escape that is not hexadecimal.
  for (const char* link : {"file://server/share/x.txt", "file://localhost", "file:relative.txt", "file:///a%00b", "file:///a%zz"})
    EXPECT_EQ(ClassifyFileItem(link, work, nullptr), FileItemAction::RefuseLink) << link;
  for (const char* link : {"javascript:alert(1)", "smb://h/x", "vbscript:x", "apt:foo"})
    EXPECT_EQ(ClassifyFileItem(link, work, nullptr), FileItemAction::RefuseLink) << link;
}

TEST(FileItems, OnlyPercentReferencesExpand) {
  // A name the lookup does not know gives nullopt, and its reference then stays in the text as
  // written.
  auto env = [](const std::string& name) -> std::optional<std::string> {
    if (name == "DOCS") return std::string("/home/u/docs");
    return std::nullopt;
  };
  EXPECT_EQ(ExpandPercentReferences("%DOCS%/a.txt", env), "/home/u/docs/a.txt");
  EXPECT_EQ(ExpandPercentReferences("$HOME/~/%NOPE%/50%", env), "$HOME/~/%NOPE%/50%");
  // The first percent sign pairs with the next one to the unknown name " of ". The second sign
  // must still be able to open %DOCS% afterwards.
  EXPECT_EQ(ExpandPercentReferences("100% of %DOCS%", env), "100% of /home/u/docs");
  // Text that is too long gives no result at all, not a shortened one.
  EXPECT_EQ(ExpandPercentReferences(std::string(5000, 'a'), env), std::nullopt);
}

TEST(MonitorLine, MasksThePassword) {
  EXPECT_EQ(LumilogProjectLine(""), "CMainFrame::OnLumilog m_strCurrentFilePath is empty");
  EXPECT_EQ(LumilogProjectLine("/p/a.qtlx"), "CMainFrame::OnLumilog start = /p/a.qtlx");
  // The value is masked up to the next semicolon or the end of the text, so what follows the
  // password, as in the second string, stays readable. The mask has the same length for any
  // password.
  EXPECT_EQ(LumilogProjectLine("S --- DBType=1;User=u;Password=secret"),
            "CMainFrame::OnLumilog start = S --- DBType=1;User=u;Password=xxx");
  EXPECT_EQ(LumilogProjectLine("S --- DBType=1;Password=secret;User=u"),
            "CMainFrame::OnLumilog start = S --- DBType=1;Password=xxx;User=u");
  // The build number is padded to three digits, so 7 is sent as 007.
  EXPECT_EQ(BuildCheckAddress("h.example", 7), "http://h.example/support/checknewbuild.cgi?b=007");
}

}  // namespace
}  // namespace dorvane
