/*
 * Holds a baseline's texts and, in the document form, its archive bytes, and moves those bytes
 * between memory and files. Constructors set the GUID through the base Reset; SetData or
 * ReadFromFile then replaces the byte block, and WriteToFile saves it.
 */
#include "baselines/baselinedata.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "baselines/filetime.h"
#include "platform/com/guid.h"

namespace dorvane {

CBaselineData::CBaselineData(const std::string& guid) { CBaselineData::Reset(guid); }

void CBaselineData::Reset(const std::string& guid) {
  m_strGuid = guid;
  m_strName.clear();
  m_strVersion.clear();
  m_strNote.clear();
}

CDocumentData::CDocumentData() : CBaselineData(valdo::com::GuidToString(valdo::com::NewGuid())) {}

CDocumentData::CDocumentData(const std::string& guid) : CBaselineData(guid) {}

CDocumentData::CDocumentData(const CBaselineData& baseline) : CBaselineData(baseline.GetGuid()) {
  m_strName = baseline.GetName();
  m_strVersion = baseline.GetVersion();
  m_strNote = baseline.GetNote();
}

void CDocumentData::Reset(const std::string& guid) {
  CBaselineData::Reset(guid);
  m_pData.reset();
  m_nSize = 0;
  m_strElementGuid.clear();
}

void CDocumentData::SetData(const void* bytes, uint32_t size) {
  // One byte is allocated even for size 0, so GetData is non-null once this has run, and m_nSize
  // tells whether there are bytes. The copy is made before the old block goes, so the source may
  // lie inside the record's own data.
  std::unique_ptr<unsigned char[]> block(new unsigned char[size ? size : 1]);
  if (size) std::memcpy(block.get(), bytes, size);
  m_pData = std::move(block);
  m_nSize = size;
}

bool CDocumentData::ReadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  std::streamoff length = in.tellg();
  // The test is >=, so a length of 4294967295 is refused too; the cast below then cannot truncate.
  if (length < 0 || static_cast<uint64_t>(length) >= std::numeric_limits<uint32_t>::max()) return false;
  auto size = static_cast<uint32_t>(length);
  std::unique_ptr<unsigned char[]> block(new unsigned char[size ? size : 1]);
  in.seekg(0);
  if (size && !in.read(reinterpret_cast<char*>(block.get()), size)) return false;
  m_pData = std::move(block);
  m_nSize = size;
  std::optional<std::time_t> created = FileCreationTime(path);
  if (!created) return false;
  m_strDate = DocumentDateText(*created);
  return true;
}

bool CDocumentData::WriteToFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  if (m_nSize) out.write(reinterpret_cast<const char*>(m_pData.get()), m_nSize);
  // Closing flushes the buffer, so a failed last write shows in the stream state tested next.
  out.close();
  return static_cast<bool>(out);
}

std::string DocumentDateText(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace dorvane
