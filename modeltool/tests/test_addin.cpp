// Add-ins of the tool for the tests: "TLTest.AddinA" answers every event, "TLTest.AddinB" has
// only TL_FileOpen, "TLTest.FailingAddin" raises in TL_FileOpen. Each creation and event is
// appended as one line "<ProgID> <event> <details>" to the file named by VALDO_TEST_ADDIN_LOG.
// AddinA selects, in TL_OnPostNewDiagramObject, the element it was given (repository DISPIDs
// 12 and 63), and refuses drops of the element named by VALDO_TEST_ADDIN_REFUSE_DROP.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/com/server.h"

namespace {

using namespace valdo::com;

// Builds three COM classes from one template, whose Kind number selects the ProgID, the event
// table and whether opening a file fails. A caller reaches the handlers by event name through the
// table; they log through Note and answer through their last Variant argument. The objects hold no
// state of their own: the log path and the refused element come from the environment at each call,
// so they must be set in the process that hosts the add-in.
struct ITestAddin : IDispatch {
  // The interface adds no methods to IDispatch; it only gives the add-ins an identity of their
  // own.
  static constexpr IID kIID{0x2E7C9D40, 0x1B53, 0x4F8A, {0x9D, 0x27, 0x63, 0xC1, 0x0E, 0x58, 0xA4, 0x92}};
  using Base = IDispatch;

 protected:
  // Protected, so that nobody can delete an add-in through this interface; its lifetime belongs to
  // the reference count.
  ~ITestAddin() = default;
};

// The position is the Kind of the template, so the order must match the registrations at the end.
constexpr const char* kProgIds[] = {"TLTest.AddinA", "TLTest.AddinB", "TLTest.FailingAddin"};

// Without the variable nothing is written. The stream is a temporary that closes with the
// statement, so each line is in the file before the event returns.
void Note(int kind, const std::string& line) {
  if (const char* path = std::getenv("VALDO_TEST_ADDIN_LOG"))
    std::ofstream(path, std::ios::app) << kProgIds[kind] << " " << line << "\n";
}

// An event property's value by name (event properties DISPID 0, property DISPID 0).
int32_t Prop(IDispatch* props, const char* name) {
  // A property the event does not have comes back as an empty object and is logged as 0.
  auto p = Invoke(props, 0, DISPATCH_METHOD, {Variant(name)}).ToDispatch();
  return p ? Invoke(p.Get(), 0, DISPATCH_PROPERTYGET).ToInt32() : 0;
}

template <int Kind>
class TestAddin final : public DispatchObject<TestAddin<Kind>, ITestAddin> {
 public:
  TestAddin() { Note(Kind, "created"); }
  static const DispatchTable<TestAddin>& Table();

  void FileOpen(IDispatch* repository) {
    // Kind 2 raises before Note, so the log has its "created" line but no TL_FileOpen line.
    if (Kind == 2) throw Error(E_FAIL, "the test add-in fails here");
    Note(Kind, "TL_FileOpen " + Invoke(repository, 98, DISPATCH_PROPERTYGET).ToString());
  }
  void FileClose(IDispatch*) { Note(Kind, "TL_FileClose"); }
  void PostNewDiagram(IDispatch*, IDispatch* props, Variant& handled) {
    Note(Kind, "TL_OnPostNewDiagram " + std::to_string(Prop(props, "DiagramID")));
    handled = Variant(true);
  }
  void PreDropFromTree(IDispatch*, IDispatch* props, Variant& handled) {
    int32_t id = Prop(props, "ID");
    // Logged before the decision, so a refused drop leaves a line too: ID, type, X, Y, as in "12 4
    // 100 200" for element 12.
    Note(Kind, "TL_OnPreDropFromTree " + std::to_string(id) + " " + std::to_string(Prop(props, "Type")) + " " +
                   std::to_string(Prop(props, "PositionX")) + " " + std::to_string(Prop(props, "PositionY")));
    const char* refuse = std::getenv("VALDO_TEST_ADDIN_REFUSE_DROP");
    // True lets the drop go on. The ID is compared as text, and with the variable unset no drop is
    // refused.
    handled = Variant(!(refuse && std::to_string(id) == refuse));
  }
  void PostNewDiagramObject(IDispatch* repository, IDispatch* props, Variant& handled) {
    int32_t id = Prop(props, "ID");
    Note(Kind, "TL_OnPostNewDiagramObject " + std::to_string(id));
    // Calls back into the repository while the event is still running.
    auto element = Invoke(repository, 12, DISPATCH_METHOD, {Variant(id)}).ToDispatch();
    Invoke(repository, 63, DISPATCH_METHOD, {Variant(element)});
    handled = Variant(true);
  }
  void QueryCompartments(IDispatch*, Variant& out) { out = Variant("TestCompartment"); }
  void CompartmentData(IDispatch*, const std::string& name, const std::string& guid, int32_t type, Variant& out) {
    out = Variant("Name=" + name + ";OwnerGUID=" + guid + ";Type=" + std::to_string(type) + ";");
  }
};

template <int Kind>
const DispatchTable<TestAddin<Kind>>& TestAddin<Kind>::Table() {
  using T = TestAddin<Kind>;
  // Kind 1 offers a single name, which makes it the add-in that lacks the other events. Each table
  // is built once per Kind, at first use.
  if constexpr (Kind == 1) {
    static const DispatchTable<T> table{Method("TL_FileOpen", 1, &T::FileOpen)};
    return table;
  } else {
    static const DispatchTable<T> table{
        Method("TL_FileOpen", 1, &T::FileOpen),
        Method("TL_FileClose", 2, &T::FileClose),
        Method("TL_OnPostNewDiagram", 3, &T::PostNewDiagram),
        Method("TL_OnPreDropFromTree", 4, &T::PreDropFromTree),
        Method("TL_OnPostNewDiagramObject", 5, &T::PostNewDiagramObject),
        Method("TL_QueryAvailableCompartments", 6, &T::QueryCompartments),
        Method("TL_GetCompartmentData", 7, &T::CompartmentData),
    };
    return table;
  }
}

}  // namespace

// The index into kProgIds and the template argument must agree in each entry, or an add-in would
// log under another one's ProgID.
VALDO_COM_SERVER(
    {CLSID{0x5A0C61E2, 0x7D14, 0x4B3E, {0x8A, 0x55, 0x10, 0x2F, 0x9B, 0x3C, 0x6D, 0x01}}, kProgIds[0],
     "Test add-in A", &CreateComObject<TestAddin<0>>},
    {CLSID{0x5A0C61E2, 0x7D14, 0x4B3E, {0x8A, 0x55, 0x10, 0x2F, 0x9B, 0x3C, 0x6D, 0x02}}, kProgIds[1],
     "Test add-in B", &CreateComObject<TestAddin<1>>},
    {CLSID{0x5A0C61E2, 0x7D14, 0x4B3E, {0x8A, 0x55, 0x10, 0x2F, 0x9B, 0x3C, 0x6D, 0x03}}, kProgIds[2],
     "Failing test add-in", &CreateComObject<TestAddin<2>>}, )
