// A real server module, registered by the build's regserver run, created by ProgID.
#include <gtest/gtest.h>

#include "error_code.h"

#include <cstdlib>
#include <filesystem>

#include "platform/com/factory.h"
#include "platform/win/registry.h"
#include "test_server.h"
#include "testsupport/sandbox.h"

using namespace valdo;
using namespace valdo::com;
using valdo::com::testing::CodeOf;
using valdo::testserver::ICalculator;


// Covers the late-bound route, where each member is reached by its name through IDispatch. The
// property is written as "name" and read back as "Name", so the lookup must ignore case.
TEST(Server, CreatedByProgIdCalledByNameAndReleased) {
  ComPtr<IDispatch> calc = CreateInstance<IDispatch>("Valdo.TestCalculator");
  EXPECT_EQ(CallMethod(calc.Get(), "Add", {2, 40}).ToInt32(), 42);
  PutProperty(calc.Get(), "name", "renamed");
  EXPECT_EQ(GetProperty(calc.Get(), "Name").ToString(), "renamed");
  EXPECT_EQ(Variant(calc).ToString(), "renamed");  // default member

  Variant sum;
  // 30000 + 30000 is 60000, above the 16-bit limit of 32767, so the call answers false and still
  // writes the sum. Ref passes the address of sum, which must stay alive for the whole call.
  EXPECT_FALSE(CallMethod(calc.Get(), "SumInto", {30000, 30000, Variant::Ref(&sum)}).ToBool());
  EXPECT_EQ(sum.ToInt32(), 60000);

  ComPtr<IDispatch> child = CallMethod(calc.Get(), "CreateChild", {"kid"}).ToDispatch();
  EXPECT_EQ(GetProperty(child.Get(), "Name").ToString(), "kid");
  // The second argument is left out, so the factor takes its default of 10 and 4 becomes 40.
  EXPECT_EQ(CallMethod(calc.Get(), "Scale", {4}).ToInt32(), 40);

  // The child counts as a live object of the module as well, so both references have to go before
  // the server reports that it can unload.
  EXPECT_EQ(CoCanUnloadServer(testserver::kClsidCalculator), S_FALSE);
  child.Reset();
  calc.Reset();
  EXPECT_EQ(CoCanUnloadServer(testserver::kClsidCalculator), S_OK);
}

TEST(Server, TheSameObjectServesItsCppInterface) {
  ComPtr<ICalculator> calc = CreateInstance<ICalculator>("Valdo.TestCalculator");
  EXPECT_EQ(calc->Concat("a", "b"), "ab");
  calc->put_Flag(true);
  // The flag crosses IDispatch as a VARIANT_BOOL, whose true value reads as -1 and not 1.
  EXPECT_EQ(GetProperty(calc.As<IDispatch>().Get(), "Flag").ToInt32(), -1);
  std::string description;
  EXPECT_EQ(CodeOf([&] { calc->Fail(static_cast<int32_t>(0x80040200), "broken"); }, &description),
            static_cast<HRESULT>(0x80040200));
  EXPECT_EQ(description, "broken");
}

TEST(Server, ErrorsRaisedInsideCarryTheirNumberAndDescription) {
  ComPtr<IDispatch> calc = CreateInstance<IDispatch>("Valdo.TestCalculator");
  std::string description;
  // The cast to int32_t matters: the bare literal is unsigned and would pick the uint32_t
  // constructor, which stores a 64-bit integer.
  HRESULT hr = CodeOf([&] { CallMethod(calc.Get(), "Fail", {int32_t(0x80040201), "out of cheese"}); },
                      &description);
  EXPECT_EQ(hr, static_cast<HRESULT>(0x80040201));
  EXPECT_EQ(description, "out of cheese");
}

TEST(Server, UnknownProgIdFailsClearly) {
  std::string description;
  EXPECT_EQ(CodeOf([&] { CreateObject("No.SuchThing"); }, &description), CO_E_CLASSSTRING);
  EXPECT_NE(description.find("No.SuchThing"), std::string::npos);
  // A well-formed CLSID text gets past the ProgID lookup, so this case fails later, at the class
  // itself, and with another code.
  CLSID unknown = NewGuid();
  EXPECT_EQ(CodeOf([&] { CreateObject(GuidToString(unknown)); }, &description), REGDB_E_CLASSNOTREG);
}

TEST(Server, MissingModuleFailsClearly) {
  CLSID clsid = NewGuid();
  std::string key = "CLSID\\" + GuidToString(clsid);
  // Both registry steps are filled in, ProgID to CLSID and CLSID to path, so the lookup succeeds
  // and only loading the file can fail.
  win::registry::SetString(win::Hive::ClassesRoot, "Valdo.Gone\\CLSID", "", GuidToString(clsid));
  win::registry::SetString(win::Hive::ClassesRoot, key + "\\InprocServer32", "",
                           (testsupport::SandboxDir() / "gone.so").string());
  std::string description;
  EXPECT_EQ(CodeOf([&] { CreateObject("Valdo.Gone"); }, &description), E_MOD_NOT_FOUND);
  EXPECT_NE(description.find("gone.so"), std::string::npos);
}

TEST(Server, RegserverRegistersAndUnregistersAModule) {
  std::filesystem::path dir = testsupport::NewFolder("reg");
  std::string env = "VALDO_REGISTRY_DIR=" + dir.string() + " ";
  // The two paths are string literals joined by the preprocessor macros, and the single quotes
  // keep a path with blanks in one argument. The variable in front reaches the child process only.
  std::string cmd = env + "'" REGSERVER_PATH "' '" TESTSERVER_PATH "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // This process needs the same folder, or the reads below would look in a different registry from
  // the one regserver wrote.
  setenv("VALDO_REGISTRY_DIR", dir.c_str(), 1);
  auto clsid = win::registry::GetString(win::Hive::ClassesRoot, "Valdo.TestCalculator\\CLSID", "");
  ASSERT_TRUE(clsid);
  EXPECT_EQ(*clsid, GuidToString(testserver::kClsidCalculator));
  EXPECT_EQ(win::registry::GetString(win::Hive::ClassesRoot, "CLSID\\" + *clsid + "\\InprocServer32", ""),
            std::filesystem::canonical(TESTSERVER_PATH).string());

  cmd = env + "'" REGSERVER_PATH "' /u '" TESTSERVER_PATH "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(win::registry::KeyExists(win::Hive::ClassesRoot, "Valdo.TestCalculator"));
  EXPECT_FALSE(win::registry::KeyExists(win::Hive::ClassesRoot, "CLSID\\" + *clsid));

  // A module that does not exist must give a nonzero exit status; its error text is dropped to
  // keep the test log quiet.
  cmd = env + "'" REGSERVER_PATH "' '" + (dir / "missing.so").string() + "' 2>/dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
}
