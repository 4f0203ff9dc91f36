// The translation of a requirement in the Tessaly type library: class RequirementTXData,
// interface _RequirementTXData.
//
// One object holds the translated name, alias and note of one requirement in one language
// (the language code compared exactly). It starts with the texts read from the element and no
// pending change; each setter keeps a new text as pending and marks it, and taking back the
// stored text withdraws the change. Update writes the marked parts into the element and makes
// them the stored texts. Notes are in the tool's stored note form inside; RTFEDTXNote converts
// to and from RTF. GetDatas keeps the reason of its failure for GetLastError; the other
// members let a failure of the tool reach the caller. Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_RequirementTXData{
    0x7D3A61C2, 0x4E9B, 0x4F07, {0x8C, 0x15, 0x2B, 0x96, 0xE0, 0x4A, 0x73, 0xD1}};
inline constexpr const char* kProgIdRequirementTXData = "Tessaly.RequirementTXData";

// DISPIDs of _RequirementTXData in type-library order. Part of the type library.
enum class RequirementTXDataDispId : int32_t {
  GetDatas = 1,
  LangCode = 2,
  TXName = 3,
  bNameModified = 4,
  TXAlias = 5,
  bAliasModified = 6,
  RTFEDTXNote = 7,
  bNoteModified = 8,
  Update = 9,
  GetLastError = 10,
};

struct _RequirementTXData : com::IDispatch {
  static constexpr com::IID kIID{0xA4F0C93E, 0x15D2, 0x4B6A, {0x9E, 0x47, 0x60, 0x3B, 0xC8, 0x1D, 0x2F, 0x95}};
  using Base = com::IDispatch;

  // Reads the three translations of LangCode from the element (flag is handed to the tool's
  // reads unchanged) and drops the pending changes; false on failure.
  virtual bool GetDatas(int16_t flag) = 0;
  virtual std::string get_LangCode() = 0;
  virtual void put_TXName(const std::string& value) = 0;
  virtual std::string get_TXName() = 0;
  virtual bool get_bNameModified() = 0;
  virtual void put_TXAlias(const std::string& value) = 0;
  virtual std::string get_TXAlias() = 0;
  virtual bool get_bAliasModified() = 0;
  virtual void put_RTFEDTXNote(const std::string& rtf) = 0;
  virtual std::string get_RTFEDTXNote() = 0;
  virtual bool get_bNoteModified() = 0;
  // Writes the marked parts into elem (none: the object's own element, handed back in elem);
  // true.
  virtual bool Update(com::Variant& elem) = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_RequirementTXData() = default;
};

}  // namespace tessaly
