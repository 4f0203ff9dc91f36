// Identities of the modelling-tool stand-in: the creatable class, its ProgID, the error code of
// the tool's raised errors and the object-type codes its objects report.
//
// These values cross module boundaries and are compared by callers: they cannot change.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace valdo::modeltool {

inline constexpr const char* kProgIdRepository = "TL.Repository";
inline constexpr com::CLSID kClsidRepository{
    0x25689C3C, 0x5DA5, 0x4CAB, {0xB7, 0x7F, 0x67, 0xC6, 0x06, 0xB6, 0xDA, 0xBB}};

// The tool process (a program, registered as a local server).
inline constexpr const char* kProgIdApp = "TL.App";
inline constexpr com::CLSID kClsidApp{
    0x8E1D4A72, 0x3B69, 0x4F05, {0x9C, 0x2E, 0x71, 0xD8, 0x46, 0xA3, 0x0B, 0x5F}};

// The number of every error the tool raises (its description says what went wrong).
inline constexpr com::HRESULT kToolError = com::MakeHResult(0x80040E14);
// The number with which a save is refused because the entry would duplicate another.
inline constexpr com::HRESULT kDuplicateEntry = com::MakeHResult(0x80040000);

// The library version (build number) the repository reports unless the environment variable
// VALDO_TL_LIBRARY_VERSION names another one (tests vary it).
inline constexpr int kDefaultLibraryVersion = 1628;
inline constexpr const char* kLibraryVersionVariable = "VALDO_TL_LIBRARY_VERSION";

// The repository-type text of every project this stand-in opens.
inline constexpr const char* kRepositoryTypeSqlite = "SL3";
// The repository type of a project on a PostgreSQL server.
inline constexpr const char* kRepositoryTypeServer = "POSTGRES";

// ObjectType codes of the tool's objects ("UML:8:", "UML:23:", "UML:24:" in item references).
enum ObjectTypeCode : int32_t {
  otRepository = 2,
  otCollection = 3,
  otElement = 4,
  otPackage = 5,
  otConnector = 7,
  otDiagram = 8,
  otConstraint = 11,
  otTaggedValue = 12,
  otFile = 13,
  otResource = 14,
  otIssue = 16,
  otTest = 18,
  otDiagramObject = 19,
  otAttribute = 23,
  otMethod = 24,
  otProjectMember = 26,
  otPropertyType = 31,
  otTerm = 32,
  // The stand-in's own objects.
  otSecurity = 64,
  otProjectInterface = 65,
  otEventProperties = 66,
  otEventProperty = 67,
};

}  // namespace valdo::modeltool
