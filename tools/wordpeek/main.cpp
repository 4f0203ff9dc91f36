// Wordpeek: shows a place in a document, opened in the office at a named bookmark, and leaves
// the office visible in front of the user.
//
//   wordpeek <document> <bookmark>
//
// Exit codes: wordpeekexit.h. A path that does not begin with "/" is taken from the current
// folder. A bookmark the document lacks shows a box over the document and still ends with 0.
// The office is told to quit after a failure only when this program started it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/MessageBoxType.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "office.h"
#include "platform/win/debug_output.h"
#include "platform/win/message_box.h"
#include "wordpeekexit.h"

namespace {

using rtl::OString;
using rtl::OUString;

using namespace dorvane::wordpeek;
namespace uno = css::uno;

OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }

bool GoToBookmark(const uno::Reference<css::frame::XModel>& model, const std::string& name) {
  uno::Reference<css::text::XBookmarksSupplier> supplier(model, uno::UNO_QUERY);
  if (!supplier.is()) return false;
  auto bookmarks = supplier->getBookmarks();
  if (!bookmarks->hasByName(U(name))) return false;
  uno::Reference<css::text::XTextContent> bookmark(bookmarks->getByName(U(name)), uno::UNO_QUERY);
  uno::Reference<css::view::XSelectionSupplier> selection(model->getCurrentController(), uno::UNO_QUERY);
  if (!bookmark.is() || !selection.is()) return false;
  return selection->select(uno::Any(bookmark->getAnchor()));
}

// The bookmark failure, shown by the office over its document window so the user sees it
// there; it waits for the user's OK. Logged first, as every box; without a toolkit the box
// goes where the platform's boxes go.
void ShowBookmarkFailure(const uno::Reference<css::uno::XComponentContext>& context,
                         const uno::Reference<css::awt::XWindow>& owner) {
  const char* const kText = "Failed to goto bookmark.";
  valdo::win::OutputDebugString(std::string("MessageBox [Dorvane][") + kText + "]");
  try {
    uno::Reference<css::awt::XWindowPeer> peer(owner, uno::UNO_QUERY_THROW);
    uno::Reference<css::awt::XMessageBoxFactory> factory(css::awt::Toolkit::create(context), uno::UNO_QUERY_THROW);
    auto box = factory->createMessageBox(peer, css::awt::MessageBoxType_ERRORBOX, css::awt::MessageBoxButtons::BUTTONS_OK,
                                         OUString("Dorvane"), U(kText));
    box->execute();
    return;
  } catch (const uno::Exception&) {
  }
  valdo::win::MessageBox(0, kText, "Dorvane", valdo::win::MB_OK);
}

void CloseDocument(const uno::Reference<css::lang::XComponent>& document) {
  try {
    uno::Reference<css::util::XCloseable> closeable(document, uno::UNO_QUERY);
    if (closeable.is()) closeable->close(true);
  } catch (const uno::Exception&) {
  }
}

// The document shown at the bookmark; the exit code.
int Show(const Office& office, const std::string& path, const std::string& bookmarkName) {
  uno::Reference<css::lang::XComponent> document;
  try {
    if (!IsSupportedVersion(OfficeVersion(office.context))) {
      QuitOffice(office);
      return kExitOldVersion;
    }
    uno::Reference<css::frame::XComponentLoader> loader(office.desktop, uno::UNO_QUERY_THROW);
    try {
      document = loader->loadComponentFromURL(U(FileUrl(path)), OUString("_blank"), 0, {});
    } catch (const uno::Exception&) {
      document.clear();
    }
    uno::Reference<css::frame::XModel> model(document, uno::UNO_QUERY);
    if (!model.is() || !model->getCurrentController().is()) {
      CloseDocument(document);
      QuitOffice(office);
      return kExitOpenFailed;
    }
    bool found = false;
    try {
      found = GoToBookmark(model, bookmarkName);
    } catch (const uno::Exception&) {
    }
    // The window first, so the box has a visible owner in front.
    auto frame = model->getCurrentController()->getFrame();
    auto window = frame->getContainerWindow();
    window->setVisible(true);
    uno::Reference<css::awt::XTopWindow> top(window, uno::UNO_QUERY);
    if (top.is()) top->toFront();
    if (!found) ShowBookmarkFailure(office.context, window);
    return kExitShown;
  } catch (const uno::Exception& e) {
    CloseDocument(document);
    QuitOffice(office);
    std::printf("%s", OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr());
    return kExitOfficeError;
  } catch (...) {
    return kExitOtherError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("%s [docfile] [bookmark]", argv[0]);
    return kExitUsage;
  }
  std::string path = argv[1];
  if (path.empty() || path.front() != '/') path = std::filesystem::current_path().string() + "/" + path;

  Office office;
  try {
    office = ConnectOffice(OfficeOptionsFromEnvironment());
  } catch (...) {
    return kExitNoOffice;
  }
  const int code = Show(office, path, argv[2]);
  Disconnect(office);
  return code;
}
