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
