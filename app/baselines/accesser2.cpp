/*
 * Keeps baseline rows in t_document over one owned database connection. SetRepositoryString turns
 * a project string into a server or a project file connection, and the insert and the two lookups
 * then run their fixed statements on it with bound values. Each of those three throws
 * kNoConnection inside its own try block when nothing is open, so a missing connection and a
 * database failure leave by the same handler. The handlers put the reason in m_strError and the
 * trace log; the lookups treat a missing row as an ordinary answer and touch neither.
 */
#include "baselines/accesser2.h"

#include <cinttypes>
#include <ctime>
#include <string_view>

#include "baselines/documentconnection.h"
#include "platform/com/hresult.h"
#include "shell/tracelog.h"

namespace dorvane {
namespace {

// The tool's server project strings: a name, this separator, then items.
constexpr std::string_view kServerSeparator = " --- ";
constexpr std::string_view kConnectItem = "Connect=";
// The file provider's connection string of a project file, stored and logged in this form.
constexpr std::string_view kFileProvider = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
constexpr int kConnectionTimeoutSeconds = 30;

// The baseline row's fixed values and statements, as the tool keeps and reads them.
constexpr std::string_view kInsertDocument =
    "insert into t_document (DocID, docname, notes, style, ElementID, elementtype, doctype, Version, docdate, "
    "bincontent) values (?, ?, ?, 'Zip=1;', ?, 'Package', 'Baseline', ?, ?, ?)";
constexpr std::string_view kSelectContent =
    "select bincontent from t_document where doctype = 'Baseline' and elementtype = 'Package' and ElementID = ? "
    "and DocID = ?";
constexpr std::string_view kSelectTrashCompanion =
    "select DocID from t_document where doctype = 'Baseline' and elementtype = 'Package' and ElementID = ? and "
    "version = ?";

// A failure without a database description: no connection, or a failure outside the database.
const DocumentDatabaseError kNoConnection(valdo::com::E_POINTER, {}, "no connection");

// The system's text of a failure: the database's first description, else the code's message.
std::string MessageOf(const DocumentDatabaseError& e) {
  // Only the first description becomes the message, even if it is an empty text.
  if (!e.descriptions().empty()) return e.descriptions().front();
  // For kNoConnection, which has no descriptions, the system's text for E_POINTER is the answer;
  // "no connection" appears only if that text is empty.
  std::string text = valdo::com::HResultMessage(e.code());
  return text.empty() ? e.what() : text;
}

// The code is cast to unsigned to suit the hex format: E_POINTER is logged as 80004003.
void LogCodeLine(const char* method, const DocumentDatabaseError& e, const std::string& message) {
  TraceLog("CAccesser2::%s ERROR [Code = %08" PRIx32 " Message=%s]", method, static_cast<uint32_t>(e.code()),
           message.c_str());
}

}  // namespace

// Defined here and not in the header, where DocumentConnection is only declared: the unique_ptr
// member needs the complete type to delete it.
CAccesser2::CAccesser2() = default;

CAccesser2::~CAccesser2() {
  // Close may throw, and an exception leaving a destructor would end the program, so it is caught
  // here; the unique_ptr then frees the object.
  if (!m_pConnection) return;
  try {
    m_pConnection->Close();
  } catch (...) {
    // A connection that cannot close cleanly is released all the same.
  }
}

std::optional<std::string> CAccesser2::MakeConnectionString(const std::string& projectString) {
  if (projectString.find(kServerSeparator) == std::string::npos) return std::string(kFileProvider) + projectString;
  // The search covers the whole string from its start, not just the part after the separator.
  // "Shop --- Connect=DSN=shop" gives "DSN=shop"; later items stay in the result.
  size_t at = projectString.find(kConnectItem);
  if (at == std::string::npos) return std::nullopt;
  return projectString.substr(at + kConnectItem.size());
}

bool CAccesser2::SetRepositoryString(const std::string& projectString) {
  std::optional<std::string> connectionString = MakeConnectionString(projectString);
  if (!connectionString) {
    TraceLog("CAccesser2::SetRepositoryString ERROR Can't find [Connect=]");
    return false;
  }
  // The earlier connection is let go before the new one is tried, so a failed open leaves IsOpen
  // false and not a link to the previous project.
  m_pConnection.reset();
  try {
    if (projectString.find(kServerSeparator) != std::string::npos)
      m_pConnection = OpenServerConnection(*connectionString, kConnectionTimeoutSeconds);
    else
      m_pConnection = OpenProjectFileConnection(projectString, kConnectionTimeoutSeconds);
    return true;
  } catch (const DocumentDatabaseError& e) {
    m_strError = e.descriptions().empty() ? e.what() : e.descriptions().front();
    TraceLog("CAccesser2::SetRepositoryString ERROR Can't connect database [%s]", m_strError.c_str());
    m_pConnection.reset();
    return false;
  }
}

bool CAccesser2::AddDocument(const CDocumentData& document) {
  try {
    if (!m_pConnection) throw kNoConnection;
    std::string date = document.GetDate();
    // A record that was not read from a file is dated now, so that its row sorts among the others.
    if (date.empty()) date = DocumentDateText(std::time(nullptr));
    std::string guid = document.GetGuid(), name = document.GetName(), note = document.GetNote();
    std::string element = document.GetElementGuid(), version = document.GetVersion();
    // Without data the length is forced to 0, so that the view never spans bytes behind a null
    // pointer.
    std::string_view bytes(reinterpret_cast<const char*>(document.GetData()), document.GetData() ? document.GetSize() : 0);
    // The values follow the order of the question marks; style, elementtype and doctype are
    // literals in the statement and take none.
    m_pConnection->Run(kInsertDocument,
                       {DocumentParameter::Text(guid), DocumentParameter::Text(name), DocumentParameter::Text(note),
                        DocumentParameter::Text(element), DocumentParameter::Text(version),
                        DocumentParameter::Text(date), DocumentParameter::Binary(bytes)},
                       0);
    return true;
  } catch (const DocumentDatabaseError& e) {
    // Emptied first, so that the check further down sees this failure's text and not one left by
    // an earlier call.
    m_strError.clear();
    if (!e.descriptions().empty()) {
      m_strError = e.descriptions().front();
      for (size_t i = 0; i < e.descriptions().size(); ++i)
        TraceLog("%d %s", static_cast<int>(i), e.descriptions()[i].c_str());
    }
    // Reached with no descriptions, or with a first one that is empty.
    if (m_strError.empty()) {
      m_strError = MessageOf(e);
      LogCodeLine("AddDocument", e, m_strError);
    }
    return false;
  }
}

bool CAccesser2::GetDocument(CDocumentData& document) {
  try {
    if (!m_pConnection) throw kNoConnection;
    std::string element = document.GetElementGuid(), guid = document.GetGuid();
    std::vector<DocumentRow> rows =
        m_pConnection->Run(kSelectContent, {DocumentParameter::Text(element), DocumentParameter::Text(guid)}, 1);
    // A row whose bincontent is null counts as no row: the record keeps its bytes.
    if (rows.empty() || !rows.front().front()) return false;
    const std::string& bytes = *rows.front().front();
    document.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
  } catch (const DocumentDatabaseError& e) {
    m_strError = MessageOf(e);
    LogCodeLine("GetDocument", e, m_strError);
    return false;
  }
}

std::string CAccesser2::TrashInfoGUID(const std::string& elementGuid, const std::string& version) {
  try {
    if (!m_pConnection) throw kNoConnection;
    std::vector<DocumentRow> rows = m_pConnection->Run(
        kSelectTrashCompanion, {DocumentParameter::Text(elementGuid), DocumentParameter::Text(version)}, 1);
    // No match and a null DocID both answer "", as does a failure, which alone sets m_strError.
    if (rows.empty() || !rows.front().front()) return {};
    return *rows.front().front();
  } catch (const DocumentDatabaseError& e) {
    m_strError = MessageOf(e);
    LogCodeLine("TrashInfoGUID", e, m_strError);
    return {};
  }
}

}  // namespace dorvane
