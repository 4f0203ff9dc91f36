// CBaselineData and CDocumentData: a baseline as the baseline dialogs carry it.
//
// CBaselineData is one baseline as the list shows it (GUID, name, version, notes);
// CDocumentData adds what a row of the repository's document table holds besides: the package
// the baseline belongs to, its date text and the archive bytes, which the record owns. A record
// lives for one command of the baseline dialog on the user-interface thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace dorvane {

class CBaselineData {
 public:
  explicit CBaselineData(const std::string& guid);
  virtual ~CBaselineData() = default;
  CBaselineData(const CBaselineData&) = default;
  CBaselineData& operator=(const CBaselineData&) = default;

  std::string GetGuid() const { return m_strGuid; }
  std::string GetName() const { return m_strName; }
  std::string GetNote() const { return m_strNote; }
  std::string GetVersion() const { return m_strVersion; }
  void SetName(const std::string& name) { m_strName = name; }
  void SetNote(const std::string& note) { m_strNote = note; }
  void SetVersion(const std::string& version) { m_strVersion = version; }

  // The GUID becomes the text; name, version and notes become empty.
  virtual void Reset(const std::string& guid);

 protected:
  std::string m_strGuid;
  std::string m_strName;
  std::string m_strVersion;
  std::string m_strNote;
};

class CDocumentData : public CBaselineData {
 public:
  // A new GUID (38 characters in braces); every other text empty; no bytes.
  CDocumentData();
  explicit CDocumentData(const std::string& guid);
  // GUID, name, version and notes of the baseline; no date, package or bytes.
  explicit CDocumentData(const CBaselineData& baseline);
  ~CDocumentData() override = default;
  CDocumentData(const CDocumentData&) = delete;
  CDocumentData& operator=(const CDocumentData&) = delete;

  void Reset(const std::string& guid) override;

  void SetElementGuid(const std::string& guid) { m_strElementGuid = guid; }
  std::string GetElementGuid() const { return m_strElementGuid; }
  std::string GetDate() const { return m_strDate; }
  void SetDate(const std::string& date) { m_strDate = date; }
  // The archive bytes; null while the record holds none.
  const unsigned char* GetData() const { return m_pData.get(); }
  uint32_t GetSize() const { return m_nSize; }
  // Replaces the bytes with a copy of these.
  void SetData(const void* bytes, uint32_t size);

  // Reads the whole file into the record and dates it with the file's creation time in local
  // time, "YYYY/MM/DD hh:mm:ss". False for a file that cannot be read or is 4 GiB or longer;
  // false also when the creation time cannot be read (the bytes then stay).
  bool ReadFromFile(const std::string& path);
  // Writes the bytes to the file, replacing it; false on a file error.
  bool WriteToFile(const std::string& path) const;

 private:
  std::string m_strDate;
  std::string m_strElementGuid;
  std::unique_ptr<unsigned char[]> m_pData;
  uint32_t m_nSize = 0;
};

// The date text of a time, in local time: "%04d/%02d/%02d %02d:%02d:%02d". The tool's own
// baseline rows are dated so, and the rows of both writers sort together by it.
std::string DocumentDateText(std::time_t time);

}  // namespace dorvane
