// The tool's connector (a relation between two elements) with its tagged values.
// Snapshot and error rules as for IElement.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ICollection;

struct IConnector : com::IDispatch {
  static constexpr com::IID kIID{0x45322D87, 0xF788, 0x460A, {0xA4, 0x56, 0x84, 0x05, 0x8F, 0x69, 0x57, 0xF2}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idConnectorID = 1, idConnectorGUID = 2, idType = 3,
                              idStereotype = 4, idDirection = 5, idClientID = 6,
                              idSupplierID = 7, idName = 8, idNotes = 9, idTaggedValues = 10,
                              idObjectType = 11, idUpdate = 12, idGetLastError = 13,
                              idStereotypeEx = 14 };

  virtual int32_t get_ConnectorID() = 0;
  virtual std::string get_ConnectorGUID() = 0;
  virtual std::string get_Type() = 0;  // "Dependency", "Realisation", ...
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Stereotype() = 0;
  virtual void put_Stereotype(const std::string& v) = 0;
  // All stereotypes, comma-separated; a put also makes the first one the Stereotype.
  virtual std::string get_StereotypeEx() = 0;
  virtual void put_StereotypeEx(const std::string& v) = 0;
  virtual std::string get_Direction() = 0;  // "Source -> Destination", ...
  virtual void put_Direction(const std::string& v) = 0;
  virtual int32_t get_ClientID() = 0;  // the start element
  virtual void put_ClientID(int32_t v) = 0;
  virtual int32_t get_SupplierID() = 0;  // the end element
  virtual void put_SupplierID(int32_t v) = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual com::ComPtr<ICollection> get_TaggedValues() = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IConnector() = default;
};

}  // namespace valdo::modeltool
