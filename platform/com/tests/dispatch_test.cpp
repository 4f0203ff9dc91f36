// Calls by name on an object of this process (the table and the converters).
#include "platform/com/dispatch.h"

#include <gtest/gtest.h>

#include "error_code.h"

using namespace valdo::com;
using valdo::com::testing::CodeOf;

namespace {

struct ICounter : IDispatch {
  static constexpr IID kIID{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  using Base = IDispatch;
  virtual int32_t get_Count() const = 0;
  virtual void Bump(int32_t by) = 0;
};

// Its table covers a read-only property, a method with a fixed id, and a method that leaves its id
// to the table and has an optional argument.
class Counter final : public DispatchObject<Counter, ICounter> {
 public:
  int32_t get_Count() const override { return count_; }
  void Bump(int32_t by) override {
    // Thrown before count_ changes, so a refused step leaves the counter as it was.
    if (by < 0) throw Error(E_INVALIDARG, "negative step", "Counter");
    count_ += by;
  }
  std::string Label(const std::string& prefix, Optional<std::string> suffix) const {
    return prefix + std::to_string(count_) + suffix.ValueOr("");
  }
  static const DispatchTable<Counter>& Table() {
    static const DispatchTable<Counter> t{
        Property("Count", 7, &Counter::get_Count),
        Method("Bump", 8, &Counter::Bump),
        Method("Label", DISPID_UNKNOWN, &Counter::Label),
    };
    return t;
  }
  // Counts destructions across all counters of the process, so a test that reads it sets it to
  // zero first.
  ~Counter() override { ++destroyed; }
  static inline int destroyed = 0;

 private:
  int32_t count_ = 0;
};

// An interface Counter does not list, for the query that must fail.
struct IOther : IUnknown {
  static constexpr IID kIID{0x99, 0, 0, {}};
};


}  // namespace

TEST(Dispatch, NamesAreCaseInsensitiveAndKeepTheirIds) {
  ComPtr<Counter> c = MakeCom<Counter>();
  EXPECT_EQ(GetDispId(c.Get(), "count"), 7);
  EXPECT_EQ(GetDispId(c.Get(), "BUMP"), 8);
  // Label was declared with DISPID_UNKNOWN, so this number was assigned by the table rather than
  // written in it.
  EXPECT_EQ(GetDispId(c.Get(), "Label"), 0x60020000);
  EXPECT_EQ(CodeOf([&] { GetDispId(c.Get(), "Nope"); }), DISP_E_UNKNOWNNAME);
}

TEST(Dispatch, CallsConvertArgumentsAndResults) {
  ComPtr<Counter> c = MakeCom<Counter>();
  // The text "5" has to become the int32_t 5 before Bump sees it.
  CallMethod(c.Get(), "Bump", {Variant("5")});
  EXPECT_EQ(GetProperty(c.Get(), "Count").ToInt32(), 5);
  EXPECT_EQ(CallMethod(c.Get(), "Label", {Variant("n=")}).ToString(), "n=5");
  EXPECT_EQ(CallMethod(c.Get(), "Label", {Variant("n="), Variant("!")}).ToString(), "n=5!");
  // An argument passed as missing must act like one left out: the suffix falls back to empty text.
  EXPECT_EQ(CallMethod(c.Get(), "Label", {Variant("n="), Variant::Missing()}).ToString(), "n=5");
}

TEST(Dispatch, WrongUseIsReportedNotCrashed) {
  ComPtr<Counter> c = MakeCom<Counter>();
  EXPECT_EQ(CodeOf([&] { CallMethod(c.Get(), "Bump"); }), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(CodeOf([&] { CallMethod(c.Get(), "Bump", {1, 2}); }), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(CodeOf([&] { CallMethod(c.Get(), "Bump", {Variant("x")}); }), DISP_E_TYPEMISMATCH);
  // Count has a getter only, so putting it finds no member although the name is known.
  EXPECT_EQ(CodeOf([&] { PutProperty(c.Get(), "Count", 3); }), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(CodeOf([&] { Invoke(c.Get(), 999, DISPATCH_METHOD); }), DISP_E_MEMBERNOTFOUND);
}

TEST(Dispatch, RaisedErrorsCarryNumberSourceAndDescription) {
  ComPtr<Counter> c = MakeCom<Counter>();
  Variant result;
  ExcepInfo info;
  // Bump, id 8, refuses steps below zero. The raw Invoke then answers DISP_E_EXCEPTION, and the
  // thrown code, source and text travel in info.
  std::vector<Variant> args{Variant(-1)};
  HRESULT hr = c->Invoke(8, DISPATCH_METHOD, args, &result, &info);
  EXPECT_EQ(hr, DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_INVALIDARG);
  EXPECT_EQ(info.source, "Counter");
  EXPECT_EQ(info.description, "negative step");
}

TEST(Dispatch, QueryInterfaceFindsTheWholeChainAndCountsReferences) {
  Counter::destroyed = 0;
  {
    ComPtr<Counter> c = MakeCom<Counter>();
    EXPECT_TRUE(c.As<ICounter>());
    EXPECT_TRUE(c.As<IDispatch>());
    EXPECT_TRUE(c.As<IUnknown>());
    EXPECT_FALSE(c.As<IOther>());
    ComPtr<IDispatch> d = c.As<IDispatch>();
    // The object now lives through d alone, so nothing may be destroyed until the block ends and d
    // lets go.
    c.Reset();
    EXPECT_EQ(Counter::destroyed, 0);
  }
  EXPECT_EQ(Counter::destroyed, 1);
}
