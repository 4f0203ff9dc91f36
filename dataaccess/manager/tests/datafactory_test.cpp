#include "manager/datafactory.h"

#include <gtest/gtest.h>

#include "debugcapture.h"
#include "manager/globalvariables.h"
#include "platform/com/error.h"

using namespace tessaly;
using valdo::com::ComPtr;
using valdo::com::IDispatch;

namespace {

struct IHandle : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x1B0F5D4E, 0x1111, 0x4A2B, {0x8C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};
  using Base = valdo::com::IDispatch;
  virtual int32_t get_TLAID() = 0;
};

// A wrapper object as the identity map sees one: anything with a TLAID property.
class Wrapper final : public valdo::com::DispatchObject<Wrapper, IHandle> {
 public:
  explicit Wrapper(int32_t tlaid) : tlaid_(tlaid) {}
  int32_t get_TLAID() override { return tlaid_; }
  static const valdo::com::DispatchTable<Wrapper>& Table() {
    static const valdo::com::DispatchTable<Wrapper> table{valdo::com::Property("TLAID", 1, &Wrapper::get_TLAID)};
    return table;
  }

 private:
  int32_t tlaid_;
};

ComPtr<IDispatch> MakeWrapper(int32_t tlaid) { return valdo::com::MakeCom<Wrapper>(tlaid); }

}  // namespace

TEST(DataFactory, BeforeTheFirstOpenLookupsAnswerNoneWithOneErrorLineAndRegisteringFails) {
  {
    tessaly::testing::CapturedDebugOutput log;
    EXPECT_FALSE(DataFactory::GetByTLAID(TypeRequirement + 1));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{
                  "DataFactory::GetByTLAID ErrHandler [91][Object variable or With block variable not set]"});
  }
  EXPECT_THROW(DataFactory::RegisterObject(MakeWrapper(TypeRequirement + 1)), valdo::com::Error);
}

TEST(DataFactory, OneObjectPerHandleTheLaterRegistrationWins) {
  ASSERT_TRUE(DataFactory::ResetObjectCache());
  ComPtr<IDispatch> first = MakeWrapper(TypePackage + 1);
  ComPtr<IDispatch> second = MakeWrapper(TypePackage + 1);
  ComPtr<IDispatch> other = MakeWrapper(TypeRequirement + 1);
  EXPECT_TRUE(DataFactory::RegisterObject(first));
  EXPECT_TRUE(DataFactory::RegisterObject(other));
  EXPECT_EQ(DataFactory::GetByTLAID(TypePackage + 1), first);
  EXPECT_TRUE(DataFactory::RegisterObject(second));
  EXPECT_EQ(DataFactory::GetByTLAID(TypePackage + 1), second);
  EXPECT_EQ(DataFactory::GetByTLAID(TypeRequirement + 1), other);
  EXPECT_FALSE(DataFactory::GetByTLAID(TypeRequirement + 2));
}

// Every handle answers its own object: numbers near the count of objects and far above it, one
// registered far ahead before the others grew up to it, one registered again; and a new map
// answers none of the old objects.
TEST(DataFactory, EveryHandleAnswersItsOwnObjectUntilTheMapIsReplaced) {
  ASSERT_TRUE(DataFactory::ResetObjectCache());
  std::vector<ComPtr<IDispatch>> near;
  const ComPtr<IDispatch> ahead = MakeWrapper(TypeRequirement + 9000);
  const ComPtr<IDispatch> far = MakeWrapper(TypeRequirement + 0xFFFFFF);
  const ComPtr<IDispatch> package = MakeWrapper(TypePackage + 3);
  for (const ComPtr<IDispatch>& object : {ahead, far, package}) ASSERT_TRUE(DataFactory::RegisterObject(object));
  for (int32_t number = 1; number <= 5000; ++number) {
    near.push_back(MakeWrapper(TypeRequirement + number));
    ASSERT_TRUE(DataFactory::RegisterObject(near.back()));
  }
  for (int round = 0; round < 2; ++round) {  // the second round answers from what the first filled in
    for (int32_t number = 1; number <= 5000; number += 499)
      EXPECT_EQ(DataFactory::GetByTLAID(TypeRequirement + number), near[size_t(number - 1)]) << number;
    EXPECT_EQ(DataFactory::GetByTLAID(TypeRequirement + 9000), ahead);
    EXPECT_EQ(DataFactory::GetByTLAID(TypeRequirement + 0xFFFFFF), far);
    EXPECT_EQ(DataFactory::GetByTLAID(TypePackage + 3), package);
    EXPECT_FALSE(DataFactory::GetByTLAID(TypeRequirement + 5001));
    EXPECT_FALSE(DataFactory::GetByTLAID(TypePackage + 1));
  }
  const ComPtr<IDispatch> again = MakeWrapper(TypeRequirement + 7);
  ASSERT_TRUE(DataFactory::RegisterObject(again));
  EXPECT_EQ(DataFactory::GetByTLAID(TypeRequirement + 7), again);

  // Replaced twice with no lookup between: the third map may stand where the first stood.
  for (int replaced = 0; replaced < 2; ++replaced) ASSERT_TRUE(DataFactory::ResetObjectCache());
  for (TLAID handle : {TypeRequirement + 7, TypeRequirement + 9000, TypePackage + 3})
    EXPECT_FALSE(DataFactory::GetByTLAID(handle)) << std::hex << handle;
}
