/*
 * Answers requests that arrive over the pipe by calling the tool's repository. OnRecvData splits a
 * request at the commas, picks the command by its exact name and runs one private method, which
 * replies "OK", "OK," with a value, or "NG". TL_FileOpen and TL_FileClose, called by the tool,
 * create and drop the single CPipeReceiver, and the receiver's constructor and destructor start
 * and stop the listener. The listener's threads share the repository pointer, so it is set before
 * Start and released only after Stop.
 */
#include "pickwell.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <exception>

#include "modeltool/element.h"
#include "modeltool/diagram.h"
#include "modeltool/feature.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"
#include "platform/text/decimal.h"
#include "platform/win/debug_output.h"
#include "tooldispatch.h"
#include "platform/win/window_state.h"
#include "shell/pipe/pipelistener.h"

namespace dorvane::pickwell {

namespace com = valdo::com;
namespace mt = valdo::modeltool;
namespace win = valdo::win;
using com::ComPtr;
using com::IDispatch;
using com::Variant;
using addins::As;
using addins::Call;

namespace {

// Decimal digits after optional blanks and a sign; anything else, or a number outside the
// 32-bit range, gives 0.
int32_t ToInteger(const std::string& text) { return valdo::text::LeadingInt32(text); }

}  // namespace

// With a comma, ",a,,b," appends "", "a", "" and "b": after the last comma begin equals
// text.size(), so nothing more is pushed.
void SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces) {
  if (text.empty()) return;
  // An empty delimiter would be found at begin each time and begin would never advance, so the
  // text is taken whole.
  if (delimiter.empty()) {
    pieces.push_back(text);
    return;
  }
  size_t begin = 0;
  for (;;) {
    size_t at = text.find(delimiter, begin);
    if (at == std::string::npos) {
      if (begin < text.size()) pieces.push_back(text.substr(begin));
      return;
    }
    pieces.push_back(text.substr(begin, at - begin));
    begin = at + delimiter.size();
  }
}

// The name carries the process id, so process 4711 serves "tl4711" and a client can work it out
// from the process alone.
CPipeReceiver::CPipeReceiver(ComPtr<IDispatch> repository)
    : m_pRepository(std::move(repository)), m_strName("tl" + std::to_string(::getpid())) {
  m_pListener = std::make_unique<CPipeListener>(m_strName, this);
  // Start comes last because a request may arrive as soon as it runs, and OnRecvData needs the
  // members set. A failed start is only recorded here; Listening() reports it.
  m_bListening = m_pListener->Start();
}

CPipeReceiver::~CPipeReceiver() {
  // Every thread that may call back into this receiver has ended before its members go.
  m_pListener->Stop();
  m_pListener.reset();
  m_pRepository.Reset();
}

void CPipeReceiver::OnRecvData(const std::string& request, std::string& reply) {
  // Stands for the paths that set nothing else, such as an empty request, which splits into no
  // fields.
  reply = "NG";
  try {
    std::vector<std::string> fields;
    SplitString(request, ",", fields);
    if (fields.empty()) return;
    const std::string& command = fields[0];
    // Fields after the second are ignored. "SelectItem," has one field only, since a trailing
    // comma adds none, and so gets "NG" like "SelectItem" alone.
    const std::string argument = fields.size() > 1 ? fields[1] : std::string();
    if (command == "GetOpenedProjectGUID")
      reply = GetOpenedProjectGUID();
    else if (command == "SelectRequirement")
      reply = fields.size() > 1 ? SelectRequirement(argument) : "NG";
    else if (command == "SetForeground")
      reply = SetForeground();
    else if (command == "SelectItem")
      reply = fields.size() > 1 ? SelectItem(argument) : "NG";
    else
      reply = "NG,Command Not Found";
  } catch (const std::exception& e) {
    win::OutputDebugString(std::string("CPipeReceiver::OnRecvData failed [") + e.what() + "]");
    reply = "NG";
  } catch (...) {
    reply = "NG";
  }
}

std::string CPipeReceiver::GetOpenedProjectGUID() {
  if (!m_pRepository) return "NG";
  std::string guid = com::Invoke(m_pRepository.Get(), mt::IRepository::idProjectGUID, com::DISPATCH_PROPERTYGET).ToString();
  return guid.empty() ? "NG" : "OK," + guid;
}

std::string CPipeReceiver::SelectRequirement(const std::string& field) {
  // 0 means both "not a number" and "out of range", so it is refused before the tool is called.
  int32_t id = ToInteger(field);
  if (id == 0 || !m_pRepository) return "NG";
  try {
    ComPtr<IDispatch> element = As<mt::IElement>(Call(m_pRepository.Get(), mt::IRepository::idGetElementByID, {Variant(id)}));
    if (!element) return "NG";
    Call(m_pRepository.Get(), mt::IRepository::idSelectInTool, {Variant(element)});
    return "OK";
  } catch (const com::Error&) {
    return "NG";
  }
}

// A GUID does not tell its kind, so the lookups run in table order until one finds an object. For
// a diagram's GUID the package and element lookups give nothing, the third succeeds, and the last
// two are not called.
std::string CPipeReceiver::SelectItem(const std::string& guid) {
  if (!m_pRepository) return "NG";
  IDispatch* repository = m_pRepository.Get();
  Variant key(guid);
  using Lookup = ComPtr<IDispatch> (*)(IDispatch*, const Variant&);
  static const Lookup lookups[] = {
      [](IDispatch* r, const Variant& k) { return As<mt::IPackage>(Call(r, mt::IRepository::idGetPackageByGuid, {k})); },
      [](IDispatch* r, const Variant& k) { return As<mt::IElement>(Call(r, mt::IRepository::idGetElementByGuid, {k})); },
      [](IDispatch* r, const Variant& k) { return As<mt::IDiagram>(Call(r, mt::IRepository::idGetDiagramByGuid, {k})); },
      [](IDispatch* r, const Variant& k) { return As<mt::IAttribute>(Call(r, mt::IRepository::idGetAttributeByGuid, {k})); },
      [](IDispatch* r, const Variant& k) { return As<mt::IMethod>(Call(r, mt::IRepository::idGetMethodByGuid, {k})); },
  };
  for (Lookup lookup : lookups) {
    ComPtr<IDispatch> found;
    try {
      found = lookup(repository, key);
    } catch (const com::Error&) {
      // A lookup that fails only rules out this kind; the next one is still tried.
      continue;
    }
    if (!found) continue;
    try {
      Call(repository, mt::IRepository::idSelectInTool, {Variant(found)});
      return "OK";
    } catch (const com::Error&) {
      // The object was found, so a failed selection ends the search instead of trying other kinds.
      return "NG";
    }
  }
  return "NG";
}

// The tool's main window comes from the tool itself; without a repository, the first window
// of this process stands for it.
std::string CPipeReceiver::SetForeground() {
  win::HWND window = 0;
  if (m_pRepository) {
    try {
      window = static_cast<win::HWND>(
          com::Invoke(m_pRepository.Get(), mt::IRepository::idMainWindow, com::DISPATCH_PROPERTYGET).ToInt64());
    } catch (const com::Error&) {
    }
  }
  // Reached with no window when there is no repository, when its call failed, or when it answered
  // 0.
  if (!window) {
    auto own = win::ProcessWindows(::getpid());
    if (!own.empty()) window = own.front().window;
  }
  if (!window || !win::SetForegroundWindow(window)) return "NG";
  return "OK";
}

const com::DispatchTable<CMainClass>& CMainClass::Table() {
  using T = CMainClass;
  // Callers may use the numbers 1 and 2 directly, so they have to stay with their methods.
  static const com::DispatchTable<T> table{
      com::Method("TL_FileOpen", 1, &T::TL_FileOpen),
      com::Method("TL_FileClose", 2, &T::TL_FileClose),
  };
  return table;
}

CMainClass::~CMainClass() = default;

void CMainClass::TL_FileOpen(IDispatch* repository) {
  try {
    // An object that is not the tool's repository becomes null. The receiver is still created and
    // serves the pipe, but its lookups answer "NG".
    ComPtr<IDispatch> tool = repository ? As<mt::IRepository>(Variant(repository)) : nullptr;
    // One receiver: an earlier one stops before the new one takes the pipe name.
    m_pReceiver.reset();
    m_pReceiver = std::make_unique<CPipeReceiver>(tool);
  } catch (const std::exception& e) {
    win::OutputDebugString(std::string("TL_FileOpen failed [") + e.what() + "]");
  }
}

void CMainClass::TL_FileClose(IDispatch*) {
  try {
    // Destroying the receiver stops the listener first. A close without an open finds a null
    // pointer and does nothing.
    m_pReceiver.reset();
  } catch (const std::exception& e) {
    win::OutputDebugString(std::string("TL_FileClose failed [") + e.what() + "]");
  }
}

}  // namespace dorvane::pickwell
