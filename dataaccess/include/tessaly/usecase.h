// Use cases of the Tessaly type library: UseCase and UseCaseList.
//
// A UseCaseList holds the child packages and then the "UseCase" elements of one package, as
// Package::GetUseCaseList builds it; a UseCase is a thin, read-only wrapper of one use-case
// element (its handle and name; nothing is written back). UseCaseList::Count and GetAt log
// "UseCaseList::<Member> ErrHandler [n][d]" on failure and keep the reason.
// Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_UseCase{
    0x9D3F817D, 0x92E3, 0x4348, {0xBE, 0x06, 0x3E, 0x98, 0x6B, 0x01, 0x22, 0x1D}};
inline constexpr com::CLSID CLSID_UseCaseList{
    0xAFAD921F, 0x33A0, 0x4931, {0x92, 0xD0, 0xD0, 0x37, 0x3F, 0xD4, 0x6E, 0x2D}};
inline constexpr const char* kProgIdUseCase = "Tessaly.UseCase";
inline constexpr const char* kProgIdUseCaseList = "Tessaly.UseCaseList";

struct _UseCase : com::IDispatch {
  static constexpr com::IID kIID{0x4DDE533B, 0x684F, 0x4981, {0xBF, 0x1D, 0x35, 0x4D, 0xCC, 0x4D, 0xD9, 0x72}};
  using Base = com::IDispatch;
  virtual int32_t get_TLAID() = 0;
  virtual int32_t get_ParentTLAID() = 0;
  virtual void put_ParentTLAID(int32_t value) = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual void put_Tpos(int32_t value) = 0;
  virtual int32_t get_Tpos() = 0;
  virtual std::string GetLastError() = 0;
  // Fills the handle and the name from the tool's element; errors reach the caller.
  virtual void SetAttributes(com::ComPtr<com::IDispatch> element) = 0;

 protected:
  ~_UseCase() = default;
};

struct _UseCaseList : com::IDispatch {
  static constexpr com::IID kIID{0x8DEC67F8, 0xB491, 0x42D6, {0x85, 0x3F, 0xB2, 0x68, 0x59, 0x9B, 0xFD, 0x6D}};
  using Base = com::IDispatch;
  virtual int32_t get_MaxTpos() = 0;
  // Raises MaxTpos only.
  virtual void put_MaxTpos(int32_t value) = 0;
  virtual com::ComPtr<com::IDispatch> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  virtual void Initialize(int32_t parentTLAID) = 0;

 protected:
  ~_UseCaseList() = default;
};

}  // namespace tessaly
