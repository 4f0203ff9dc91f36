/*
 * Checks how element handles are issued, looked up, re-keyed and removed, and the shape of new
 * GUID texts. The handle maps are one static set shared by the whole process, so the fixture
 * rebuilds them before each of its tests and expected numbers count from 1. The tests work through
 * the public functions alone: they issue handles, change a mapping, then ask again by key and by
 * handle to see that both directions agree. The plain tests for keys and GUIDs need no slots and
 * run without the fixture.
 */
#include "idmap/idfuctory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugcapture.h"
#include "idmap/guidfactory.h"

using namespace tessaly;
using IDFuctory::ToolKey;
using tessaly::testing::CapturedDebugOutput;
using tessaly::testing::ErrorNumberOf;
using valdo::com::Variant;

namespace {

class IDFuctoryTest : public ::testing::Test {
 protected:
  // Handles need slots, so without this call the first NewTLAID would raise.
  void SetUp() override { IDFuctory::Reset(TypeMax); }
};

// Every entry needs a slot made by Reset(TypeMax); TypeNon is left out because it has none and
// raises.
constexpr ObjectType kAllTypes[] = {
    TypePackage,     TypeRequirement,   TypeUseCase,    TypeComment,     TypeFile,
    TypeMember,      TypeTerm,          TypeTest,       TypeItemDiagram, TypeItemPackage,
    TypeItemElement, TypeItemAttribute, TypeItemMethod, TypeUpdateLog,   TypeReference,
};

}  // namespace

TEST_F(IDFuctoryTest, FirstHandleOfEveryTypeIsTheTypePlusOne) {
  // The key 77 plays no part in the number: each counter stands at 0, and (0 + 1) | type equals
  // type + 1 because a type's low 24 bits are clear.
  for (ObjectType type : kAllTypes) EXPECT_EQ(IDFuctory::NewTLAID(type, 77), type + 1) << std::hex << type;
}

TEST_F(IDFuctoryTest, SameKeyGivesTheSameHandleWithoutMovingTheCounter) {
  TLAID first = IDFuctory::NewTLAID(TypeRequirement, 10);
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, 10), first);
  // The repeated key returned before the counter moved, so key 11 gets number 2, not 3.
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, 11), TypeRequirement + 2);
}

TEST_F(IDFuctoryTest, KeysOfDifferentKindOrCaseOrTypeAreDistinct) {
  TLAID number = IDFuctory::NewTLAID(TypeFile, 5);
  TLAID text = IDFuctory::NewTLAID(TypeFile, std::string("5"));
  EXPECT_NE(number, text);
  EXPECT_NE(IDFuctory::NewTLAID(TypeFile, std::string("a##x")), IDFuctory::NewTLAID(TypeFile, std::string("a##X")));
  EXPECT_NE(IDFuctory::NewTLAID(TypePackage, 5) & kObjectTypeMask, number & kObjectTypeMask);
  EXPECT_EQ(IDFuctory::GetTLID(number), Variant(int32_t{5}));
  EXPECT_EQ(IDFuctory::GetTLID(text), Variant("5"));
  EXPECT_TRUE(IDFuctory::ExistsTLID(TypeFile, std::string("5")));
  EXPECT_FALSE(IDFuctory::ExistsTLID(TypeFile, 6));
}

// Handle 0 gives slot index -1 and so finds no slot, while TypeRequirement + 1 has a slot but was
// not issued since the reset; both paths end in the integer 0.
TEST_F(IDFuctoryTest, UnknownHandlesGiveTheIntegerZero) {
  for (TLAID handle : {0, TypeRequirement + 1, 0x7F000001, -5})
    EXPECT_EQ(IDFuctory::GetTLID(handle), Variant(int32_t{0}));
}

TEST_F(IDFuctoryTest, RemovedKeyAskedAgainGetsAHigherHandle) {
  TLAID first = IDFuctory::NewTLAID(TypeComment, 3);
  IDFuctory::RemoveTLAID(first);
  IDFuctory::RemoveTLAID(first);  // not mapped any more: nothing happens
  EXPECT_EQ(IDFuctory::GetTLID(first), Variant(int32_t{0}));
  EXPECT_GT(IDFuctory::NewTLAID(TypeComment, 3), first);
}

TEST_F(IDFuctoryTest, SetTLIDReKeysInPlace) {
  TLAID a = IDFuctory::NewTLAID(TypeTest, std::string("7##1##old"));
  TLAID b = IDFuctory::NewTLAID(TypeTest, std::string("7##1##other"));
  // Re-keying frees the old text, so asking for it again below issues number 3, while a keeps
  // number 1 and its first place in the list.
  IDFuctory::SetTLID(a, std::string("7##1##new"));
  EXPECT_EQ(IDFuctory::NewTLAID(TypeTest, std::string("7##1##new")), a);
  EXPECT_GT(IDFuctory::NewTLAID(TypeTest, std::string("7##1##old")), b);
  std::vector<TLAID> order = IDFuctory::GetTLAIDsOfType(TypeTest);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], a);
  EXPECT_EQ(order[1], b);
}

TEST_F(IDFuctoryTest, HandlesOfATypeListInIssueOrderWithoutRemovedOnes) {
  std::vector<TLAID> issued;
  // The keys are out of order on purpose: they get numbers 1 to 4 as issued, and the list must
  // follow those, not the keys or the hash map's order.
  for (int key : {50, 3, 900, 12}) issued.push_back(IDFuctory::NewTLAID(TypePackage, key));
  IDFuctory::RemoveTLAID(issued[1]);
  EXPECT_EQ(IDFuctory::GetTLAIDsOfType(TypePackage), (std::vector<TLAID>{issued[0], issued[2], issued[3]}));
  EXPECT_TRUE(IDFuctory::GetTLAIDsOfType(TypeMember).empty());
}

TEST_F(IDFuctoryTest, SetTLIDOfAnUnmappedHandleOrToATakenKeyFailsAndChangesNothing) {
  CapturedDebugOutput log;
  TLAID a = IDFuctory::NewTLAID(TypeMember, std::string("1##Ann##Author"));
  TLAID b = IDFuctory::NewTLAID(TypeMember, std::string("1##Bob##Author"));
  // This handle's type has a slot, but number 99 was not issued, so the call reaches SetTLID's own
  // error 1.
  EXPECT_EQ(ErrorNumberOf([&] { IDFuctory::SetTLID(TypeMember + 99, std::string("x")); }), 1);
  EXPECT_EQ(ErrorNumberOf([&] { IDFuctory::SetTLID(a, std::string("1##Bob##Author")); }), 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"IDFuctory::SetTLID error", "IDFuctory::SetTLID error"}));
  // SetTLID checks the holder of the new key before it erases the old one, so the refused call
  // leaves both mappings whole.
  EXPECT_EQ(IDFuctory::GetTLID(a), Variant("1##Ann##Author"));
  EXPECT_EQ(IDFuctory::NewTLAID(TypeMember, std::string("1##Bob##Author")), b);
}

TEST_F(IDFuctoryTest, TypesWithoutASlotRaise) {
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::NewTLAID(TypeNon, 1); }), 0);
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::NewTLAID(0x10000000, 1); }), 0);
  // Stray low bits would corrupt the number: 1 | 3 is 3, so the first handle would carry number 3.
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::NewTLAID(TypePackage | 3, 1); }), 0);
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::ExistsTLID(TypeNon, 1); }), 0);
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::GetTLAIDsOfType(TypeNon); }), 0);
  IDFuctory::Reset(0);
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::NewTLAID(TypePackage, 1); }), 0);
}

TEST_F(IDFuctoryTest, ResetForgetsEveryHandle) {
  TLAID first = IDFuctory::NewTLAID(TypePackage, 1);
  IDFuctory::NewTLAID(TypePackage, 2);
  IDFuctory::Reset(TypeMax);
  EXPECT_EQ(IDFuctory::GetTLID(first), Variant(int32_t{0}));
  // Numbering restarts, so key 2, which had number 2, now gets the handle that key 1 held; a
  // handle kept across Reset can name another object.
  EXPECT_EQ(IDFuctory::NewTLAID(TypePackage, 2), first);
}

TEST_F(IDFuctoryTest, RunningNumberOverflowRaisesBeforeReachingTheTypeBits) {
  TLAID last = 0;
  for (int32_t n = 1; n <= 0xFFFFFF; ++n) {
    // Removing each handle at once keeps the maps at one entry while the counter climbs through
    // all 16,777,215 numbers.
    last = IDFuctory::NewTLAID(TypeItemElement, 1);
    IDFuctory::RemoveTLAID(last);
  }
  EXPECT_EQ(last, TypeItemElement | 0xFFFFFF);
  // One more would be 0x1000000, which falls in the type bits; the counter of another type is not
  // affected.
  EXPECT_EQ(ErrorNumberOf([] { IDFuctory::NewTLAID(TypeItemElement, 1); }), 6);
  EXPECT_EQ(IDFuctory::NewTLAID(TypeItemMethod, 1), TypeItemMethod + 1);
}

TEST(IDFuctoryKeys, VariantsGiveIntegerOrTextKeys) {
  EXPECT_EQ(IDFuctory::KeyFromVariant(Variant(int32_t{5})), ToolKey(5));
  EXPECT_EQ(IDFuctory::KeyFromVariant(Variant(int16_t{5})), ToolKey(5));
  EXPECT_EQ(IDFuctory::KeyFromVariant(Variant("5")), ToolKey(std::string("5")));
  // A double is neither a 16 or 32-bit integer nor a text, so it is refused rather than rounded.
  EXPECT_NE(ErrorNumberOf([] { IDFuctory::KeyFromVariant(Variant(1.5)); }), 0);
}

TEST(GUIDFactory, GivesBracedUpperCaseTextsOf38Characters) {
  std::string previous;
  for (int i = 0; i < 200; ++i) {
    std::string guid = GUIDFactory::GetGUID();
    // Stops the test on a wrong length, before the fixed positions below are read.
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_EQ(guid.front(), '{');
    EXPECT_EQ(guid.back(), '}');
    for (size_t p : {9u, 14u, 19u, 24u}) EXPECT_EQ(guid[p], '-') << guid;
    for (size_t p = 1; p < 37; ++p) {
      if (p == 9 || p == 14 || p == 19 || p == 24) continue;
      char c = guid[p];
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << guid;
    }
    EXPECT_NE(guid, previous);
    previous = guid;
  }
}

// Numeric keys near the count of keys, far above it and below zero each keep their own handle,
// also after a key far above was issued before the keys below it grew up to it, and after keys
// were given to other handles or removed.
TEST_F(IDFuctoryTest, NumericKeysNearAndFarKeepTheirHandlesThroughChanges) {
  // With one key stored, the lookup table may grow only for numbers below 4 * 1 + 4096 = 4100, so
  // 50000 stays in the hash map alone.
  const TLAID early = IDFuctory::NewTLAID(TypeRequirement, 50000);
  const TLAID far = IDFuctory::NewTLAID(TypeRequirement, 2000000000);
  const TLAID negative = IDFuctory::NewTLAID(TypeRequirement, -7);
  std::vector<TLAID> near;
  for (int32_t key = 1; key <= 20000; ++key) near.push_back(IDFuctory::NewTLAID(TypeRequirement, key));
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, 50000), early);
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, 2000000000), far);
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, -7), negative);
  for (int32_t key = 1; key <= 20000; key += 997) EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, key), near[size_t(key - 1)]);

  // A key moved to a far one and back, and a removed key, answer as the maps say.
  IDFuctory::SetTLID(near[4], 1999999999);
  // near[4] held key 5, as the vector starts at key 1; its table entry must be cleared too, or the
  // old handle would still answer.
  EXPECT_FALSE(IDFuctory::ExistsTLID(TypeRequirement, 5));
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, 1999999999), near[4]);
  IDFuctory::SetTLID(far, 5);
  EXPECT_EQ(IDFuctory::NewTLAID(TypeRequirement, 5), far);
  EXPECT_FALSE(IDFuctory::ExistsTLID(TypeRequirement, 2000000000));
  IDFuctory::RemoveTLAID(early);
  EXPECT_FALSE(IDFuctory::ExistsTLID(TypeRequirement, 50000));
  // Now 20003 keys are stored, so the limit is 4 * 20003 + 4096 = 84108 and 50000 enters the table
  // this time.
  const TLAID again = IDFuctory::NewTLAID(TypeRequirement, 50000);
  EXPECT_NE(again, early);
  EXPECT_EQ(IDFuctory::GetTLID(again), Variant(int32_t{50000}));
  EXPECT_EQ(IDFuctory::GetTLID(early), Variant(int32_t{0}));
}
