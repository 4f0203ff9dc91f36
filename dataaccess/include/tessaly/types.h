// The enumerations of the Tessaly type library.
//
// The numbers are stored in handles and cross the interface: they cannot change. An element
// handle (TLAID) is a positive 32-bit integer: its object type in bits 24 to 30 (mask
// 0x7F000000), the running number of the object within its type in bits 0 to 23. Handle 0 is
// "no object". A handle is valid only while the project that issued it stays open.
#pragma once

#include <cstdint>

namespace tessaly {

using TLAID = int32_t;

enum ObjectType : int32_t {
  TypeNon = 0,
  TypePackage = 0x1000000,
  TypeRequirement = 0x2000000,
  TypeUseCase = 0x3000000,
  TypeComment = 0x4000000,
  TypeFile = 0x5000000,
  TypeMember = 0x6000000,
  TypeTerm = 0x7000000,
  TypeTest = 0x8000000,
  TypeItemDiagram = 0x9000000,
  TypeItemPackage = 0xA000000,
  TypeItemElement = 0xB000000,
  TypeItemAttribute = 0xC000000,
  TypeItemMethod = 0xD000000,
  TypeUpdateLog = 0xE000000,
  TypeReference = 0xF000000,
  TypeMax = 15,  // the number of object types, not a type
};

inline constexpr int32_t kObjectTypeMask = 0x7F000000;
// The object type (an ObjectType value) a handle carries in its high bits.
inline constexpr int32_t ObjectTypeOf(int32_t handle) { return handle & kObjectTypeMask; }

enum ObjectStatus : int32_t {
  StatusDelete = 1,
  StatusNoNew = 2,
};

enum RefType : int32_t {
  RefTypeNextItem = 0,
  RefTypeRequirementType = 1,
  RefTypeRequirementStatus = 2,
  RefTypeRole = 3,
  RefTypeRTFTemplate = 4,
  RefTypeRealisationStereotype = 5,
  RefTypeTest = 6,
  RefTypeRequirementCategory = 7,
};
// The highest reference kind; the same value as RefTypeRequirementCategory.
inline constexpr int32_t RefTypeMax = RefTypeRequirementCategory;

}  // namespace tessaly
