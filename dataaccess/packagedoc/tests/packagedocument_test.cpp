// The package document: HTML over a three-level fixture compared with a golden file, the
// switches, failures, and the RTF document the modelling tool writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "manager/tlmanager.h"
#include "modeltool/storage/baseproject.h"
#include "package/tests/treebackends.h"
#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "testsupport/sandbox.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Binary mode keeps the byte-order mark and the \r\n line ends that the tests compare. A file that
// can't be opened gives an empty string, so a missing golden file shows up as a mismatch.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The document labels of the text table, as the main program stores them in English.
void StoreLabels() {
  // The first number is the index in LocalizedTextTable. The expected texts below rely on these
  // words, for example 32 for "Purpose of System" and 26 for "User-defined Attributes", so a
  // changed label also changes the golden file.
  const std::vector<std::pair<int, const char*>> labels = {
      {5, "Status"}, {6, "Difficulty"}, {7, "Priority"}, {8, "Risk"}, {9, "Effort"}, {10, "Stability"},
      {11, "Created"}, {12, "Last Updated"}, {17, "Not defined"}, {18, "Detail"}, {19, "Type"}, {20, "Version"},
      {21, "Date Due"}, {22, "Approved by"}, {23, "Lock"}, {24, "Review Required"}, {25, "Files"},
      {26, "User-defined Attributes"}, {27, "Members"}, {28, "Comments"},
      {29, "source requirement list for review"}, {30, "Source Requirement IDs"},
      {31, "Destination Requirement IDs"}, {32, "Purpose of System"}, {33, "Scope of System"}, {34, "Summary"},
      {35, "exists"}, {36, "does not exist"}, {37, "needed"}, {38, "unneeded"}, {41, "Revision"}, {42, "Phase"},
      {47, "Author"}, {48, "Updated By"}, {54, "KeyWords"}};
  for (auto [entry, text] : labels) Globals().LocalizedTextTable[static_cast<size_t>(entry)] = text;
}

// Builds the same small package tree before each test and gives the tests one way to generate and
// read the HTML. Names, notes, status and authors hold <, & and quotes on purpose, so that missing
// or doubled escaping changes the output.
class PackageDocument : public OnBackends<> {
 protected:
  void SetUp() override {
    // The base set-up comes first because the steps below already use fixture_ and the repository.
    OnBackends::SetUp();
    StoreLabels();
    manager_ = valdo::com::MakeCom<TLManager>();
    manager_->SetAuthor("Ann <QA>");
    manager_->FindInfoPackage();
    // The global holds a plain pointer while manager_ keeps the object alive, so TearDown clears
    // the global before it resets manager_.
    Globals().ActiveManager = manager_.Get();
    // The target lies in a new folder and isn't created here; one test relies on its absence to
    // show that nothing was written.
    out_ = (valdo::testsupport::NewFolder("doc") / "out.html").string();

    // Top (position 0) > Mid > Low, a requirement in each of Top and Mid.
    auto top = AddToolPackage(fixture_.rootPackageId, "Top <&\">");
    top->put_Notes("Summary of \"top\"\r\nsecond line");
    top->put_TreePos(0);
    top->Update();
    // The values of GOAL and RANGE come out in the document as the "Purpose of System" and "Scope
    // of System" lines.
    AddPackageTag(*top, "GOAL", "Safe & sound");
    AddPackageTag(*top, "RANGE", "Plant <1>");
    topId_ = top->get_PackageID();
    auto mid = AddToolPackage(topId_, "Mid");
    // Positions 3 and 4 differ from the expected numbers 1 and 1.1 on purpose: numbering follows
    // the order among sibling packages, not the stored tree position.
    mid->put_TreePos(3);
    mid->Update();
    auto low = AddToolPackage(mid->get_PackageID(), "Low");
    low->put_TreePos(4);
    low->Update();
    login_ = AddRequirement(topId_, "Login <a & \"b\">", "001", 1);
    logout_ = AddRequirement(mid->get_PackageID(), "Logout", "002", 1);
    // The connector is added from Logout with Login as its supplier, so the related requirement
    // 001 is expected in Logout's section.
    auto relation = logout_->get_Connectors()->AddNew("", "Dependency").As<tool::IConnector>();
    relation->put_SupplierID(login_->get_ElementID());
    relation->Update();
    // Fixed dates, author, status, version and phase let the output be compared with a stored
    // file. Both requirements get the same values in one statement, after the tree is complete.
    Repository().Execute("update t_object set CreatedDate = '2024-05-01 10:20:30', ModifiedDate = "
                         "'2024-06-02 00:00:00', Author = 'Bob & Co', Status = 'Proposed <new>', "
                         "Version = '1.0', Phase = '1.0' where Object_ID in (" +
                         std::to_string(login_->get_ElementID()) + "," + std::to_string(logout_->get_ElementID()) +
                         ")");
  }
  void TearDown() override {
    Globals().ActiveManager = nullptr;
    manager_.Reset();
    OnBackends::TearDown();
  }

  static void AddPackageTag(tool::IPackage& package, const std::string& name, const std::string& value) {
    auto tag = package.get_Element()->get_TaggedValues()->AddNew(name, "").As<tool::ITaggedValue>();
    tag->put_Value(value);
    tag->Update();
  }

  // The notes become the "Detail" text, with \r\n turned into <br>. The RequirementID tag supplies
  // the number before the name, as in "001 Login".
  ComPtr<tool::IElement> AddRequirement(int64_t package, const std::string& name, const std::string& id,
                                        int32_t tpos) {
    auto e = AddToolElement(package, name, "Requirement", 0, tpos);
    e->put_Notes("First & <second>\r\nthird");
    e->Update();
    auto tag = e->get_TaggedValues()->AddNew("RequirementID", "").As<tool::ITaggedValue>();
    tag->put_Value(id);
    tag->Update();
    return e;
  }

  ComPtr<Package> Top() { return PackageOf(topId_); }

  // The document without its first line's date and time.
  std::string Generate(int32_t options) {
    auto top = Top();
    // EXPECT is used because gtest's ASSERT macros can't return from a function with a result.
    // After a failure the function still reads whatever lies at out_.
    EXPECT_TRUE(top->GenerateDocument(1, out_, options, "")) << top->GetLastError();
    std::string text = ReadFile(out_);
    // The pattern demands the byte-order mark and then eats digits, dashes, colons and spaces up
    // to the user name, leaving "DATE Ann ...". Without the mark nothing is replaced, and
    // expectations that contain DATE fail.
    return std::regex_replace(text, std::regex("^\xEF\xBB\xBF<div align=\"right\">[-0-9: ]+ "), "<div align=\"right\">DATE ");
  }

  ComPtr<TLManager> manager_;
  std::string out_;
  int64_t topId_ = 0;
  ComPtr<tool::IElement> login_, logout_;
};

TEST_P(PackageDocument, ThreeLevelsEscapedMatchTheGoldenFile) {
  std::string golden = ReadFile(std::string(PACKAGEDOC_GOLDEN_DIR) + "/threelevels.html");
  // GUIDs differ from one fixture to the next: each becomes its requirement's name.
  std::string document = Generate(16);
  // Braces are special in a regular expression, so the inner replace puts a backslash before each
  // one: {12AB} becomes \{12AB\}. The outer replace then changes the GUID in anchors and links
  // alike.
  for (auto [element, name] : {std::pair{login_, "LOGIN-GUID"}, std::pair{logout_, "LOGOUT-GUID"}})
    document = std::regex_replace(document, std::regex(std::regex_replace(element->get_ElementGUID(), std::regex("[{}]"), "\\$&")), name);
  // The generated text is kept on a mismatch, so that it can be compared with the golden file by
  // an ordinary diff tool.
  const std::string actual = (valdo::testsupport::SandboxDir() / "threelevels.actual.html").string();
  if (document != golden) std::ofstream(actual, std::ios::binary) << document;
  EXPECT_EQ(document, golden) << "the document is in " << actual;
}

TEST_P(PackageDocument, SwitchesChangeTheTexts) {
  struct Case {
    const char* name;
    int32_t options;
    std::vector<std::string> present, absent;
  };
  // Each case lists fragments that must appear and fragments that must not. With options 0 the
  // absent "<h2>1. Mid" shows that numbering is off; with 32 the absent "First &amp;" shows that
  // the detail stayed raw, while its line break still became <br>.
  const std::vector<Case> cases = {
      {"escaped, unnumbered",
       0,
       {"<h1>Top &lt;&amp;\"&gt;</h1>", "<h2>Mid</h2>", "<h3>Low</h3>", "001 Login &lt;a &amp; \"b\"&gt;",
        "<td>Proposed &lt;new&gt;</td>", "Author: </td><td>Bob &amp; Co</td>", "DATE Ann &lt;QA&gt;</div>"},
       {"<h2>1. Mid"}},
      // Allowing HTML tags leaves the detail alone as typed: names, values and the user stay text.
      {"HTML tags allowed in the detail only", 32,
       {"<h1>Top &lt;&amp;\"&gt;</h1>", "001 Login &lt;a &amp; \"b\"&gt;", "<td>Proposed &lt;new&gt;</td>",
        "DATE Ann &lt;QA&gt;</div>", "Author: </td><td>Bob &amp; Co</td>", "Detail: </td><td>First & <second><br>third</td>"},
       {"<h1>Top <&", "Login <a", "Proposed <new>", "Ann <QA>", "Bob & Co", "First &amp;"}},
      {"numbering", 16, {"<h1>Top &lt;&amp;\"&gt;</h1>", "<h2>1. Mid</h2>", "<h3>1.1. Low</h3>"}, {}},
  };
  // The cases share one output path, so each later run also replaces an existing document.
  for (const Case& c : cases) {
    std::string document = Generate(c.options);
    for (const std::string& p : c.present) EXPECT_NE(document.find(p), std::string::npos) << c.name << ": " << p;
    for (const std::string& a : c.absent) EXPECT_EQ(document.find(a), std::string::npos) << c.name << ": " << a;
  }
}

TEST_P(PackageDocument, LinksOfRelatedRequirementsCarryTheWrittenRequirementsPrefix) {
  // The ID tag sits on Top alone. Bit 64 puts its value before the requirement number, so 002
  // becomes PK-002.
  auto idTag = Repository().GetPackageByID(topId_)->get_Element()->get_TaggedValues()->AddNew("ID", "").As<tool::ITaggedValue>();
  idTag->put_Value("PK-");
  idTag->Update();
  std::string document = Generate(64);
  // Logout lies in Mid, below Top: both take Top's package ID.
  EXPECT_NE(document.find("<h4><a name=\"" + logout_->get_ElementGUID() + "\">PK-002 Logout</a></h4>"),
            std::string::npos);
  // The link sits in Logout's section and points to Login by GUID, the same key the heading
  // anchors use; the visible text has to carry the prefix too.
  EXPECT_NE(document.find("<a href=\"#" + login_->get_ElementGUID() + "\">PK-001</a><br>"), std::string::npos);
}

TEST_P(PackageDocument, DeepPackagesStayH3AndPositionsCountPackagesOnly) {
  auto low = Repository().GetPackageByID(topId_)->get_Packages()->GetByName("Mid").As<tool::IPackage>()
                 ->get_Packages()->GetByName("Low").As<tool::IPackage>();
  // These add a fourth and a fifth level. The heading tag stops at h3, while the number keeps
  // growing by one part per level: 1.1, 1.1.1, 1.1.1.1.
  auto deeper = AddToolPackage(low->get_PackageID(), "Deeper");
  AddToolPackage(deeper->get_PackageID(), "Deepest");
  std::string document = Generate(16);
  EXPECT_NE(document.find("<h3>1.1.1. Deeper</h3>"), std::string::npos);
  EXPECT_NE(document.find("<h3>1.1.1.1. Deepest</h3>"), std::string::npos);
  // Mid is the first package child of Top: number 1.
  EXPECT_NE(document.find("<h2>1. Mid</h2>"), std::string::npos);
  // Only the package at position 0 carries the purpose and scope lines.
  EXPECT_NE(document.find("<p>Purpose of System: Safe &amp; sound<br>Scope of System: Plant &lt;1&gt;<br>Summary: "
                          "Summary of \"top\"<br>second line</p>"),
            std::string::npos);
  EXPECT_NE(document.find("<h2>1. Mid</h2>\r\n<p>Summary: </p>"), std::string::npos);
}

TEST_P(PackageDocument, OtherTypesWriteNothingAndFailuresLeaveTheFileAlone) {
  auto top = Top();
  // Type 2 reports success without creating a file, so a true result alone doesn't mean that a
  // document exists.
  EXPECT_TRUE(top->GenerateDocument(2, out_, 0, ""));
  EXPECT_FALSE(std::filesystem::exists(out_));

  // The temporary stream closes at the end of this statement, so "old" is on disk before the
  // failing run starts.
  std::ofstream(out_) << "old";
  // A non-numeric entry in ExAttributes fails the document while it is built.
  manager_->SetOption("ExAttributes", "60001,abc,");
  // Capturing starts just before the failing call, so that the lines searched below come from that
  // call.
  CapturedDebugOutput log;
  EXPECT_FALSE(top->GenerateDocument(1, out_, 0, ""));
  EXPECT_FALSE(top->GetLastError().empty());
  EXPECT_TRUE(AnyLineContains(log.lines, "Package::GenerateDocument CloseHandler"));
  EXPECT_TRUE(AnyLineContains(log.lines, "Package::GenerateDocument ErrHandler ["));
  EXPECT_EQ(ReadFile(out_), "old");
}

TEST_P(PackageDocument, UserDefinedAttributesNeedTheTrailingComma) {
  // An option named by a number holds an attribute name, and ExAttributes lists such numbers. The
  // chain runs from 60001 to "Owner" to the requirement's tag of that name, whose value fills the
  // row.
  manager_->SetOption("60001", "Owner");
  manager_->SetOption("60002", "Cost");
  login_->get_TaggedValues()->Refresh();
  for (auto [name, value] : {std::pair{"Owner", "Eve & Mo"}, std::pair{"Cost", "3"}}) {
    auto tag = login_->get_TaggedValues()->AddNew(name, "").As<tool::ITaggedValue>();
    tag->put_Value(value);
    tag->Update();
  }
  struct Case {
    const char* option;
    bool rows;
  };
  for (Case c : {Case{"60001,60002,", true}, Case{"60001", false}}) {
    manager_->SetOption("ExAttributes", c.option);
    std::string document = Generate(0);
    // The whole block is one string, so the check also fixes the order of the rows, Owner before
    // Cost, and the escaping of the value "Eve & Mo".
    const std::string block =
        "<p><table border=0><tr><td>User-defined Attributes</td></tr></table><table border=1><tr><td>Owner: "
        "</td><td>Eve &amp; Mo</td></tr><tr><td>Cost: </td><td>3</td></tr></table></p>\r\n";
    EXPECT_EQ(document.find(block) != std::string::npos, c.rows) << c.option;
  }
}

TEST_P(PackageDocument, TheToolWritesAnRtfDocumentTheEngineReadsBack) {
  std::string rtfPath = out_ + ".rtf";
  auto top = Top();
  // Type 0 takes the RTF path and uses the last argument as the template name. ASSERT stops the
  // test here, since the rest needs the file.
  ASSERT_TRUE(top->GenerateDocument(0, rtfPath, 0, "Requirements template")) << top->GetLastError();
  std::string rtf = ReadFile(rtfPath);
  ASSERT_TRUE(valdo::rtf::LooksLikeRtf(rtf));
  std::vector<std::string> warnings;
  valdo::rtf::Document doc = valdo::rtf::ReadRtf(rtf, &warnings);
  EXPECT_TRUE(warnings.empty());
  std::string text = valdo::rtf::DocumentToPlainText(doc);
  // The parts are the names as typed, with no HTML entities, because the reader has already turned
  // the RTF back into plain text.
  for (const char* part : {"Top <&\">", "Summary of \"top\"", "Login <a & \"b\">", "First & <second>", "Mid", "Low",
                           "Logout"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // A package's own requirements come before its child packages: Login of Top, then Mid, then
  // Mid's Logout.
  EXPECT_LT(text.find("Login"), text.find("Mid"));
  EXPECT_LT(text.find("Mid"), text.find("Logout"));

  // An empty path must fail and leave an error text.
  EXPECT_FALSE(top->GenerateDocument(0, "", 0, ""));
  EXPECT_FALSE(top->GetLastError().empty());
}

TEST_P(PackageDocument, TheToolFillsTheTemplatesSectionsAndNamesAnUnknownOne) {
  // The section name replaces %s, which gives "Unknown section appendix" below.
  Globals().LocalizedTextTable[67] = "Unknown section %s";
  // The template text goes straight into a quoted SQL literal, so names and RTF passed here must
  // not contain a single quote.
  auto add = [](const std::string& name, const std::string& rtf) {
    Repository().Execute("insert into t_document(DocID, DocName, ElementID, StrContent, IsActive) values('{T-" + name +
                         "}', '" + name + "', 'VSDOCSTYLE', '" + rtf + "', 1)");
  };
  // The sections nest: package repeats for each package of the tree, requirement for each
  // requirement in it, and relations for each of that requirement's relations.
  add("Numbered", "{\\rtf1\\ansi [[#package]]\\par [[Number]] [[Name]]\\par [[#requirement]]\\par [[ID]] - "
                  "[[Summary]] ([[Status]])\\par [[#relations]]\\par [[Kind]] [[ID]]\\par [[/relations]]\\par "
                  "[[/requirement]]\\par [[/package]]\\par}");
  add("Odd", "{\\rtf1\\ansi [[#package]]\\par [[#appendix]]\\par [[/appendix]]\\par [[/package]]\\par}");
  std::string rtfPath = out_ + ".rtf";
  auto top = Top();
  ASSERT_TRUE(top->GenerateDocument(0, rtfPath, 0, "Numbered")) << top->GetLastError();
  std::string text = valdo::rtf::RtfToPlainText(ReadFile(rtfPath));
  // Top has no number, so its line starts with the name. Marker lines leave no blank lines behind,
  // and Login, the supplier, gets no relation line.
  EXPECT_EQ(text, "Top <&\">\r\n001 - Login <a & \"b\"> (Proposed <new>)\r\n1. Mid\r\n002 - Logout (Proposed "
                  "<new>)\r\nDependency 001\r\n1.1. Low");

  // The first run's file has to go, or the last check couldn't show that the failed run wrote
  // nothing.
  std::filesystem::remove(rtfPath);
  EXPECT_FALSE(top->GenerateDocument(0, rtfPath, 0, "Odd"));
  EXPECT_EQ(top->GetLastError(), "Unknown section appendix");
  EXPECT_FALSE(std::filesystem::exists(rtfPath));
}

// TEST_P bodies run only for an instantiated suite; this line supplies the backends.
VALDO_ON_BOTH_BACKENDS(PackageDocument);

}  // namespace
