// The office (LibreOffice) as the viewer and its tests reach it: one office process per user
// that listens on a private pipe, started when none answers.
#pragma once

#include <chrono>
#include <string>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace dorvane::wordpeek {

struct OfficeOptions {
  std::string pipeName;     // empty: "dorvane_office_<uid>"
  std::string profileUrl;   // a private user profile ("file:///..."); empty: the user's own
  bool headless = false;
  std::chrono::seconds startLimit{180};
};

// The options from the environment: VALDO_OFFICE_PIPE, VALDO_OFFICE_PROFILE (a folder),
// VALDO_OFFICE_HEADLESS=1; the output of an office started here goes to VALDO_OFFICE_LOG (a
// file) or nowhere.
OfficeOptions OfficeOptionsFromEnvironment();

struct Office {
  css::uno::Reference<css::uno::XComponentContext> local;    // this side of the bridge
  css::uno::Reference<css::uno::XComponentContext> context;
  css::uno::Reference<css::frame::XDesktop2> desktop;
  bool started = false;  // this process started it
};

// Connects to the office on the pipe, starting it first when none answers; throws
// css::uno::Exception or std::runtime_error when it cannot be reached in the time.
Office ConnectOffice(const OfficeOptions& options);
// The office's version text ("7.4"), from its configuration.
std::string OfficeVersion(const css::uno::Reference<css::uno::XComponentContext>& context);
// The oldest office release the viewer supports; its version text reads at least this.
inline constexpr double kOldestOfficeVersion = 7.0;
// Whether the leading number of the version text ("7.4.7.2", "12.0") reaches the oldest.
bool IsSupportedVersion(const std::string& versionText, double oldest = kOldestOfficeVersion);
// Tells the office to end (the viewer does so only for an office it started).
void QuitOffice(const Office& office);
// Lets go of the office's objects and closes the bridge, whose threads would otherwise still
// run while the program's exit takes the runtime down under them.
void Disconnect(Office& office);
// A file URL for a local path.
std::string FileUrl(const std::string& path);

}  // namespace dorvane::wordpeek
