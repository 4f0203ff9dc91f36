/*
 * Implements a small calculator object and exports it as a COM server module. Callers reach the
 * same methods either through the ICalculator vtable or by name through the dispatch table, and
 * both routes act on the same name and flag fields. The macro at the end ties the CLSID and ProgID
 * to the function that creates the object.
 */
#include "test_server.h"

#include "platform/com/server.h"

namespace valdo::testserver {
namespace {

using namespace valdo::com;

class Calculator final : public DispatchObject<Calculator, ICalculator> {
 public:
  int32_t Add(int32_t a, int32_t b) override { return a + b; }
  std::string Concat(const std::string& a, const std::string& b) override { return a + b; }
  std::string get_Name() const override { return name_; }
  void put_Name(const std::string& name) override { name_ = name; }
  bool get_Flag() const override { return flag_; }
  void put_Flag(bool flag) override { flag_ = flag; }
  // The sum is written before the range is judged, so the caller gets it even when the answer is
  // false.
  bool SumInto(int32_t a, int32_t b, Variant& sum) override {
    sum = Variant(a + b);
    return a + b >= -32768 && a + b <= 32767;
  }
  void Fail(int32_t number, const std::string& description) override {
    throw Error(static_cast<HRESULT>(number), description, "Valdo.TestCalculator");
  }
  ComPtr<ICalculator> CreateChild(const std::string& name) override {
    ComPtr<Calculator> c = MakeCom<Calculator>();
    c->name_ = name;
    return c;
  }
  int32_t Scale(int32_t value, Optional<int32_t> factor) override { return value * factor.ValueOr(10); }

  static const DispatchTable<Calculator>& Table() {
    // Built once, on the first call, and then shared by all instances. The "Value" entry maps
    // DISPID_VALUE to get_Name, which is why converting the object itself to text gives its name.
    static const DispatchTable<Calculator> table{
        Method("Add", 1, &Calculator::Add),
        Method("Concat", 2, &Calculator::Concat),
        Property("Name", 3, &Calculator::get_Name, &Calculator::put_Name),
        Property("Flag", 4, &Calculator::get_Flag, &Calculator::put_Flag),
        Method("SumInto", 5, &Calculator::SumInto),
        Method("Fail", 6, &Calculator::Fail),
        Method("CreateChild", 7, &Calculator::CreateChild),
        Method("Scale", DISPID_UNKNOWN, &Calculator::Scale),
        Property("Value", DISPID_VALUE, &Calculator::get_Name),
    };
    return table;
  }

 private:
  std::string name_ = "calc";
  bool flag_ = false;
};

}  // namespace
}  // namespace valdo::testserver

VALDO_COM_SERVER({valdo::testserver::kClsidCalculator, valdo::testserver::kProgIdCalculator,
                  "Test calculator", &valdo::com::CreateComObject<valdo::testserver::Calculator>})
