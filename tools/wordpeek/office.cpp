/*
 * Reaches one office process through a named pipe and hands back an Office with three references:
 * the local component context, the office's own context and its desktop. ConnectOffice first tries
 * the pipe, and starts a soffice process listening on the same pipe name only when that attempt
 * yields nothing. OfficeVersion then reads the product version through the remote context, and
 * IsSupportedVersion judges that text. At the end QuitOffice has to come before Disconnect, since
 * Disconnect clears the desktop that QuitOffice needs.
 */
#include "office.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>

#include "platform/win/process.h"

namespace dorvane::wordpeek {

namespace {

using rtl::OString;
using rtl::OUString;

constexpr const char* kOfficeProgram = "/usr/lib/libreoffice/program";

OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }
std::string S(const OUString& s) { return std::string(OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }

// An unset variable and one set to nothing both come back as an empty string, so callers test only
// for empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

OfficeOptions OfficeOptionsFromEnvironment() {
  OfficeOptions o;
  o.pipeName = Env("VALDO_OFFICE_PIPE");
  if (std::string profile = Env("VALDO_OFFICE_PROFILE"); !profile.empty()) o.profileUrl = FileUrl(profile);
  o.headless = Env("VALDO_OFFICE_HEADLESS") == "1";
  return o;
}

std::string FileUrl(const std::string& path) {
  OUString url;
  // A path that the runtime cannot convert is still turned into a URL by plain prefixing, without
  // any escaping.
  if (osl::FileBase::getFileURLFromSystemPath(U(path), url) != osl::FileBase::E_None) return "file://" + path;
  return S(url);
}

Office ConnectOffice(const OfficeOptions& options) {
  std::string program = Env("VALDO_OFFICE_PROGRAM").empty() ? kOfficeProgram : Env("VALDO_OFFICE_PROGRAM");
  // The local side of the bridge needs the office's own type and service files.
  if (Env("URE_BOOTSTRAP").empty())
    setenv("URE_BOOTSTRAP", ("vnd.sun.star.pathname:" + program + "/fundamentalrc").c_str(), 1);
  auto local = cppu::defaultBootstrap_InitialComponentContext();
  auto resolver = css::bridge::UnoUrlResolver::create(local);
  std::string name = options.pipeName.empty() ? "dorvane_office_" + std::to_string(::getuid()) : options.pipeName;
  OUString url = U("uno:pipe,name=" + name + ";urp;StarOffice.ComponentContext");
  // Only a refused connection turns into an empty reference, which means "start it" or "try
  // again"; other UNO exceptions leave ConnectOffice.
  auto connect = [&]() -> css::uno::Reference<css::uno::XComponentContext> {
    try {
      return css::uno::Reference<css::uno::XComponentContext>(resolver->resolve(url), css::uno::UNO_QUERY);
    } catch (const css::connection::NoConnectException&) {
      return {};
    }
  };
  Office office;
  office.local = local;
  office.context = connect();
  if (!office.context.is()) {
    // The accept string must carry the same pipe name as the URL above, or the loop below would
    // never find the new office.
    std::vector<std::string> argv{program + "/soffice", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
                                  "--accept=pipe,name=" + name + ";urp;"};
    if (options.headless) argv.push_back("--headless");
    if (!options.profileUrl.empty()) argv.push_back("-env:UserInstallation=" + options.profileUrl);
    valdo::win::ProcessOptions quiet;
    quiet.outputFile = Env("VALDO_OFFICE_LOG").empty() ? "/dev/null" : Env("VALDO_OFFICE_LOG");
    // The office outlives this program: the process object is never waited for.
    static std::unique_ptr<valdo::win::Process> started;
    started = valdo::win::Process::Start(argv, quiet);
    office.started = true;
    // The office opens its pipe some time after its process starts, so the connection is retried
    // every 200 ms. With a limit of 180 s that is at most about 900 tries; with a limit of zero
    // there is none.
    auto end = std::chrono::steady_clock::now() + options.startLimit;
    while (!office.context.is() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      office.context = connect();
    }
  }
  if (!office.context.is()) throw std::runtime_error("the office does not answer on " + name);
  office.desktop = css::frame::Desktop::create(office.context);
  return office;
}

std::string OfficeVersion(const css::uno::Reference<css::uno::XComponentContext>& context) {
  auto provider = css::configuration::theDefaultProvider::get(context);
  css::beans::NamedValue path(OUString("nodepath"), css::uno::Any(OUString("/org.openoffice.Setup/Product")));
  css::uno::Sequence<css::uno::Any> arguments(1);
  arguments.getArray()[0] <<= path;
  css::uno::Reference<css::container::XNameAccess> product(
      provider->createInstanceWithArguments(OUString("com.sun.star.configuration.ConfigurationAccess"), arguments),
      css::uno::UNO_QUERY_THROW);
  OUString version;
  product->getByName(OUString("ooSetupVersionAboutBox")) >>= version;
  // An extraction that finds no string leaves the variable as it was, so empty here means the
  // first property held no usable text.
  if (version.isEmpty()) product->getByName(OUString("ooSetupVersion")) >>= version;
  return S(version);
}

bool IsSupportedVersion(const std::string& versionText, double oldest) {
  char* end = nullptr;
  double version = std::strtod(versionText.c_str(), &end);
  if (end == versionText.c_str()) return false;
  return version >= oldest;
}

void QuitOffice(const Office& office) {
  // Leaves an office alone that was already running, and accepts an Office that was never
  // connected.
  if (!office.started || !office.desktop.is()) return;
  try {
    office.desktop->terminate();
  } catch (const css::uno::Exception&) {
    // A dead bridge: the office has gone already.
  }
}

void Disconnect(Office& office) {
  // The remote references go first, while the bridge still exists to carry their release. The
  // local context is kept as a component just long enough to be disposed. A second call finds all
  // of them empty and does nothing.
  office.desktop.clear();
  office.context.clear();
  css::uno::Reference<css::lang::XComponent> local(office.local, css::uno::UNO_QUERY);
  office.local.clear();
  try {
    if (local.is()) local->dispose();
  } catch (const css::uno::Exception&) {
  }
}

}  // namespace dorvane::wordpeek
