/*
 * Brings the program up around the Qt application and takes it down again. InitInstance first
 * passes a row of gates: a usable window of another instance, the registration-only switch or a
 * failure to create the tool's options key ends the start before any session, data or frame
 * exists. After them it builds the session, the data on top of it, the command registry and then
 * the frame, which gets plain pointers to them. Teardown therefore drops the frame first and the
 * data next. Failed desktop or theme writes are traced and the start goes on.
 */
#include "shell/app/dorvaneapp.h"

#include "shell/app/qtmessagebox.h"

#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <fstream>

#include "data/dorvanedata.h"
#include "controls/selectpackage.h"
#include "data/session.h"
#include "platform/text/connectionstring.h"
#include "platform/text/utf.h"
#include "platform/win/registry.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "resources/commandimages.h"
#include "resources/commandpictures.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/recentfilelist.h"
#include "shell/profile.h"
#include "shell/qtapartment.h"
#include "shell/tempfiles.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"
#include "shell/version.h"
#include "shell/versioninfo.h"

namespace dorvane {

namespace fs = std::filesystem;
namespace win = valdo::win;

namespace {

// Empty when the link cannot be read; ProgramFolderOf then turns that into "/".
std::string ExecutablePath() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

// An XDG_DATA_HOME that is set but empty counts as unset. Without HOME too, the result is the
// relative "./.local/share".
std::string DataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return data;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.local/share";
}

// Writes a file whole; false on any failure.
bool WriteWhole(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    if (!out.flush()) return false;
  }
  // The block above has closed the stream by now. The temporary file sits in the target's own
  // folder, which lets the rename replace an old file in one step, so a reader finds the old text
  // or the new one, not a part.
  fs::rename(temp, path, ec);
  return !ec;
}

// The extensions the program opens, with the MIME types it registers for them.
struct ProjectType {
  const char* extension;
  const char* mime;
  const char* comment;
};
// Both the entry's MimeType line and the MIME package are built from these rows, so an added row
// reaches both.
constexpr ProjectType kProjectTypes[] = {
    {".tlp", "application/x-tarvolin-tlp", "Tarvolin project"},
    {".tlpx", "application/x-tarvolin-tlpx", "Tarvolin project"},
    {".qtl", "application/x-tarvolin-qtl", "Tarvolin project"},
    {".qtlx", "application/x-tarvolin-qtlx", "Tarvolin project"},
    {".ftlp", "application/x-tarvolin-ftlp", "Tarvolin project"},
};

// A path as the desktop entry's Exec key takes it (reserved characters escaped, quoted).
std::string DesktopQuoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

CDorvaneCommandLineInfo CDorvaneCommandLineInfo::Parse(const std::vector<std::string>& arguments) {
  CDorvaneCommandLineInfo info;
  for (const std::string& arg : arguments) {
    // Paths here begin with "/" too: a switch is one word after its "/" or "-".
    bool isSwitch = arg.size() > 1 && (arg[0] == '/' || arg[0] == '-') &&
                    arg.find_first_of("/.", 1) == std::string::npos;
    // An unknown switch is skipped and does not become the project. "/regonly" has no further "/"
    // or "." and is a switch, "/p.qtl" has a dot and is a path, and a lone "-" is too short for a
    // switch.
    if (isSwitch) {
      if (valdo::text::EqualsNoCase(std::string_view(arg).substr(1), "regonly")) info.regonly = true;
      continue;
    }
    if (info.fileName.empty()) info.fileName = arg;
  }
  return info;
}

// "/opt/dorvane/bin/dorvane" gives "/opt/dorvane/bin/". File names are appended to the result
// directly, so the slash must stay.
std::string ProgramFolderOf(const std::string& executablePath) {
  size_t slash = executablePath.find_last_of('/');
  if (slash == std::string::npos) return "/";
  return executablePath.substr(0, slash + 1);
}

CDorvaneApp::CDorvaneApp() = default;

// After ExitInstance the frame and data are already null and this does nothing more. It keeps the
// same order for an object destroyed without that call.
CDorvaneApp::~CDorvaneApp() {
  if (frame_) frame_->HandLibraryProgressView(false);
  frame_.reset();
  data_.reset();
}

void CDorvaneApp::LogStartup() { LogStartupBanner(); }

void CDorvaneApp::RegisterWithDesktop() {
  std::string exe = ExecutablePath();
  fs::path data = DataHome();
  // The desktop entry: how the desktop opens a project with the program (the shell's open
  // command) and which icon it shows.
  std::string mimeList;
  for (const ProjectType& t : kProjectTypes) mimeList += std::string(t.mime) + ";";
  std::string entry = "[Desktop Entry]\nType=Application\nName=Dorvane\nExec=" + DesktopQuoted(exe) +
                      " %f\nIcon=" + programFolder_ + "dorvane.png\nMimeType=" + mimeList + "\nTerminal=false\n";
  if (!WriteWhole(data / "applications" / "dorvane.desktop", entry)) {
    TraceLog("DefaultIcon write error");
    TraceLog("Dorvane.exe shell open command reg write error");
  }
  // The file types, one MIME package.
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const ProjectType& t : kProjectTypes)
    xml += std::string("  <mime-type type=\"") + t.mime + "\">\n    <comment>" + t.comment +
           "</comment>\n    <glob pattern=\"*" + t.extension + "\"/>\n  </mime-type>\n";
  xml += "</mime-info>\n";
  // One file holds all the types, so a single failed write is traced once for each extension.
  if (!WriteWhole(data / "mime" / "packages" / "dorvane.xml", xml))
    for (const ProjectType& t : kProjectTypes) TraceLog("%s Association Toasts reg write error", t.extension);
}

bool CDorvaneApp::PrepareToolOptions() {
  std::string key = ToolInstallation::Instance().ToolOptionsKey();
  try {
    win::registry::CreateKey(win::Hive::CurrentUser, key);
  } catch (const win::RegistryError&) {
    TraceLog("InitInstance 00 %ld", 5L);
    return false;
  }
  std::optional<uint32_t> hide;
  try {
    hide = win::registry::GetDword(win::Hive::CurrentUser, key, "HIDE_THEME_DLG");
  } catch (const win::RegistryError&) {
  }
  long result = hide ? 0L : 2L;  // the platform's ERROR_FILE_NOT_FOUND for a missing value
  int value = hide ? static_cast<int>(*hide) : 0;
  // A value of 1 means the options are already prepared, and LAST_THEME keeps what it holds. A
  // missing, unreadable or different value leads to both writes below, each caught alone so that
  // one failure does not stop the other.
  if (hide && *hide == 1) {
    TraceLog("InitInstance 01 [%ld][%d][%d]", result, value, 0);
    return true;
  }
  TraceLog("InitInstance 01 [%ld][%d][%d]", result, value, 1);
  try {
    win::registry::SetDword(win::Hive::CurrentUser, key, "HIDE_THEME_DLG", 1);
  } catch (const win::RegistryError&) {
    TraceLog("InitInstance 02 %ld", 5L);
  }
  try {
    win::registry::SetString(win::Hive::CurrentUser, key, "LAST_THEME", "Tarvolin 11");
  } catch (const win::RegistryError&) {
    TraceLog("InitInstance 03 %ld", 5L);
  }
  return true;
}

bool CDorvaneApp::InitInstance(const std::vector<std::string>& arguments) {
  InstallQtMessageBoxHandler();
  LogStartup();
  // One instance: a running window that is visible and enabled is raised instead.
  if (!valdo::text::EqualsNoCase(GetProfileString(kSettingsSection, "AllowMulti", "false"), "true")) {
    win::HWND other = win::FindWindow("DorvaneWindow");
    // A hidden or disabled window, such as one blocked by a modal dialog, does not count, and this
    // instance starts beside it.
    if (other && win::IsWindowVisible(other) && win::IsWindowEnabled(other)) {
      win::ShowWindow(other, win::SW_RESTORE);
      win::SetForegroundWindow(other);
      TraceLog("Dorvane Duplicate Check NG");
      return false;
    }
  }
  recent_ = std::make_unique<CDorvaneRecentFileList>(4);
  recent_->ReadList();
  // Every window of the program shows its icon unless it sets another.
  QApplication::setWindowIcon(ResourceIcon(kIconProgram));
  // Must come before RegisterWithDesktop, which puts this folder into the entry's Icon path.
  programFolder_ = ProgramFolderOf(ExecutablePath());
  RegisterWithDesktop();
  CDorvaneCommandLineInfo info = CDorvaneCommandLineInfo::Parse(arguments);
  if (info.regonly) {
    TraceLog("have /regonly flag");
    return false;
  }
  if (!PrepareToolOptions()) return false;

  apartment_ = std::make_unique<QtApartment>();
  session_ = std::make_unique<DorvaneSession>();
  data_ = std::make_unique<CDorvaneData>(*session_);
  InstallDataDialogs(*data_);
  // The argument can carry a password, which is masked before it reaches the log.
  if (!info.fileName.empty()) TraceLog("strFilePath = %s", valdo::text::MaskPassword(info.fileName).c_str());

  registry_ = std::make_unique<ProgramRegistry>();
  RegisterProgramCommands(*registry_);
  CMainFrame::Services services;
  services.session = session_.get();
  services.data = data_.get();
  services.registry = registry_.get();
  services.recentFiles = recent_.get();
  services.programFolder = programFolder_;
  frame_ = std::make_unique<CMainFrame>(std::move(services));
  frame_->HandLibraryProgressView(true);
  frame_->StoreInstallInfo();
  data_->LoadAppSettings();
  frame_->OnApplicationLook();

  frame_->setWindowTitle(QString::fromStdString(ResourceString(131)));
  // Only a stored 3 opens the window maximized; the default 5 and other values show it normally.
  int show = GetProfileInt(kSettingsSection, "SHOWMAXIMIZED", 5);
  if (show == 3)
    frame_->showMaximized();
  else
    frame_->show();
  if (!info.fileName.empty()) frame_->OpenProject(info.fileName, false);
  return true;
}

// Also runs after InitInstance returned false, so the frame may be null here; resetting an empty
// pointer does nothing. The session, registry and recent list stay until the object itself is
// destroyed.
int CDorvaneApp::ExitInstance() {
  if (frame_) frame_->HandLibraryProgressView(false);
  frame_.reset();
  data_.reset();
  apartment_.reset();
  RemoveProcessTempFolder();
  TraceLog("CDorvaneApp::ExitInstance end");
  return 0;
}

}  // namespace dorvane
