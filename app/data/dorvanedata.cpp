// CDorvaneData: creation and start of the manager, its end, the marshalled stream and the
// application settings.
#include "data/dorvanedata.h"

#include <cstdlib>

#include "data/appsettings.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/managercall.h"
#include "platform/com/factory.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"
#include "ui/images/imagestrip.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_TLManager;

namespace {

// The library reads these by position: the order is part of the contract between the two.
constexpr DataLayerText kDataLayerTextTable[kDataLayerTextCount] = {
    {0, ""},    {188, nullptr}, {167, nullptr}, {189, nullptr}, {263, nullptr}, {180, nullptr}, {223, nullptr},
    {179, nullptr}, {225, nullptr}, {181, nullptr}, {224, nullptr}, {182, nullptr}, {183, nullptr},
    {0, ""},    {274, nullptr}, {298, nullptr}, {0, ""},        {176, nullptr}, {185, nullptr}, {218, nullptr},
    {217, nullptr}, {184, nullptr}, {371, nullptr}, {220, nullptr}, {365, nullptr}, {186, nullptr},
    {380, nullptr}, {585, nullptr}, {187, nullptr}, {381, nullptr}, {334, nullptr}, {383, nullptr},
    {384, nullptr}, {385, nullptr}, {178, nullptr}, {386, nullptr}, {387, nullptr}, {388, nullptr},
    {389, nullptr}, {390, nullptr}, {391, nullptr}, {374, nullptr}, {379, nullptr}, {392, nullptr},
    {393, nullptr}, {394, nullptr}, {267, nullptr}, {272, nullptr}, {222, nullptr}, {328, nullptr},
    {327, nullptr}, {434, nullptr}, {474, nullptr}, {475, nullptr}, {526, nullptr}, {0, ""},
    {0, ""},    {0, ""},        {597, nullptr}, {0, "Please see Linked Document."},
    {0, "付属ドキュメントを参照してください。"},
    {544, nullptr}, {592, nullptr}, {0, ""},        {0, "Please see the \"text\" Tagged Value."},
    {0, "text タグ付き値を参照してください。"},
    {165, nullptr},
    {0, "The document template has an unknown section: %s"},
};

// Message numbers of the start-up.
constexpr uint32_t kMsgDllInitializationFailed = 227;
// The priority levels, highest first.
constexpr uint32_t kPriorityNameIds[] = {188, 167, 189};
// Limit, in bytes, for the exception text written to the trace log.
constexpr size_t kMaxLoggedErrorText = 255;

// An unregistered ProgID, a failed creation and an object without the manager interface all give
// null, which the constructor answers with a message and the end of the process.
com::ComPtr<_TLManager> CreateManagerByProgId() {
  com::CLSID clsid;
  if (com::FAILED(com::CLSIDFromProgID(tessaly::kProgIdTLManager, clsid))) return {};
  com::ComPtr<com::IUnknown> unknown;
  if (com::FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_ALL, com::IUnknown::kIID, unknown.PutVoid())))
    return {};
  // An in-process object is running as soon as it exists: no separate start.
  return unknown.As<_TLManager>();
}

// Bitmap 364 cut into its 14 images, each cropped to the list's height (middle rows), with
// RGB(0, 128, 128) transparent. The list's background is transparency: icons carry alpha.
void CreateCategoryIcons(valdo::ui::ImageList& icons) {
  valdo::ui::ImageStrip strip(LoadResourceBitmap(kBitmapCategoryIcons), kCategoryIconWidth);
  icons.Clear();
  icons.Append(strip.CroppedToHeight(kCategoryIconHeight).WithTransparentColor(QColor(0, 128, 128)));
}

// Skips the four characters of a "MSG:" key without checking them: "MSG:227" gives 227. A text of
// four characters or fewer, or one with no number at that place, gives 0.
uint32_t NumberAfterKey(const std::string& text) {
  return text.size() > 4 ? static_cast<uint32_t>(std::strtoul(text.c_str() + 4, nullptr, 10)) : 0;
}

}  // namespace

std::span<const DataLayerText> DataLayerTextTable() { return kDataLayerTextTable; }

// Position 1 has string number 188 and is looked up in the string table; position 0 has number 0
// and gives its fixed text, which is empty.
std::string DataLayerTextAt(int position) {
  if (position < 0 || position >= kDataLayerTextCount) return {};
  const DataLayerText& t = kDataLayerTextTable[position];
  return t.stringId ? ResourceString(t.stringId) : std::string(t.text);
}

// An empty Startup has no functions set, so each step falls back to the program's own way.
CDorvaneData::CDorvaneData(DorvaneSession& session) : CDorvaneData(session, Startup{}) {}

// The session is kept by reference and must outlive this object. EndProcess does not return, so
// past the check the manager exists.
CDorvaneData::CDorvaneData(DorvaneSession& session, Startup startup)
    : m_session(session), m_startup(std::move(startup)) {
  m_pManager = m_startup.createManager ? m_startup.createManager() : CreateManagerByProgId();
  if (!m_pManager) {
    TraceLog("CDorvaneData::CDorvaneData IDispatchPtr is NULL");
    ShowMessageBox(ResourceString(kMsgDllInitializationFailed));
    EndProcess(kStartupFailureExitCode);
  }
  StartManager(m_startup.is64BitTool ? m_startup.is64BitTool() : ToolInstallation::Instance().Is64BitTL());
  for (uint32_t id : kPriorityNameIds) m_aPriorityNames.push_back(ResourceString(id));
  CreateCategoryIcons(m_imgCategoryIcons);
  m_nExcelVersion = 0;
  m_bReadOnly = true;
}

// Tells the manager the bitness, hands over the texts and calls Init, in that order. It returns
// only when Init succeeded, with or without a warning; the other ways out release the manager and
// end the process.
void CDorvaneData::StartManager(bool is64BitTool) {
  // A call that fails before any call succeeded means the manager cannot be used at all;
  // later ones (the texts, Init raising instead of answering) end the start-up alike.
  bool anyCallDone = false;
  bool initCalled = false;
  try {
    if (is64BitTool) {
      Call([](_TLManager& m) { m.Set64BitTL(); });
      anyCallDone = true;
    }
    // StoreString is given no position, so the order of the calls is the position. The empty texts
    // must be sent too, or every later text would move up by one.
    for (int i = 0; i < kDataLayerTextCount; ++i) {
      std::string text = DataLayerTextAt(i);
      Call([&](_TLManager& m) { m.StoreString(text); });
      anyCallDone = true;
    }
    // Set before the call, so that the handler below also quits the manager when Init itself
    // raises.
    initCalled = true;
    if (!Call([](_TLManager& m) { return m.Init(); })) {
      // The reason comes from the manager, so it is fetched before Quit and Reset.
      std::string reason = GetLastError();
      TraceLog("CDorvaneData::CDorvaneData Init NG (%s)", reason.c_str());
      std::string shown = ResolveMessageKey(reason);
      if (shown.empty()) shown = ResourceString(kMsgDllInitializationFailed);
      ShowMessageBox(shown);
      try {
        Call([](_TLManager& m) { m.Quit(); });
      } catch (const DataCallError&) {
      }
      // Ending the process with std::exit unwinds no stack and the object is still under
      // construction, so its destructor would not release the manager.
      m_pManager.Reset();
      EndProcess(kStartupFailureExitCode);
    }
    // After a successful Init a non-empty last error is only a warning: it is shown and the
    // start-up goes on.
    std::string warning = GetLastError();
    if (!warning.empty()) {
      TraceLog("CDorvaneData::CDorvaneData warning message when init (%s)", warning.c_str());
      // A warning "MSG:585" shows string 585; when the table has no string of that number, the
      // library's text is shown as it came.
      const char* text = FindResourceString(NumberAfterKey(warning));
      ShowMessageBox(text ? std::string(text) : warning);
    }
  } catch (const DataCallError& e) {
    // The cut applies to the log only; the user sees the general start-up message.
    std::string what = std::string(e.what()).substr(0, kMaxLoggedErrorText);
    if (anyCallDone)
      TraceLog("CDorvaneData::CDorvaneData catch NG (%s)", what.c_str());
    else
      TraceLog("CDorvaneData::CDorvaneData catch NG when first method call (%s)", what.c_str());
    ShowMessageBox(ResourceString(kMsgDllInitializationFailed));
    if (initCalled) {
      // Init may have bound the tool before it raised: let it go again.
      try {
        Call([](_TLManager& m) { m.Quit(); });
      } catch (const DataCallError&) {
      }
    }
    m_pManager.Reset();
    EndProcess(kStartupFailureExitCode);
  }
}

// The login watcher reads a flag of this object, so it is stopped before anything is torn down.
// Quit is called directly, not through Call, and everything it raises is caught, since an
// exception leaving a destructor would terminate the program.
CDorvaneData::~CDorvaneData() {
  StopLoginWatcher();
  if (m_pManager) {
    try {
      m_pManager->Quit();
    } catch (...) {
      // A failing Quit does not stop the destruction.
    }
    m_pManager.Reset();
  }
}

void CDorvaneData::EndProcess(int exitCode) {
  if (m_startup.endProcess) m_startup.endProcess(exitCode);
  // The default way out, and also the safeguard that keeps the promise not to return should a
  // supplied endProcess come back.
  std::exit(exitCode);
}

com::ComPtr<com::IStream> CDorvaneData::GetNewStream() {
  com::ComPtr<com::IStream> stream;
  // The temporary IUnknown reference lives until the end of this statement, long enough for the
  // marshalling call.
  com::HRESULT hr =
      com::CoMarshalInterThreadInterfaceInStream(_TLManager::kIID, m_pManager.As<com::IUnknown>().Get(), stream.Put());
  TraceLog("CDorvaneData::GetNewStream [%lx][%x]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stream.Get())),
           static_cast<unsigned>(hr));
  return stream;
}

// The qualified name reaches the free function; unqualified, the member of the same name would be
// found first.
void CDorvaneData::LoadAppSettings() { dorvane::LoadAppSettings(m_session.OptionMap); }

void CDorvaneData::SaveAppSettings() { dorvane::SaveAppSettings(m_session.OptionMap); }

// False is the library's refusal, with the reason in GetLastError; a call that fails raises
// DataCallError instead.
bool CDorvaneData::SetOption(const std::string& key, const std::string& value) {
  return Call([&](_TLManager& m) { return m.SetOption(key, value); });
}

// Must follow the refused call directly, before another call to the manager can replace its last
// error.
void CDorvaneData::ShowLastError(bool resolveMessageKey) {
  std::string reason = GetLastError();
  ShowMessageBox(resolveMessageKey ? ResolveMessageKey(reason) : reason);
}

}  // namespace dorvane
