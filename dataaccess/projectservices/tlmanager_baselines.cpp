// The manager's baselines: those the tool keeps in t_document (each of the requirements root
// package with a companion of the trash package, found again by its [Version] = the main
// row's DocID) and those saved as XMI files (the root package's at the path, the trash
// package's beside it with ".#trash#" appended, when there is one), and the comparison of a
// baseline written as a UTF-16 file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <pugixml.hpp>

#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/element.h"
#include "modeltool/project_interface.h"
#include "open/userinterface.h"
#include "platform/text/utf.h"

namespace tessaly {

namespace {

using GlobalFunctions::EscapeSQLString;

// Part of the tool's merge contract: restore everything of the baseline.
constexpr const char* kRestoreAllInstruction =
    "<Merge><MergeItem guid=\"RestoreAll\" changed=\"true\" baselineOnly=\"true\" modelOnly=\"true\" "
    "moved=\"true\" fullRestore=\"false\" /></Merge>";
// The DocName of a trash companion row and the version of a new main row until it is named.
constexpr const char* kTrashCompanionName = "DorvaneTrash";
constexpr const char* kUnnamedVersion = "-----";
constexpr const char* kTrashFileSuffix = ".#trash#";

std::string Literal(const std::string& text) { return "'" + EscapeSQLString(text) + "'"; }

tool::IPackage& Required(const com::ComPtr<tool::IPackage>& package) {
  if (!package) Raise(kErrObjectNotSet);
  return *package;
}

// A restore replaces package content: every file it reads is checked before the first import, so
// that a damaged companion leaves the project as it was rather than half restored.
void CheckXmiFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Raise(75, "The XMI file \"" + path + "\" cannot be read.");
  // Read whole, not character by character: the file holds the whole package.
  in.seekg(0, std::ios::end);
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) Raise(75, "The XMI file \"" + path + "\" cannot be read.");
  pugi::xml_document doc;
  // As the tool reads it: UTF-16 with or without a byte-order mark, or UTF-8.
  pugi::xml_encoding encoding = pugi::encoding_auto;
  const bool bom = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
  if (!bom && bytes.size() >= 2 && bytes[0] == '<' && bytes[1] == '\0') encoding = pugi::encoding_utf16_le;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding);
  if (!parsed) Raise(75, "The file \"" + path + "\" is no XMI file: " + parsed.description() + ".");
  if (!doc.select_node("//UML:Model")) Raise(75, "The XMI file \"" + path + "\" holds no model.");
}

// Unlocks the trash package's element for a change of its content and locks it again on every
// way out, a failure included, so that the trash never stays open to changes.
class TrashUnlocked {
 public:
  explicit TrashUnlocked(tool::IPackage& trash, bool refresh) : element_(trash.get_Element()) {
    if (!element_) Raise(kErrObjectNotSet);
    element_->put_Locked(false);
    if (refresh) element_->Refresh();
  }
  ~TrashUnlocked() {
    try {
      element_->put_Locked(true);
    } catch (...) {
      WriteErrorLine("TLManager::TrashUnlocked", CurrentFailure());
    }
  }
  TrashUnlocked(const TrashUnlocked&) = delete;
  TrashUnlocked& operator=(const TrashUnlocked&) = delete;

 private:
  com::ComPtr<tool::IElement> element_;
};

com::ComPtr<tool::IProjectInterface> ProjectInterface() {
  com::ComPtr<tool::IProjectInterface> project = Repository().GetProjectInterface();
  if (!project) Raise(kErrObjectNotSet);
  return project;
}

// The first column of the first row of the tool's answer; nullopt when it does not parse.
std::optional<std::string> FirstValueOf(const std::string& sql) {
  std::string xml = Repository().SQLQuery(sql);
  try {
    GlobalFunctions::QueryResult result = GlobalFunctions::LoadQueryResult(xml, sql);
    return std::string(result.Data().first_child().first_child().text().get());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::string TLManager::GetBaselineList() {
  return ProjectInterface()->GetBaselines(Required(RootPackage).get_PackageGUID(), "");
}

std::string TLManager::GetBaselineGUID(const std::string& elementGUID, const std::string& docName,
                                       const std::string& version) {
  std::string sql = "select DocID from t_document where ElementID = " + Literal(elementGUID);
  if (!docName.empty()) sql += " and DocName = " + Literal(docName);
  if (!version.empty()) sql += " and [Version] = " + Literal(version);
  sql += " order by DocDate desc";
  std::optional<std::string> docId = FirstValueOf(sql);
  if (!docId) {
    TraceLog("TLManager::GetBaselineGUID XML parse Error");
    last_.Set("XML parse Error");
    return {};
  }
  return *docId;
}

std::string TLManager::CreateBaseline(const std::string& sName, const std::string& sVersion,
                                      const std::string& sNotes) {
  return Guard(Handler{"TLManager::CreateBaseline", &last_}, std::string(), [&] {
    tool::IPackage& root = Required(RootPackage);
    com::ComPtr<tool::IProjectInterface> project = ProjectInterface();
    Repository().PreparePackage(root.get_PackageID());
    if (!project->CreateBaseline(root.get_PackageGUID(), kUnnamedVersion, sNotes)) return std::string();
    std::string docId = GetBaselineGUID(root.get_PackageGUID(), root.get_Name(), kUnnamedVersion);
    Repository().Execute("update t_document set DocName = " + Literal(sName) + ", [Version] = " + Literal(sVersion) +
                         " where DocID = " + Literal(docId));
    tool::IPackage& trash = Required(Globals().TrashPackage);
    {
      TrashUnlocked open(trash, false);
      Repository().PreparePackage(trash.get_PackageID());
      project->CreateBaseline(trash.get_PackageGUID(), docId, sNotes);
    }
    Repository().Execute("update t_document set DocName = '" + std::string(kTrashCompanionName) +
                         "' where ElementID = " + Literal(trash.get_PackageGUID()) +
                         " and [Version] = " + Literal(docId));
    return docId;
  });
}

bool TLManager::ReadBaseline(const std::string& sGUID) {
  return Guard(Handler{"TLManager::ReadBaseline", &last_}, false, [&] {
    tool::IPackage& root = Required(RootPackage);
    com::ComPtr<tool::IProjectInterface> project = ProjectInterface();
    TraceLog("TLManager::ReadBaseline DEBUG 1");
    project->DoBaselineMerge(project->GUIDtoXML(root.get_PackageGUID()), project->GUIDtoXML(sGUID),
                             kRestoreAllInstruction, "");
    TraceLog("TLManager::ReadBaseline DEBUG 2");
    tool::IPackage& trash = Required(Globals().TrashPackage);
    std::string companion = GetBaselineGUID(trash.get_PackageGUID(), "", sGUID);
    TraceLog("TLManager::ReadBaseline DEBUG 3");
    if (!companion.empty()) {
      TrashUnlocked open(trash, true);
      project->DoBaselineMerge(project->GUIDtoXML(trash.get_PackageGUID()), project->GUIDtoXML(companion),
                               kRestoreAllInstruction, "");
    }
    TraceLog("TLManager::ReadBaseline DEBUG 4");
    return true;
  });
}

bool TLManager::DeleteBaseline(const std::string& sGUID) {
  return Guard(Handler{"TLManager::DeleteBaseline", &last_}, false, [&] {
    com::ComPtr<tool::IProjectInterface> project = ProjectInterface();
    project->DeleteBaseline(sGUID);
    tool::IPackage& trash = Required(Globals().TrashPackage);
    std::string companion = GetBaselineGUID(trash.get_PackageGUID(), "", sGUID);
    if (!companion.empty()) {
      TrashUnlocked open(trash, true);
      project->DeleteBaseline(companion);
    }
    return true;
  });
}

bool TLManager::UpdateBaselineInfo(const std::string& sGUID, const std::string& sName, const std::string& sVersion,
                                   const std::string& sNotes) {
  return Guard(Handler{"TLManager::UpdateBaselineInfo", &last_}, false, [&] {
    Repository().Execute("update t_document set DocName = " + Literal(sName) + ", [Version] = " + Literal(sVersion) +
                         ", Notes = " + Literal(sNotes) + " where DocID = " + Literal(sGUID));
    return true;
  });
}

std::string TLManager::GetTurnoutInfoGUID(const std::string& sName) {
  return GetBaselineGUID(Required(RootPackage).get_PackageGUID(), sName, "");
}

std::string TLManager::GetBaselineNoteByGUID(const std::string& sGUID) {
  std::optional<std::string> notes = FirstValueOf("select Notes from t_document where DocID = " + Literal(sGUID));
  if (!notes) {
    TraceLog("TLManager::GetBaselineNoteByGUID XML parse Error");
    last_.Set("XML parse Error");
    return {};
  }
  return *notes;
}

bool TLManager::SaveBaseLine(const std::string& filePath) {
  return Guard(Handler{"TLManager::SaveBaseLine", &last_}, false, [&] {
    tool::IPackage& root = Required(RootPackage);
    tool::IPackage& trash = Required(Globals().TrashPackage);
    Repository().PreparePackage(root.get_PackageID());
    Repository().PreparePackage(trash.get_PackageID());
    com::ComPtr<tool::IProjectInterface> project = ProjectInterface();
    project->ExportPackageXMI(root.get_PackageGUID(), 0, 0, -1, 0, 0, filePath);
    project->ExportPackageXMI(trash.get_PackageGUID(), 0, 0, -1, 0, 0, filePath + kTrashFileSuffix);
    last_.Clear();
    return true;
  });
}

bool TLManager::OpenBaseLine(const std::string& filePath) {
  return Guard(Handler{"TLManager::OpenBaseLine", &last_}, false, [&] {
    TraceLog("TLManager::OpenBaseLine Start [" + filePath + "]");
    tool::IPackage& root = Required(RootPackage);
    // A file saved without its trash companion (an imported file) leaves the trash as it is.
    std::error_code missing;
    const bool withTrash = std::filesystem::exists(filePath + kTrashFileSuffix, missing);
    CheckXmiFile(filePath);
    if (withTrash) CheckXmiFile(filePath + kTrashFileSuffix);
    com::ComPtr<tool::IProjectInterface> project = ProjectInterface();
    project->ImportPackageXMI(root.get_PackageGUID(), filePath, 0, 0);
    TraceLog("TLManager::OpenBaseLine End1");
    if (withTrash) {
      tool::IPackage& trash = Required(Globals().TrashPackage);
      TrashUnlocked open(trash, true);
      project->ImportPackageXMI(trash.get_PackageGUID(), filePath + kTrashFileSuffix, 0, 0);
    }
    TraceLog("TLManager::OpenBaseLine End2");
    last_.Clear();
    return true;
  });
}

bool TLManager::CompareBaseLine(const std::string& sGUID, const std::string& filePath) {
  return Guard(Handler{"TLManager::CompareBaseLine", &last_}, false, [&] {
    tool::IPackage& root = Required(RootPackage);
    Repository().PreparePackage(root.get_PackageID());
    std::ofstream file(filePath, std::ios::binary | std::ios::trunc);
    if (!file) Raise(75, "Path/File access error");
    std::string answer = ProjectInterface()->DoBaselineCompare(root.get_PackageGUID(), sGUID, "");
    file << "\xFF\xFE";
    // The comparison of a large package is large: written a piece at a time (each whole
    // characters), the host's window repainting between the pieces.
    constexpr size_t kPiece = 1u << 20;
    std::string piece;
    for (size_t at = 0; at < answer.size();) {
      size_t end = std::min(answer.size(), at + kPiece);
      while (end < answer.size() && (static_cast<unsigned char>(answer[end]) & 0xC0) == 0x80) ++end;
      piece.clear();
      valdo::text::AppendUtf16LeBytes(piece, std::string_view(answer).substr(at, end - at));
      file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      UserInterface::ProgressView().Pump();
      at = end;
    }
    file.close();
    if (!file) Raise(75, "Path/File access error");
    last_.Clear();
    return true;
  });
}

}  // namespace tessaly
