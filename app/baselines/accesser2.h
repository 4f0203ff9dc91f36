// CAccesser2: the baseline rows of the repository's document table, read and written over a
// direct connection of the program's own, beside the modelling tool's.
//
// Construct, then SetRepositoryString once; when it answers false the owner deletes the object.
// Otherwise any number of AddDocument, GetDocument and TrashInfoGUID calls follow, each complete
// in itself. No call throws: a failure answers false (or "") and leaves its reason in
// GetErrorText and in the log; a success leaves the last reason as it was. Statements bind
// their values as parameters. User-interface thread only; the connection is not shared.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "baselines/baselinedata.h"

namespace dorvane {

class DocumentConnection;

class CAccesser2 {
 public:
  CAccesser2();
  virtual ~CAccesser2();
  CAccesser2(const CAccesser2&) = delete;
  CAccesser2& operator=(const CAccesser2&) = delete;

  // Opens the connection to the project named by the project string (the open project's file
  // path or the tool's server connection string).
  bool SetRepositoryString(const std::string& projectString);
  // Inserts the record as a new baseline row of its package.
  bool AddDocument(const CDocumentData& document);
  // Fills the record's bytes from the row of its package GUID and GUID; false without a log
  // line and with the last reason kept when there is no such row.
  bool GetDocument(CDocumentData& document);
  // The DocID of the package's baseline row whose version is the text; "" when none.
  std::string TrashInfoGUID(const std::string& elementGuid, const std::string& version);
  std::string GetErrorText() const { return m_strError; }

  bool IsOpen() const { return m_pConnection != nullptr; }

  // The connection string of a project string: for a server string (one that holds " --- ")
  // everything after its first "Connect=", nothing when it has none; for a project file path
  // the file provider's form with the path unchanged.
  static std::optional<std::string> MakeConnectionString(const std::string& projectString);

 private:
  std::unique_ptr<DocumentConnection> m_pConnection;
  std::string m_strError;
};

}  // namespace dorvane
