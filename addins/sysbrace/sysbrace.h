// Sysbrace: the tool add-in that shows requirement text in a compartment of SysML diagrams,
// hides the system's own tags on new SysML diagrams and places requirements dropped from the
// project tree on older tool builds.
//
// It serves only the system's repositories (model "Dorvane" with "##DorvaneInfo##" whose
// element has "RootPackageID") and only while the main program is installed (a non-empty
// "Version" under the main program's registry key when the object is made). The tool is
// reached only by DISPID; every event returns normally, whatever the tool raises.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace dorvane::sysbrace {

struct IMainClass : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x3F1B7A62, 0x9C04, 0x4E8D, {0xA1, 0x5E, 0x27, 0xD0, 0x6B, 0x93, 0x4C, 0x18}};
  using Base = valdo::com::IDispatch;

 protected:
  ~IMainClass() = default;
};

inline constexpr valdo::com::CLSID kClsidMainClass{
    0x3F1B7A63, 0x9C04, 0x4E8D, {0xA1, 0x5E, 0x27, 0xD0, 0x6B, 0x93, 0x4C, 0x18}};
inline constexpr const char* kProgId = "Sysbrace.MainClass";
inline constexpr const char* kCompartmentName = "DorvaneSysMLCompartment";
inline constexpr const char* kWidthKey = "Software\\ValdoSystems Merov\\Sysbrace";
inline constexpr const char* kMainProgramKey = "Software\\Valdo Systems\\Dorvane";
inline constexpr const char* kToolKey = "Software\\Valdo Systems\\TL400\\TL";
inline constexpr int kDefaultWidth = 40;
inline constexpr int kDroppedWidth = 110;
inline constexpr int kDroppedHeight = 70;

// Inserts CR LF so that no line is longer than width UTF-16 units where that can be done:
// single-byte text breaks before a space, other text is cut at fixed positions; existing
// CR LF breaks are kept. Text not longer than width is returned unchanged.
std::u16string WrapCompartmentText(std::u16string text, int width);

class CMainClass final : public valdo::com::DispatchObject<CMainClass, IMainClass> {
 public:
  CMainClass();
  static const valdo::com::DispatchTable<CMainClass>& Table();

  void TL_QueryAvailableCompartments(valdo::com::IDispatch* repository, valdo::com::Variant& out);
  void TL_GetCompartmentData(valdo::com::IDispatch* repository, const std::string& compartment,
                             const std::string& guid, int32_t objectType, valdo::com::Variant& out);
  void TL_OnPostNewDiagram(valdo::com::IDispatch* repository, valdo::com::IDispatch* info,
                           valdo::com::Variant& handled);
  void TL_OnPostNewDiagramObject(valdo::com::IDispatch* repository, valdo::com::IDispatch* info,
                                 valdo::com::Variant& handled);
  void TL_OnPreDropFromTree(valdo::com::IDispatch* repository, valdo::com::IDispatch* info,
                            valdo::com::Variant& handled);
  void TL_FileOpen(valdo::com::IDispatch* repository);

  bool IsDorvaneRepository(valdo::com::IDispatch* repository);
  int WrapWidth() const { return m_nWidth; }

 private:
  // One of the system's repositories with the main program installed; else "<event> NG1"/"NG2".
  bool Serves(valdo::com::IDispatch* repository, const char* event);
  bool CompartmentData(valdo::com::IDispatch* repository, const std::string& guid, std::string& text);
  void AppendCompartmentEntry(std::string& text, const std::string& label, const std::string& value) const;
  void PostNewDiagramObject(valdo::com::IDispatch* repository, valdo::com::IDispatch* info,
                            valdo::com::Variant& handled);
  bool IsLocalizedToolBuild();

  int32_t m_nDropElementID = 0;
  int32_t m_nDropX = 0;
  int32_t m_nDropY = 0;
  int32_t m_nWidth = 0;
  int m_nMainProgram = -1;
  int m_nLocalized = -1;
  bool m_bRepositoryResult = false;
  bool m_bRepositoryDone = false;
};

}  // namespace dorvane::sysbrace
