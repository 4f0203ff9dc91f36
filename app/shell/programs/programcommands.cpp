/*
 * Starts other programs for the main window and opens documents, links and web addresses,
 * reporting failures by message box or log. RegisterPrograms binds command ids to methods of the
 * one ProgramCommands object per frame, which Of finds or creates. Programs are started directly
 * with an argument vector, while documents and addresses go through OpenWithShell. No command
 * waits for a started process to end: Watch and PollMonitor check on timers, and the outcome
 * usually arrives after the command has returned. pending_ counts these waits, so each increment
 * needs exactly one matching decrement.
 */
#include "shell/programs/programcommands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "platform/com/variant.h"
#include "platform/text/connectionstring.h"
#include "platform/text/utf.h"
#include "platform/win/log_monitor.h"
#include "platform/win/message_box.h"
#include "platform/win/process.h"
#include "platform/win/window_messages.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "shell/tempfiles.h"
#include "shell/programs/argumenttokens.h"
#include "shell/programs/customtools.h"
#include "shell/programs/programlinks.h"
#include "shell/toolinstallation.h"
#include "shell/tracelog.h"
#include "shell/versioninfo.h"
#include "tessaly/requirement.h"
#include "wordpeekexit.h"

namespace dorvane {

namespace fs = std::filesystem;
namespace win = valdo::win;

namespace {

// The ids up to kBookmarkFailed select texts of the string table, two of which serve as web
// addresses or parts of one; kIdAttribute is a column id instead.
constexpr uint32_t kProductWebPage = 204;
constexpr uint32_t kCannotRunEncrypted = 245;
constexpr uint32_t kToolPathMissing = 265;
constexpr uint32_t kStartError = 266;
constexpr uint32_t kLinkOpenError = 399;
constexpr uint32_t kSettingError = 404;
constexpr uint32_t kProductWebHost = 415;
constexpr uint32_t kFileNotFound = 506;
constexpr uint32_t kQtlWithTool16 = 596;
constexpr uint32_t kBookmarkFailed = 713;
constexpr int32_t kIdAttribute = 177;
// The platform's start results: above 32 the program or document opened; 31 says nothing
// could open it; 258 is a wait that timed out.
constexpr int kOpened = 33;
constexpr int kNoAssociation = 31;
constexpr int kWaitTimeout = 258;

// The tool's argument that names a file holding the project string, which it reads and deletes.
const char* const kProjectFileArgument = "--project-file=";
// The tool started for the user serves until it is closed: its input, which a program started
// from the desktop has at its end already, is not read.
const char* const kServeArgument = "--serve";
// These names are appended to ProgramFolder() with nothing between, so that folder must end in a
// separator.
const char* const kMonitorProgram = "Lumilog";
const char* const kViewerProgram = "Wordpeek";
const char* const kHelpPage = "help/index.html";

void ShowResource(uint32_t id) { ShowMessageBox(ResourceString(id)); }
void ShowStartError(int code) { ShowMessageBox(FormatText(ResourceString(kStartError).c_str(), code)); }
void ShowLinkError(int code) { ShowMessageBox(FormatText(ResourceString(kLinkOpenError).c_str(), code)); }

int StartFailure(const std::exception& e) {
  if (auto* s = dynamic_cast<const std::system_error*>(&e)) return StartErrorCode(s->code().value());
  // Only a system error carries a code; any other exception is reported as EINVAL would be.
  return StartErrorCode(EINVAL);
}

// The regular-file test is needed because a directory can have execute permission too.
bool IsProgramFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// A new object becomes a child of the frame in its constructor, so the next call finds it and the
// frame deletes it.
ProgramCommands& ProgramCommands::Of(CMainFrame& frame) {
  auto* own = frame.findChild<ProgramCommands*>(QString(), Qt::FindDirectChildrenOnly);
  return own ? *own : *new ProgramCommands(frame);
}

ProgramCommands::ProgramCommands(CMainFrame& frame) : QObject(&frame), frame_(frame) {}
// Defined here, where CCustomTools is complete, because tools_ must be able to delete it.
ProgramCommands::~ProgramCommands() = default;

// The definitions are read once and tools_ is not replaced, so item pointers stay valid as long as
// this object; a definition edited later has no effect on it.
const CCustomTools& ProgramCommands::Tools() {
  if (!tools_) tools_ = std::make_unique<CCustomTools>(frame_.ProgramFolder());
  return *tools_;
}

std::vector<ToolMenuEntry> ProgramCommands::ToolMenuEntries() {
  std::vector<ToolMenuEntry> entries;
  for (int i = 0; i < Tools().GetCount(); ++i)
    entries.push_back({Tools().GetAt(i)->GetMenuName(), Tools().GetAt(i)->GetShortcut()});
  return entries;
}

// --- User-defined tools.

std::string ProgramCommands::GetAttributeText(int32_t element, const std::string& name) {
  CDorvaneData* data = frame_.Data();
  if (!data || ElementKindOf(element) != ElementKind::Requirement) return "non";
  auto requirement = data->GetElementByTLAID(element).As<tessaly::_Requirement>();
  if (!requirement) return "non";
  const CAttributeItem* column =
      data->m_pRequirementAttributeFactory ? data->m_pRequirementAttributeFactory->GetAttrByHeaderText(name) : nullptr;
  if (!column) return "";
  std::string text = requirement->GetAttributeString(column->GetId());
  // With the option on, the package id precedes the text without a separator: P1 and 7 give P17.
  if (column->GetId() == kIdAttribute && COptionBoolStr::IsTrue(frame_.Session().Option("AddPackageID")))
    text = requirement->GetParentPackageID() + text;
  return text;
}

void ProgramCommands::ToolCustomAdd(uint32_t command) {
  const CCustomToolItem* tool = Tools().GetItemByCommand(command);
  if (!tool) {
    ShowResource(kSettingError);
    return;
  }
  CDorvaneData* data = frame_.Data();
  const std::string& project = frame_.CurrentProject();
  const bool open = data && !project.empty();
  const int32_t element = frame_.GetActiveElement(false);
  ToolArgumentValues values;
  // Another process's arguments are readable by every local user: never the password.
  values.project = valdo::text::MaskPassword(project, "");
  values.kind = ElementKindWord(element);
  // With no project open, $g, $e and $p stay empty; with one open but no active element, $e
  // becomes 0 and $g stays empty.
  if (open) {
    values.guid = element ? data->GetElementGUIDByTLAID(element) : std::string();
    values.elementId = FormatText("%d", element ? data->GetElementTLIDByTLAID(element) : 0);
    values.projectGuid = data->GetProjectGUID();
  }
  values.attribute = [&](const std::string& name) { return GetAttributeText(element, name); };
  std::optional<std::vector<std::string>> arguments = BuildToolArguments(tool->GetArgument(), values);
  if (!arguments) {
    ShowResource(kSettingError);
    return;
  }
  const std::string dir = tool->GetExecDir();
  TraceLog("CMainFrame::ToolCustomAdd ExecFile[%s]", tool->GetExecFile().c_str());
  // The joined line is masked as a whole because text written in ARGUMENT itself does not pass
  // through the masking of values.project.
  TraceLog("CMainFrame::ToolCustomAdd ExecParam[%s]", valdo::text::MaskPassword(JoinArgumentsForLog(*arguments)).c_str());
  TraceLog("CMainFrame::ToolCustomAdd ExecPath[%s]", dir.c_str());
  TraceLog("CMainFrame::ToolCustomAdd ShowWindow[%d]", tool->GetShowWindow());

  fs::path file = tool->GetExecFile();
  std::error_code ec;
  if (file.is_relative() && !dir.empty() && fs::exists(fs::path(dir) / file, ec)) file = fs::path(dir) / file;
  // A bare name found neither in the tool's folder nor in the current directory is handed to
  // Process::Start as it stands instead of being reported as absent; tools/diff, which holds a
  // slash, does not qualify.
  const bool onPath = file.is_relative() && file.string().find('/') == std::string::npos && !fs::exists(file, ec);
  if (IsProgramFile(file) || onPath) {
    std::vector<std::string> argv{file.string()};
    argv.insert(argv.end(), arguments->begin(), arguments->end());
    win::ProcessOptions options;
    options.workingDirectory = dir;
    try {
      win::Process::Start(argv, options);  // not waited for: it is the user's program
    } catch (const std::exception& e) {
      ShowStartError(StartFailure(e));
    }
    return;
  }
  // A document: its opener takes no arguments of ours.
  if (!fs::exists(file, ec)) {
    ShowStartError(2);
    return;
  }
  OpenWithShell(file.string(), [](bool ok, const std::string& why) {
    if (ok) return;
    TraceLog("CMainFrame::ToolCustomAdd open [%s]", why.c_str());
    ShowStartError(kNoAssociation);
  });
}

// --- The modelling tool, the log monitor, help and web pages.

void ProgramCommands::OnRunTarvolin() {
  const std::string exe = ToolInstallation::Instance().GetCachedTLPath();
  if (exe.empty()) {
    ShowResource(kToolPathMissing);
    return;
  }
  const std::string& project = frame_.CurrentProject();
  const int32_t version = frame_.Data() ? frame_.Data()->GetLibraryVersion() : 0;
  // A .qtl project is refused from version 1600 up to 1620; 1621 passes, and so does 0, the value
  // used when there is no data object.
  if (valdo::text::EndsWithNoCase(project, ".qtl") && version >= 1600 && version < 1621) {
    ShowResource(kQtlWithTool16);
    return;
  }
  if (project.find(";ConnectEx=", 1) != std::string::npos) {
    ShowResource(kCannotRunEncrypted);
    return;
  }
  // Another process's arguments are readable by every local user: a string that holds a
  // password goes to the tool in a file only this user can read, which the tool deletes.
  const std::string opened = frame_.Data() && !frame_.Data()->GetOpenedProjectString().empty()
                                 ? frame_.Data()->GetOpenedProjectString()
                                 : project;
  std::string handOver;
  try {
    if (valdo::text::FindPasswordValue(opened)) {
      handOver = MakeTempFileName() + ".project";
      // O_EXCL turns an existing file of that name into an error, and mode 0600 applies from
      // creation, so there is no moment with wider permissions.
      const int fd = ::open(handOver.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) throw std::system_error(errno, std::generic_category());
      // A short write counts as a failure, since the tool would otherwise read a cut-off project
      // string.
      const bool written = ::write(fd, opened.data(), opened.size()) == static_cast<ssize_t>(opened.size());
      ::close(fd);
      if (!written) throw std::system_error(EIO, std::generic_category());
      win::Process::Start({exe, kServeArgument, std::string(kProjectFileArgument) + handOver});
    } else {
      win::Process::Start({exe, kServeArgument, opened});
    }
  } catch (const std::exception& e) {
    // The tool deletes the file only if it runs; after a failed start that falls to this code.
    if (!handOver.empty()) ::unlink(handOver.c_str());
    ShowStartError(StartFailure(e));
  }
}

void ProgramCommands::OnLumilog() {
  const std::string path = frame_.ProgramFolder() + kMonitorProgram;
  if (!std::ifstream(path)) {
    ShowMessageBox(FormatText(ResourceString(kFileNotFound).c_str(), kMonitorProgram));
    return;
  }
  try {
    win::Process::Start({path});
  } catch (const std::exception& e) {
    ShowStartError(StartFailure(e));
    return;
  }
  // One count covers the whole chain of lookups; PollMonitor takes it back when the chain ends.
  ++pending_;
  PollMonitor(limits.monitorLookups);
}

// Looks for the monitor's window at once and again after each pause; the state is logged when it
// appears or when the lookups run out. The defaults of 120 lookups and 500 ms give 119 pauses,
// about 59.5 seconds.
void ProgramCommands::PollMonitor(int lookupsLeft) {
  if (win::FindWindow(win::kLogMonitorClass) || lookupsLeft <= 1) {
    // Lowered before the signal, so a receiver that reads PendingWaits no longer sees this wait.
    --pending_;
    LogProgramState();
    emit monitorStateLogged();
    return;
  }
  // Passing this as context cancels the call if the object is destroyed during the pause.
  QTimer::singleShot(limits.monitorPause, this, [this, lookupsLeft] { PollMonitor(lookupsLeft - 1); });
}

void ProgramCommands::LogProgramState() {
  TraceLog("CMainFrame::OnLumilog Success");
  LogStartupBanner();
  if (CDorvaneData* data = frame_.Data()) {
    data->OutputTessalyVersion();
    data->OutputTLVersion();
  }
  DorvaneSession& session = frame_.Session();
  TraceLog("bThreePane = %d", frame_.IsThreePane() ? 1 : 0);
  TraceLog("bUseExFormat = %d", session.bUseExFormat);
  const bool viewMode2 =
      COptionBoolStr::IsTrue(session.Option("FixViewMode2")) || COptionBoolStr::IsTrue(session.Option("ViewMode2"));
  TraceLog("bViewMode2Flag = %d", viewMode2 ? 1 : 0);
  // A project path may hold '%', so the line is not given to TraceLog as a format.
  TraceLogText(LumilogProjectLine(frame_.CurrentProject()));
}

void ProgramCommands::OnHelp() {
  const std::string page = frame_.ProgramFolder() + kHelpPage;
  if (!std::ifstream(page)) {
    ShowMessageBox(FormatText(ResourceString(kFileNotFound).c_str(), page.c_str()));
    return;
  }
  OpenWithShell(page, [](bool ok, const std::string& why) {
    if (!ok) TraceLog("CMainFrame::OnHelp [%s]", why.c_str());
  });
}

void ProgramCommands::OnWebsite() { OpenWithShell(ResourceString(kProductWebPage), nullptr); }

void ProgramCommands::OnHelpUpdate() {
  const std::string address = BuildCheckAddress(ResourceString(kProductWebHost), ProgramVersion().build);
  OpenWithShell(address, [](bool ok, const std::string&) {
    // The callback learns only success or failure, which is put on the platform's scale: 33 shows
    // nothing, 31 is below 32 and shows ERROR [31].
    const int result = ok ? kOpened : kNoAssociation;
    TraceLog("CMainFrame::OnHelpUpdate iRet %d", result);
    if (result < 32) ShowMessageBox(FormatText("ERROR [%d]", result));
  });
}

void ProgramCommands::OpenWithShell(const std::string& target, std::function<void(bool, const std::string&)> done) {
  std::string why;
  std::shared_ptr<win::Process> opener = win::StartShellOpen(target, &why);
  // When the opener cannot start, done runs before this method returns; otherwise it runs later
  // from the timer. Callers must cope with both.
  if (!opener) {
    if (done) done(false, why);
    return;
  }
  // Watched on a timer, as the bookmark viewer is: the window keeps working.
  Watch(opener, limits.openerLimit, [done](std::optional<int> code) {
    // No exit code means the opener was still running at the limit, which counts as success.
    const std::string failure = code ? win::ShellOpenFailure(*code) : std::string();
    if (done) done(failure.empty(), failure);
  });
}

// The timer is a child of this object, so if the object is destroyed first, ended is not called
// and pending work simply stops.
void ProgramCommands::Watch(std::shared_ptr<valdo::win::Process> process, std::chrono::milliseconds limit,
                            std::function<void(std::optional<int>)> ended) {
  ++pending_;
  auto* timer = new QTimer(this);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  connect(timer, &QTimer::timeout, this, [this, timer, process, deadline, ended] {
    // A zero wait only asks for the state. The exit is tested before the deadline, so a process
    // found ended on the last tick still delivers its code.
    std::optional<int> code = process->Wait(std::chrono::milliseconds(0));
    if (!code && std::chrono::steady_clock::now() < deadline) return;
    // The timer stops before ended runs, because ended may show a message box, whose event loop
    // would let the timer fire again. deleteLater is needed because the timer is still emitting
    // its signal.
    timer->stop();
    timer->deleteLater();
    --pending_;
    ended(code);
  });
  timer->start(limits.viewerPoll);
}

// --- Linked files.

void ProgramCommands::ExecFileItem(const std::string& path) {
  const std::string folder = ProjectFileFolder(frame_.CurrentProject());
  TraceLog("CMainFrame::ExecFileItem [%s]", folder.c_str());
  if (path.empty()) {
    ShowLinkError(0);
    return;
  }
  // An unset variable gives none, while one set to empty text gives an empty string, so the
  // expansion can tell them apart.
  std::optional<std::string> expanded = ExpandPercentReferences(path, [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  });
  if (!expanded) {
    ShowLinkError(0);
    return;
  }
  std::string target;
  // The decision is made on the expanded path, so a variable in the link cannot hide from it what
  // would be opened.
  switch (ClassifyFileItem(*expanded, folder, &target)) {
    case FileItemAction::RefuseLink:
      TraceLog("CMainFrame::ExecFileItem refused [%s]", target.c_str());
      ShowLinkError(5);
      return;
    case FileItemAction::MissingFile:
      ShowLinkError(2);
      return;
    // Any answer but Yes cancels, and MB_DEFBUTTON2 makes No the default button.
    case FileItemAction::ConfirmFile:
      // Opening a program runs it: a file item from the repository must not do that unasked.
      if (ShowMessageBox("The linked file is a program or a desktop entry:\n\n" + target + "\n\nOpen it anyway?",
                         win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2) != win::IDYES)
        return;
      break;
    case FileItemAction::OpenLink:
    case FileItemAction::OpenFile: break;
  }
  OpenWithShell(target, [](bool ok, const std::string& why) {
    if (ok) return;
    TraceLog("CMainFrame::ExecFileItem open [%s]", why.c_str());
    ShowLinkError(kNoAssociation);
  });
}

// A link without a bookmark part goes straight to ExecFileItem. With one, the viewer is tried
// first, and a nonzero result falls back to opening the document alone, without its bookmark.
void ProgramCommands::OpenFileLink(const std::string& path) {
  std::optional<size_t> documentEnd = WordBookmarkDocumentEnd(path);
  if (!documentEnd) {
    ExecFileItem(path);
    return;
  }
  OpenWordBookmark(path, [this, document = path.substr(0, *documentEnd)](int result) {
    if (result != 0) ExecFileItem(document);
  });
}

void ProgramCommands::OpenWordBookmark(const std::string& link, std::function<void(int)> done) {
  const std::string& project = frame_.CurrentProject();
  const std::string viewer = frame_.ProgramFolder() + kViewerProgram;
  win::ProcessOptions options;
  // The viewer starts in the project's folder, so relative document names resolve there; a server
  // project uses the program folder instead.
  options.workingDirectory = IsServerProject(project) ? frame_.ProgramFolder() : ProjectFileFolder(project);
  const BookmarkLink parts = SplitBookmarkLink(link);
  TraceLog("CMainFrame::WordpeekFile sParam [%s]", JoinArgumentsForLog({parts.document, parts.bookmark}).c_str());
  // Each outcome below ends in one call of finish, which emits the signal before it runs the
  // callback.
  auto finish = [this, done](int result) {
    emit bookmarkFinished(result);
    if (done) done(result);
  };
  std::shared_ptr<win::Process> process;
  try {
    process = win::Process::Start({viewer, parts.document, parts.bookmark}, options);
  } catch (const std::exception& e) {
    const int code = StartFailure(e);
    TraceLog("CMainFrame::WordpeekFile [%d]", code);
    // For these codes the user sees a message here, and result 0 keeps OpenFileLink from trying
    // the document as well. Other codes show nothing here and give -1, which lets it do so.
    if (code == 2 || code == 3 || code == 5) {
      const std::string message = FormatText(ResourceString(kStartError).c_str(), code);
      TraceLog("CMainFrame::WordpeekFile [%s]", message.c_str());
      ShowMessageBox(message);
      finish(0);
    } else {
      finish(-1);
    }
    return;
  }
  Watch(process, limits.viewerLimit, [finish](std::optional<int> code) {
    if (!code) {
      // Left running, as the platform's wait leaves it; the document is not opened twice.
      TraceLog("CODE Store ERROR 2 %d %d", kWaitTimeout, 0);
      finish(0);
      return;
    }
    TraceLog("CMainFrame::WordpeekFile dwExCode[%d]", *code);
    // The viewer could not open the document: the frame opens it, without a message.
    if (*code != wordpeek::kExitShown && *code != wordpeek::kExitOpenFailed) ShowResource(kBookmarkFailed);
    finish(*code);
  });
}

// --- Registration.

void RegisterPrograms(ProgramRegistry& registry) {
  CommandTable& t = registry.commands;
  // Handlers keep a copy of the member pointer and look the object up at each call, so
  // registration needs no frame and creates no object. The reference to t stays in this local
  // helper and must not move into a handler.
  auto on = [&t](uint32_t id, void (ProgramCommands::*command)()) {
    t.SetHandler(id, [command](CMainFrame& f) { (ProgramCommands::Of(f).*command)(); });
  };
  on(32826, &ProgramCommands::OnRunTarvolin);
  on(32923, &ProgramCommands::OnLumilog);
  on(57667, &ProgramCommands::OnHelp);
  on(32818, &ProgramCommands::OnWebsite);
  on(32819, &ProgramCommands::OnHelpUpdate);
  // The two ids of a slot differ only in their base: index 2 gives 30012 and 30022. The menu row
  // also gets a state function that tells whether the slot holds a tool; the key gets none, and
  // ToolCustomAdd answers an empty slot with a message.
  for (uint32_t slot = 0; slot < CCustomTools::kSlots; ++slot) {
    const uint32_t menu = CCustomTools::kFirstMenuCommand + slot;
    const uint32_t key = CCustomTools::kFirstKeyCommand + slot;
    t.SetHandler(
        menu, [menu](CMainFrame& f) { ProgramCommands::Of(f).ToolCustomAdd(menu); },
        [menu](CMainFrame& f) { return CommandState{ProgramCommands::Of(f).Tools().GetItemByCommand(menu) != nullptr, false}; });
    t.SetHandler(key, [key](CMainFrame& f) { ProgramCommands::Of(f).ToolCustomAdd(key); });
  }
  registry.pages.toolMenuEntries = [](CMainFrame& f) { return ProgramCommands::Of(f).ToolMenuEntries(); };
}

}  // namespace dorvane

#include "moc_programcommands.cpp"
