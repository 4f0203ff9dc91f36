// Documents of a package made through templates, as the program makes them (the library's
// GenerateDocument, then the reference resolution for RTF), read back by LibreOffice and by the
// project's own RTF reader; and the HTML document read back as HTML.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include "apptesting.h"
#include "frametesting.h"
#include "projectharness.h"
#include "platform/rtf/reader.h"
#include "shell/qtapartment.h"
#include "tessaly/attached.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "modeltool/storage/fixture.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace storage = valdo::modeltool::storage;
using namespace dorvane::testing;

// Cuts the line end off a query's output: "abc\n" gives "abc". Text without a line end comes back
// whole, since substr takes npos as "up to the end".
std::string Line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Finds each part after the one before it; "" when all are there in that order, else what is
// missing.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    size_t found = text.find(part, at);
    if (found == std::string::npos) return part;
    // The next search starts behind this hit, so a part listed twice has to stand in the text
    // twice: "a b a" satisfies {"a", "a"}, while {"b", "b"} returns the second "b" as missing.
    at = found + part.size();
  }
  return "";
}

// A fixture of two packages below the root, a package below the first, six requirements with
// types, statuses and priorities of their own, a child requirement, a formatted detail, a
// tagged value, a dependency, a file, and a public and a private comment (these through the
// library, as the program adds them).
class DocumentTemplate : public ::testing::Test {
 protected:
  // The order matters: the rows are written straight into the project file first, then the project
  // is opened, and after that the comments and the file entry are added through the library,
  // because Requirement() needs an open project.
  void SetUp() override {
    path_ = NewFixture("templ", {.packages = 2, .requirements = 6, .tagsPerRequirement = 2, .relations = 0,
                                 .historyPerRequirement = 0});
    // The query's output is text with a line end; stoll stops at the first character that is no
    // digit, so no trimming is needed here.
    const int64_t first = std::stoll(Sqlite(path_, "select Package_ID from t_package where Name = 'Package 1'"));
    const int64_t sub = storage::AddFixturePackage(path_, "Sub", first, 9);
    storage::AddFixtureRequirement(path_, sub, "REQ00007", "REQ00007 - Seventh in the sub-package", 1);
    storage::AddFixtureRequirement(path_, first, "REQ00008", "REQ00008 - Child of the first", 1, Element("REQ00001"));
    // Runs after the two added requirements so that they get values too. The values are built from
    // the element's number: Object_ID 12 becomes "Type12", "Status12", "Prio12" and "V12", so a
    // value printed under the wrong requirement shows up in the comparison.
    Sqlite(path_, "update t_object set Stereotype = 'Type' || Object_ID, Status = 'Status' || Object_ID, pdata2 = "
                  "'Prio' || Object_ID, Version = 'V' || Object_ID, Phase = 'P' || Object_ID, Author = 'Auth' || "
                  "Object_ID where Object_Type = 'Requirement'");
    // The note mixes plain, bold, italic and underlined words, so that the tests can check both
    // the bare text and the format of single runs.
    Sqlite(path_, "update t_object set Note = 'Shall <b>start</b> <i>soon</i> and <u>always</u>.' where Name like "
                  "'REQ00001 %'");
    Sqlite(path_, "insert into t_objectproperties(Object_ID, Property, \"Value\") values(" +
                      std::to_string(Element("REQ00001")) + ", 'Owner', 'Team Blue')");
    // The dependency starts at REQ00002 and ends at REQ00003. The first is therefore expected to
    // print the outgoing relation and the second the incoming one.
    Sqlite(path_, "insert into t_connector(Direction, Connector_Type, Start_Object_ID, End_Object_ID, tl_guid) values("
                  "'Source -> Destination', 'Dependency', " +
                      std::to_string(Element("REQ00002")) + ", " + std::to_string(Element("REQ00003")) +
                      ", '{0C000000-0000-4000-8000-000000000001}')");
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    auto one = Requirement("REQ00001");
    // The text with flag 1 has to appear in the documents and the text with flag 0 must stay out
    // of them; the cases below look for both.
    for (auto [text, flag] : {std::pair{"Reviewed: the start time is fine.", 1}, std::pair{"Private: ask Bob.", 0}}) {
      auto comment = one->GetCommentItemList()->AddNew();
      ASSERT_TRUE(comment);
      comment->put_User("alice");
      comment->put_Detail(text);
      comment->put_StatusFlag(flag);
      ASSERT_TRUE(comment->Update()) << comment->GetLastError();
    }
    auto file = one->GetFileItemList()->AddNew();
    ASSERT_TRUE(file);
    file->put_Name("Timing sheet");
    file->put_Address("https://example.invalid/timing.pdf");
    ASSERT_TRUE(file->Update()) << file->GetLastError();
    // The day is read back from the stored comment instead of from the clock, so the expected
    // labels match even when the test runs across midnight.
    commentDate_ = Line(Sqlite(path_, "select substr(CreatedDate, 1, 10) from t_object where Stereotype = 'Public'"));
    folder_ = valdo::testsupport::NewFolder("docs");
  }

  // The blank before the "%" ends the ID, so "REQ00001" cannot match a longer ID that starts the
  // same way. A name that is not found gives no number and makes stoll throw.
  int64_t Element(const std::string& id) {
    return std::stoll(Sqlite(path_, "select Object_ID from t_object where Name like '" + id + " %'"));
  }
  // Goes from the displayed ID to the element's number, from there to the library's own identifier
  // and then to the object. It works after Open has succeeded.
  valdo::com::ComPtr<tessaly::_Requirement> Requirement(const std::string& id) {
    return h_.data
        ->GetElementByTLAID(h_.data->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement,
                                                                        static_cast<int32_t>(Element(id))))
        .As<tessaly::_Requirement>();
  }
  // Writes the template into the project file even while the project is open; GenerateDocument is
  // then given the same name to pick it.
  void AddTemplate(const std::string& name, const std::string& rtf) {
    Sqlite(path_, "insert into t_document(DocID, DocName, ElementID, StrContent, IsActive) values('{T-" + name +
                      "}', '" + name + "', 'VSDOCSTYLE', '" + rtf + "', 1)");
  }

  // Members are destroyed in reverse order, so the apartment is built before the data harness and
  // outlives it.
  QtApartment apartment_;
  ScriptedBoxes boxes_;
  DataHarness h_;
  std::string path_, commentDate_;
  fs::path folder_;
};

// The shipped template as the sample project holds it.
std::string ShippedTemplate() {
  // The folder and the file name are joined directly, so PROGRAM_FOLDER has to end with a
  // separator.
  return Sqlite(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx",
                "select StrContent from t_document where DocName = 'Requirements Document'");
}

// Generates one document per template, resolves its references, has LibreOffice turn the whole
// batch into text and checks that text. Templates that print the detail get a second check of the
// run formats with the project's reader.
TEST_F(DocumentTemplate, EachTemplateMakesTheDocumentLibreOfficeReads) {
  std::string shipped = ShippedTemplate();
  // The fields the fixture gave each requirement carry its element's number.
  auto n = [&](const char* id) { return std::to_string(Element(id)); };
  // Guards the "shipped" case: if the query found no template, the test stops here and not later
  // with a puzzling text difference.
  ASSERT_TRUE(valdo::rtf::LooksLikeRtf(shipped)) << shipped;
  const std::string comment = "Reviewed: the start time is fine.";
  struct Case {
    std::string name, rtf;
    std::vector<std::string> inOrder;  // in the text LibreOffice reads, in this order
    std::vector<std::string> absent;
    std::string boldText;  // a run the project's reader finds bold
  };
  // A template without sections contributes nothing of its own: "Letterhead" must be absent and
  // the plain outline appears, with its own comment label "Comment (alice, ...)". The root gets no
  // package number, so the shipped case forbids "0. ", and the nested case forbids "
  // Requirements", which is how "[[Number]] [[Name]]" would print a root with an empty number.
  // Absent "[[" means that no field was left unfilled, and absent "{DV_" that the references were
  // resolved.
  const std::vector<Case> cases = {
      {"no sections", "{\\rtf1\\ansi Letterhead only\\par}",
       {"Requirements", "Package 1", "REQ00001 - Requirement 1", "Shall start soon and always.",
        "Comment (alice, " + commentDate_ + ")", comment, "REQ00008 - Child of the first", "REQ00002", "REQ00003",
        "Sub", "REQ00007", "Package 2", "REQ00004", "REQ00005", "REQ00006"},
       {"Private: ask Bob.", "Letterhead"},
       ""},
      {"shipped", shipped,
       {"Requirements", "Requirements Specification", "1. Package 1", "REQ00001 - Requirement 1", "Type", "Status",
        "Priority", "Version", "Author", "Type" + n("REQ00001"), "Status" + n("REQ00001"), "Prio" + n("REQ00001"), "V" + n("REQ00001"), "Auth" + n("REQ00001"), "Shall start soon and always.",
        "File: Timing sheet https://example.invalid/timing.pdf", "Comment by alice, " + commentDate_ + ":", comment,
        "REQ00008 - Child of the first", "REQ00002 - Requirement 2", "Type" + n("REQ00002"), "Status" + n("REQ00002"), "Prio" + n("REQ00002"),
        "depends on REQ00003 - Requirement 3", "REQ00003 - Requirement 3", "is needed by REQ00002 - Requirement 2",
        "1.1. Sub", "REQ00007 - Seventh in the sub-package", "2. Package 2", "REQ00004 - Requirement 4", "Type" + n("REQ00004"),
        "Status" + n("REQ00004"), "Prio" + n("REQ00004"), "REQ00005", "REQ00006"},
       {"Private: ask Bob.", "[[", "]]", "0. "},
       "start"},
      {"nested packages and child requirements",
       "{\\rtf1\\ansi [[#package]]\\par [[Number]] [[Name]]\\par [[#requirement]]\\par [[ID]] - [[Summary]]\\par "
       "[[/requirement]]\\par [[/package]]\\par}",
       {"Requirements", "1. Package 1", "REQ00001 - Requirement 1", "REQ00008 - Child of the first",
        "REQ00002 - Requirement 2", "REQ00003 - Requirement 3", "1.1. Sub", "REQ00007 - Seventh", "2. Package 2",
        "REQ00004", "REQ00005", "REQ00006"},
       {"Reviewed", "Private", " Requirements"},
       ""},
      {"a field per kind",
       "{\\rtf1\\ansi [[#head]]\\par H [[Project]] / [[Package]] / [[Date]] / [[User]]\\par [[/head]]\\par "
       "[[#package]]\\par [[#requirement]]\\par R [[ID]]|[[Summary]]|[[Type]]|[[Status]]|[[Priority]]|[[Version]]|"
       "[[Phase]]|[[Author]]|[[Created]]|[[Modified]]|[[tag:Owner]]|[[tag:RequirementID]]\\par D [[Detail]]\\par "
       "[[#relations]]\\par O [[Kind]] [[ID]]\\par [[/relations]]\\par [[#incoming]]\\par I [[Kind]] [[ID]]\\par "
       "[[/incoming]]\\par [[#comments]]\\par C [[Author]] [[Date]] [[Text]]\\par [[/comments]]\\par [[#files]]\\par "
       "F [[Name]] [[Address]]\\par [[/files]]\\par [[/requirement]]\\par [[/package]]\\par}",
       {"H templ / Requirements / ", " / " + LoginName(),
        "R REQ00001|Requirement 1|Type" + n("REQ00001") + "|Status" + n("REQ00001") + "|Prio" + n("REQ00001") + "|V" +
            n("REQ00001") + "|P" + n("REQ00001") + "|Auth" + n("REQ00001") + "|" + Line(Sqlite(path_,
            "select substr(CreatedDate, 1, 10) from t_object where Name like 'REQ00001 %'")),
        "|Team Blue|REQ00001", "D Shall start soon and always.", "C alice " + commentDate_ + " " + comment,
        "F Timing sheet https://example.invalid/timing.pdf", "R REQ00008", "R REQ00002", "O Dependency REQ00003", "R REQ00003",
        "I Dependency REQ00002"},
       {"Private", "[["},
       "start"},
      {"a requirement reference",
       "{\\rtf1\\ansi [[#package]]\\par [[#requirement]]\\par [[ID]] is \\{DV_Summary\\} (\\{DV_Status\\})\\par "
       "[[/requirement]]\\par [[/package]]\\par}",
       {"REQ00001 is Requirement 1 (Status" + n("REQ00001") + ")", "REQ00008 is Child of the first", "REQ00002 is Requirement 2"},
       {"{DV_"},
       ""},
  };
  std::vector<fs::path> files;
  auto root = h_.data->GetRootPackage();
  ASSERT_TRUE(root);
  for (const Case& c : cases) {
    AddTemplate(c.name, c.rtf);
    // The file is named after its position, 0.rtf, 1.rtf and so on, and the same position later
    // links the case, the file and the converted text.
    fs::path file = folder_ / (std::to_string(files.size()) + ".rtf");
    // The first 0 is the RTF document type and the second means no option bits. ASSERT stops at
    // the first failure, because a missing file would leave the batch below incomplete.
    ASSERT_TRUE(root->GenerateDocument(0, file.string(), 0, c.name)) << c.name << ": " << root->GetLastError();
    // As the dialog goes on after a generation.
    EXPECT_TRUE(h_.data->ReplaceTermReferences(file.string(), false));
    files.push_back(file);
  }
  // One conversion for all files instead of one per case; texts[i] is taken as the text of
  // files[i] and thus of cases[i].
  std::vector<std::string> texts = OfficeText(files, folder_ / "txt");
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string& text = texts[i];
    EXPECT_EQ(MissingInOrder(text, c.inOrder), "") << c.name << ":\n" << text;
    for (const std::string& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.name << ": " << a << "\n" << text;
    // A comment is no requirement: its text stands only once, under its label.
    size_t at = text.find(comment);
    // A case that prints no comments has nothing to compare. Otherwise the second search starts
    // one character behind the first hit and must come back empty.
    if (at != std::string::npos) EXPECT_EQ(text.find(comment, at + 1), std::string::npos) << c.name;
    if (c.boldText.empty()) continue;
    valdo::rtf::Document doc = valdo::rtf::ReadRtf(valdo::testsupport::ReadFile(files[i]));
    // Four signs are gathered over all runs of the document. "start", "soon" and "always" must
    // each be a run of exactly that word, so a format that spills over onto the neighbouring
    // blanks fails, and "Shall " must stand in a run that is not bold.
    bool bold = false, italic = false, underline = false, plainAround = false;
    for (const valdo::rtf::Paragraph* p : valdo::rtf::AllParagraphs(doc))
      for (const valdo::rtf::Run& r : p->runs) {
        bold = bold || (r.text == c.boldText && r.format.bold);
        italic = italic || (r.text == "soon" && r.format.italic && !r.format.bold);
        underline = underline || (r.text == "always" && r.format.underline && !r.format.bold);
        plainAround = plainAround || (r.text.find("Shall ") != std::string::npos && !r.format.bold);
      }
    EXPECT_TRUE(bold && italic && underline && plainAround) << c.name << ": the detail keeps its formats";
  }
}

// The template itself sets no indent, so a difference in the left indent can come from nothing but
// the nesting of the requirements. The raw generated file is enough here, as it holds no
// references to resolve.
TEST_F(DocumentTemplate, ChildRequirementsStandFurtherIn) {
  AddTemplate("Nested", "{\\rtf1\\ansi [[#package]]\\par [[#requirement]]\\par [[ID]]\\par [[/requirement]]\\par "
                        "[[/package]]\\par}");
  fs::path file = folder_ / "nested.rtf";
  ASSERT_TRUE(h_.data->GetRootPackage()->GenerateDocument(0, file.string(), 0, "Nested"));
  valdo::rtf::Document doc = valdo::rtf::ReadRtf(valdo::testsupport::ReadFile(file));
  std::map<std::string, int> indent;
  // Paragraphs are keyed by the text of their first run, here the ID. Empty paragraphs have no
  // first run and are skipped.
  for (const valdo::rtf::Paragraph* p : valdo::rtf::AllParagraphs(doc))
    if (!p->runs.empty()) indent[p->runs[0].text] = p->format.leftIndent;
  EXPECT_EQ(indent["REQ00001"], 0);
  EXPECT_GT(indent["REQ00008"], indent["REQ00001"]) << "the child of REQ00001";
  EXPECT_EQ(indent["REQ00002"], 0);
}

// The faulty section lies inside a known one, so the check has to reach nested sections too. The
// message gives the bare name, "chapter", without the brackets and the "#".
TEST_F(DocumentTemplate, AnUnknownSectionFailsAndNamesIt) {
  AddTemplate("Chapters", "{\\rtf1\\ansi [[#package]]\\par [[#chapter]]\\par x\\par [[/chapter]]\\par [[/package]]\\par}");
  fs::path file = folder_ / "chapters.rtf";
  auto root = h_.data->GetRootPackage();
  EXPECT_FALSE(root->GenerateDocument(0, file.string(), 0, "Chapters"));
  EXPECT_EQ(root->GetLastError(), "The document template has an unknown section: chapter");
  EXPECT_FALSE(fs::exists(file)) << "no document of a template that cannot be filled";
}

// The HTML of a requirement named with a "<", a comment with markup characters and a detail
// that holds a bold tag, with "Allow HTML tags" set and clear.
TEST_F(DocumentTemplate, HtmlKeepsEveryTextAsTypedAndTheDetailsTagsOnlyWhenAllowed) {
  // The name holds a "<" that starts no tag. Written unescaped, it could swallow the text after it
  // when the page is read as HTML.
  auto one = Requirement("REQ00001");
  one->put_Name("Latency <2 s");
  ASSERT_TRUE(one->UpdateWithRelation(false)) << one->GetLastError();
  auto comment = one->GetCommentItemList()->AddNew();
  comment->put_User("bob");
  comment->put_Detail("a & b <c>");
  comment->put_StatusFlag(1);
  ASSERT_TRUE(comment->Update());
  // The detail as a user types "<b>x</b>" into it: the stored note keeps the characters.
  Sqlite(path_, "update t_object set Note = '&lt;b&gt;x&lt;/b&gt;' where Name like 'REQ00001 %'");
  // The row was changed behind the library's back, so the object has to load it again. The next
  // line then makes sure that the escaped note arrives as the typed characters "<b>x</b>".
  one->Refresh();
  ASSERT_EQ(one->GetAttributeString(624), "<b>x</b>");

  // 32 is kDocumentOptionHtmlTags and 0 sets no option. Both passes use the same data, so a
  // difference in the page comes from that bit.
  for (int32_t bits : {32, 0}) {
    SCOPED_TRACE(bits);
    fs::path file = folder_ / ("page" + std::to_string(bits) + ".htm");
    auto root = h_.data->GetRootPackage();
    ASSERT_TRUE(root->GenerateDocument(1, file.string(), bits, "")) << root->GetLastError();
    // Reading the page with an HTML parser compares what a reader sees: "&lt;" in the source comes
    // back as "<", whatever way the generator chose to escape it.
    QTextDocument html;
    html.setHtml(QString::fromStdString(valdo::testsupport::ReadFile(file)));
    const std::string text = html.toPlainText().toStdString();
    EXPECT_NE(text.find("REQ00001 Latency <2 s"), std::string::npos) << text;
    EXPECT_NE(text.find("a & b <c>"), std::string::npos) << text;
    EXPECT_NE(text.find(LoginName()), std::string::npos);
    // The detail cell: the first table after the heading, its first row's second cell.
    const QTextBlock heading = html.find("Latency <2 s").block();
    ASSERT_TRUE(heading.isValid());
    QTextTable* table = nullptr;
    // Walks the blocks behind the heading until one lies inside a table; currentTable gives null
    // outside of tables. Without a table the loop ends at the last block and the ASSERT reports
    // it.
    for (QTextBlock b = heading.next(); b.isValid() && !table; b = b.next()) table = QTextCursor(b).currentTable();
    ASSERT_TRUE(table);
    const QTextTableCell cell = table->cellAt(0, 1);
    std::string cellText;
    bool boldX = false;
    // A fragment is a stretch of text in one format. Joining them gives the cell's whole text,
    // while the bold test looks for a fragment that is exactly "x".
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
      for (QTextBlock::iterator f = it.currentBlock().begin(); !f.atEnd(); ++f) {
        const QTextFragment fragment = f.fragment();
        cellText += fragment.text().toStdString();
        boldX = boldX || (fragment.text() == "x" && fragment.charFormat().fontWeight() >= QFont::Bold);
      }
    // With the bit set the typed tag works as markup, leaving a bold "x". Without it the eight
    // characters "<b>x</b>" are shown as they were typed, in normal weight.
    if (bits == 32) {
      EXPECT_EQ(cellText, "x");
      EXPECT_TRUE(boldX) << "the detail's <b> is a bold element";
    } else {
      EXPECT_EQ(cellText, "<b>x</b>");
      EXPECT_FALSE(boldX);
    }
  }
}

}  // namespace
}  // namespace dorvane
