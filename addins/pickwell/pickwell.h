// Pickwell: the tool add-in that lets other programs ask the running tool for its open project
// and have it select an element, package, diagram, attribute or method, or come to the front.
//
// While a model is open it serves the pipe "tl<process id>" (the shared pipe classes); each
// request line gets one reply line. The pipe threads call the tool's repository by DISPID;
// the tool serialises those calls with its own user-interface thread. TL_FileClose stops the
// listener and waits for every connection thread before the receiver goes, so no thread can
// call into a receiver that is gone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "shell/pipe/pipecommander.h"

namespace dorvane {
class CPipeListener;
}

namespace dorvane::pickwell {

struct IMainClass : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x6D2E4A81, 0x3B57, 0x4C19, {0x8E, 0x60, 0xF1, 0x2A, 0x97, 0x5C, 0x0B, 0x44}};
  using Base = valdo::com::IDispatch;

 protected:
  ~IMainClass() = default;
};

inline constexpr valdo::com::CLSID kClsidMainClass{
    0x6D2E4A82, 0x3B57, 0x4C19, {0x8E, 0x60, 0xF1, 0x2A, 0x97, 0x5C, 0x0B, 0x44}};
inline constexpr const char* kProgId = "Pickwell.MainClass";

// Appends the pieces of text between the delimiters: empty pieces between adjacent ones and
// before a leading one count; a trailing delimiter adds none; an empty text adds nothing.
void SplitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces);

class CPipeReceiver final : public IPipeCommander {
 public:
  // Starts serving "tl<pid>" at once; repository may be null (then only SetForeground works).
  explicit CPipeReceiver(valdo::com::ComPtr<valdo::com::IDispatch> repository);
  ~CPipeReceiver();
  CPipeReceiver(const CPipeReceiver&) = delete;
  CPipeReceiver& operator=(const CPipeReceiver&) = delete;

  void OnRecvData(const std::string& request, std::string& reply) override;
  void PreWork1() override {}
  void ReleaseListenerInterface() override {}
  void PreWork2() override {}
  void PostWork2() override {}

  const std::string& PipeName() const { return m_strName; }
  bool Listening() const { return m_bListening; }

 private:
  std::string GetOpenedProjectGUID();
  std::string SelectRequirement(const std::string& field);
  std::string SelectItem(const std::string& guid);
  std::string SetForeground();

  valdo::com::ComPtr<valdo::com::IDispatch> m_pRepository;
  std::string m_strName;
  std::unique_ptr<CPipeListener> m_pListener;
  bool m_bListening = false;
};

class CMainClass final : public valdo::com::DispatchObject<CMainClass, IMainClass> {
 public:
  static const valdo::com::DispatchTable<CMainClass>& Table();
  ~CMainClass();

  void TL_FileOpen(valdo::com::IDispatch* repository);
  void TL_FileClose(valdo::com::IDispatch* repository);
  CPipeReceiver* Receiver() const { return m_pReceiver.get(); }

 private:
  std::unique_ptr<CPipeReceiver> m_pReceiver;
};

}  // namespace dorvane::pickwell
