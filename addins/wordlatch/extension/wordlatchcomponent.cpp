// The word-processor add-in inside the office: a job run for every new document view
// registers a context-menu interceptor on it, which adds the entry "Regist to Dorvane" to the
// text context menus; the entry's command is served by this module's protocol handler, which
// runs the click's steps (wordlatchclick.h) with the office's selection and message boxes.
#include <com/sun/star/awt/MessageBoxButtons.hpp>
#include <com/sun/star/awt/MessageBoxType.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XMessageBoxFactory.hpp>
#include <com/sun/star/awt/XWindowPeer.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatch.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/FrameAction.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrameActionListener.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTableCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/ui/XContextMenuInterception.hpp>
#include <com/sun/star/ui/XContextMenuInterceptor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/implbase4.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>

#include <rtl/ref.hxx>

#include "platform/win/debug_output.h"
#include "wordlatchclick.h"

namespace {

using namespace css;
using rtl::OString;
using rtl::OUString;
using dorvane::wordlatch::CConnectorClick;
using dorvane::wordlatch::IDS_CAPTION;

// Puts an entry into the context menu of selected text and, when that entry is chosen, passes the
// selection to CConnectorClick. Two UNO components, both created through kEntries, share the work:
// Job registers an Interceptor on the view it is run for, and Handler serves the command that the
// interceptor writes into the menu. kCommand is the link between the halves, so the menu entry and
// queryDispatch must use the same string. For a click, dispatch builds an OfficeHost over the
// frame that initialize stored earlier. UNO exceptions in the job, the menu and the click are
// logged where the office calls in, and do not reach it.
constexpr const char* kCommand = "vnd.dorvane.wordlatch:regist";
constexpr const char* kJobName = "org.dorvane.wordlatch.Job";
constexpr const char* kHandlerName = "org.dorvane.wordlatch.Handler";

// The conversion goes through c_str(), so text after a zero byte is dropped; the bytes are taken
// as UTF-8.
OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }
uno::Sequence<OUString> One(const OUString& s) { return uno::Sequence<OUString>(&s, 1); }
// Ends at the first zero character, like U, and gives UTF-8, the encoding the click's strings have
// on this side.
std::string S(const OUString& s) { return std::string(OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }

// The menus of text: a selection of text ranges (text, headings, lists, hyperlinks) or of
// table cells. Pictures, frames and drawings have menus of their own, which keep theirs.
bool IsTextSelection(const uno::Reference<view::XSelectionSupplier>& supplier) {
  if (!supplier.is()) return false;
  // UNO_QUERY leaves info empty when the selection holds no object with service information, so
  // such a selection counts as not text instead of raising an exception.
  uno::Reference<lang::XServiceInfo> info(supplier->getSelection(), uno::UNO_QUERY);
  return info.is() && (info->supportsService(OUString("com.sun.star.text.TextRanges")) ||
                       info->supportsService(OUString("com.sun.star.text.TextTableCursor")));
}

// Entries with the caption, ours from an earlier start or another extension's, make way for
// the one entry of ours, at the end of the menu.
void AddEntry(const uno::Reference<container::XIndexContainer>& menu, const OUString& caption) {
  // Runs from the end because a removal moves the later entries down. With the caption at
  // positions 2 and 3, removing 3 leaves 2 where it is for the next step; counting upwards,
  // removing 2 would move the other one to 2 and the loop would step over it.
  for (sal_Int32 i = menu->getCount() - 1; i >= 0; --i) {
    uno::Reference<beans::XPropertySet> item(menu->getByIndex(i), uno::UNO_QUERY);
    OUString text;
    // Separators have no Text property, and reading an unknown property throws, so the property is
    // looked up first. An entry whose Text is not a string fails the extraction and stays.
    if (item.is() && item->getPropertySetInfo()->hasPropertyByName(OUString("Text")) &&
        (item->getPropertyValue(OUString("Text")) >>= text) && text == caption)
      menu->removeByIndex(i);
  }
  // The menu container is itself the factory for its entries. If it is not one, the query throws
  // and notifyContextMenuExecute catches it.
  uno::Reference<lang::XMultiServiceFactory> factory(menu, uno::UNO_QUERY_THROW);
  uno::Reference<beans::XPropertySet> entry(factory->createInstance(OUString("com.sun.star.ui.ActionTrigger")),
                                            uno::UNO_QUERY_THROW);
  entry->setPropertyValue(OUString("Text"), uno::Any(caption));
  entry->setPropertyValue(OUString("CommandURL"), uno::Any(U(kCommand)));
  // The count is read after the removals, so it is the index just past the last remaining entry.
  menu->insertByIndex(menu->getCount(), uno::Any(entry));
}

// One per view: registered on the view's controller, and released from it when the frame
// lets the view go or is disposed, so that no controller keeps an interceptor of a module
// that may be gone.
class Interceptor : public cppu::WeakImplHelper2<ui::XContextMenuInterceptor, frame::XFrameActionListener> {
 public:
  // The frame must not be empty; Connect checks this before calling. A frame without a controller,
  // or with one that offers no interception, is left as it is.
  static void Register(const uno::Reference<frame::XFrame>& frame) {
    uno::Reference<ui::XContextMenuInterception> interception(frame->getController(), uno::UNO_QUERY);
    if (!interception.is()) return;
    // The rtl::Reference holds the object while it is being registered. Without it, the first
    // temporary UNO reference to go away could take the count to zero and delete the object. After
    // the return, the registrations keep it alive.
    rtl::Reference<Interceptor> interceptor(new Interceptor(interception));
    interception->registerContextMenuInterceptor(uno::Reference<ui::XContextMenuInterceptor>(interceptor.get()));
    // The frame listener is what leads to Release later; without it the interceptor would stay on
    // the controller.
    frame->addFrameActionListener(uno::Reference<frame::XFrameActionListener>(interceptor.get()));
  }

  ui::ContextMenuInterceptorAction SAL_CALL notifyContextMenuExecute(const ui::ContextMenuExecuteEvent& event) override {
    try {
      if (!IsTextSelection(event.Selection)) return ui::ContextMenuInterceptorAction_IGNORED;
      // The caption is loaded each time a menu opens and not kept, and AddEntry uses the same text
      // both to find old entries and to name the new one.
      AddEntry(event.ActionTriggerContainer, U(dorvane::wordlatch::LoadString(IDS_CAPTION)));
      // Other interceptors still add their entries.
      return ui::ContextMenuInterceptorAction_CONTINUE_MODIFIED;
    } catch (const uno::Exception& e) {
      valdo::win::OutputDebugString("Wordlatch context menu ERROR [" + S(e.Message) + "]");
      return ui::ContextMenuInterceptorAction_IGNORED;
    }
  }
  // Other frame actions leave the registration alone. After the detaching, a later view in the
  // same frame has no interceptor until the job registers a new one.
  void SAL_CALL frameAction(const frame::FrameActionEvent& event) override {
    if (event.Action == frame::FrameAction_COMPONENT_DETACHING) Release(event.Frame);
  }
  void SAL_CALL disposing(const lang::EventObject& event) override {
    // The query gives an empty frame when the source is some other object; Release then skips the
    // listener and only takes back the interceptor.
    Release(uno::Reference<frame::XFrame>(event.Source, uno::UNO_QUERY));
  }

 private:
  explicit Interceptor(uno::Reference<ui::XContextMenuInterception> interception)
      : interception_(std::move(interception)) {}
  // Can run twice for one object, on detaching and again on disposing. The second time
  // interception_ is empty, so the interceptor is not released again.
  void Release(const uno::Reference<frame::XFrame>& frame) {
    rtl::Reference<Interceptor> self(this);  // the calls below may drop the last other reference
    try {
      if (frame.is()) frame->removeFrameActionListener(this);
      if (interception_.is()) interception_->releaseContextMenuInterceptor(this);
    } catch (const uno::Exception&) {
      // A view already gone holds no interceptor.
    }
    // Stands after the try block so that the reference is dropped even when a call above has
    // thrown.
    interception_.clear();
  }
  // The controller holds the interceptor and this holds the controller, a cycle that would keep
  // both alive; Release breaks it by clearing this field.
  uno::Reference<ui::XContextMenuInterception> interception_;
};

class Job : public cppu::WeakImplHelper2<task::XJob, lang::XServiceInfo> {
 public:
  explicit Job(const uno::Reference<uno::XComponentContext>&) {}
  uno::Any SAL_CALL execute(const uno::Sequence<beans::NamedValue>& arguments) override {
    try {
      // An exception ends the work for the remaining arguments too, since the try block surrounds
      // the whole of Connect.
      Connect(arguments);
    } catch (const uno::Exception& e) {
      dorvane::wordlatch::TraceLog("CConnector::OnConnection ERROR [" + S(e.Message) + "]");
    }
    // An empty result asks nothing of the job framework, such as deactivating the job, so it can
    // run again for the next view.
    return {};
  }
  // The view's menus get the entry through an interceptor of its own. A document event (the
  // new view) names the document, whose current view is the new one; a job run for a frame
  // names the frame.
  static void Connect(const uno::Sequence<beans::NamedValue>& arguments) {
    for (const beans::NamedValue& argument : arguments) {
      // The arguments are nested: the entry named Environment holds a list of named values of its
      // own, and the other entries do not matter here.
      if (argument.Name != "Environment") continue;
      uno::Sequence<beans::NamedValue> environment;
      // If the value is of another type, the extraction fails, environment stays empty and the
      // inner loop does nothing.
      argument.Value >>= environment;
      for (const beans::NamedValue& value : environment) {
        // Declared inside the loop so that it starts empty for each value; a value that is neither
        // Frame nor Model therefore registers nothing.
        uno::Reference<frame::XFrame> frame;
        if (value.Name == "Frame") {
          value.Value >>= frame;
        } else if (value.Name == "Model") {
          uno::Reference<frame::XModel> model(value.Value, uno::UNO_QUERY);
          // A document that has no view yet has no current controller, and then no frame is taken
          // from it.
          uno::Reference<frame::XController> controller = model.is() ? model->getCurrentController() : nullptr;
          if (controller.is()) frame = controller->getFrame();
        }
        if (frame.is()) Interceptor::Register(frame);
      }
    }
  }
  OUString SAL_CALL getImplementationName() override { return U(kJobName); }
  sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
  uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return One(U(kJobName)); }
};

// The office side of a click: the selection's text and the office's own message box.
class OfficeHost : public dorvane::wordlatch::IWordHost {
 public:
  // The frame must not be empty, as the methods use it unchecked; dispatch makes sure of that
  // before it builds a host.
  OfficeHost(uno::Reference<uno::XComponentContext> context, uno::Reference<frame::XFrame> frame)
      : context_(std::move(context)), frame_(std::move(frame)) {}
  std::string SelectionText() override {
    uno::Reference<view::XSelectionSupplier> supplier(frame_->getController(), uno::UNO_QUERY);
    if (!supplier.is()) return {};
    const uno::Any selection = supplier->getSelection();
    // Table cells are tried first, because a cell selection is a cursor with a range name such as
    // "A1:B2" and not a list of text ranges.
    uno::Reference<text::XTextTableCursor> cells(selection, uno::UNO_QUERY);
    if (cells.is()) return CellsText(cells->getRangeName());
    uno::Reference<container::XIndexAccess> ranges(selection, uno::UNO_QUERY);
    if (!ranges.is() || ranges->getCount() == 0) return {};
    // Only the first range is read. When several separate pieces are selected, the others are not
    // part of the text.
    uno::Reference<text::XTextRange> range(ranges->getByIndex(0), uno::UNO_QUERY);
    return range.is() ? S(range->getString()) : std::string();
  }
  void ShowMessage(const std::string& caption, const std::string& text) override {
    // Written before the checks below, so the message is in the debug output even when no box can
    // be shown.
    valdo::win::OutputDebugString("Wordlatch [" + caption + "][" + text + "]");
    uno::Reference<awt::XMessageBoxFactory> factory(awt::Toolkit::create(context_), uno::UNO_QUERY);
    uno::Reference<awt::XWindowPeer> parent(frame_->getContainerWindow(), uno::UNO_QUERY);
    if (!factory.is() || !parent.is()) return;
    auto box = factory->createMessageBox(parent, awt::MessageBoxType_INFOBOX, awt::MessageBoxButtons::BUTTONS_OK,
                                         U(caption), U(text));
    // Returns when the box has been closed, so the click lasts until then.
    if (box.is()) box->execute();
  }

 private:
  // The text of selected table cells: a row's cells joined by tabs, rows by line ends. The
  // view cursor stands in the selection's table.
  std::string CellsText(const OUString& rangeName) {
    uno::Reference<text::XTextViewCursorSupplier> views(frame_->getController(), uno::UNO_QUERY);
    if (!views.is()) return {};
    uno::Reference<beans::XPropertySet> cursor(views->getViewCursor(), uno::UNO_QUERY);
    uno::Reference<table::XCellRange> table;
    // TextTable is empty when the view cursor is outside a table; the selection then gives an
    // empty text.
    if (!cursor.is() || !(cursor->getPropertyValue(OUString("TextTable")) >>= table) || !table.is()) return {};
    uno::Reference<table::XCellRange> range = table->getCellRangeByName(rangeName);
    std::string text;
    // Neither loop knows the size of the range; the out-of-bounds exception ends both. For cells
    // a, b over c, d: column 2 of row 0 throws and ends the line "a\tb", row 1 adds "\nc\td", and
    // row 2 throws at column 0, which means there are no more rows, so the result is "a\tb\nc\td".
    for (sal_Int32 row = 0;; ++row) {
      std::string line;
      for (sal_Int32 column = 0;; ++column) {
        uno::Reference<text::XText> cell;
        try {
          // Positions count from the range's own top left cell, not the table's, and the column
          // comes before the row.
          cell.set(range->getCellByPosition(column, row), uno::UNO_QUERY);
        } catch (const lang::IndexOutOfBoundsException&) {
          if (column == 0) return text;
          break;
        }
        // The tab is added before the cell is checked, so a cell without text still keeps its
        // column.
        if (column > 0) line += '\t';
        if (cell.is()) line += S(cell->getString());
      }
      // Added before every row but the first, so the text does not end with a line end.
      if (row > 0) text += '\n';
      text += line;
    }
  }

  uno::Reference<uno::XComponentContext> context_;
  uno::Reference<frame::XFrame> frame_;
};

class Handler : public cppu::WeakImplHelper4<frame::XDispatchProvider, frame::XDispatch, lang::XInitialization,
                                            lang::XServiceInfo> {
 public:
  explicit Handler(const uno::Reference<uno::XComponentContext>& context) : context_(context) {}
  // Takes the frame from whichever argument holds one; with several, the last one stays.
  void SAL_CALL initialize(const uno::Sequence<uno::Any>& arguments) override {
    for (const uno::Any& a : arguments)
      if (uno::Reference<frame::XFrame> frame; a >>= frame) frame_ = frame;
  }
  uno::Reference<frame::XDispatch> SAL_CALL queryDispatch(const util::URL& url, const OUString&, sal_Int32) override {
    // The handler is its own dispatch object. The whole URL must be equal, so one with anything
    // appended is refused with an empty reference.
    return url.Complete == U(kCommand) ? this : nullptr;
  }
  uno::Sequence<uno::Reference<frame::XDispatch>> SAL_CALL queryDispatches(
      const uno::Sequence<frame::DispatchDescriptor>& requests) override {
    // One result per request, in the same order, with an empty reference where the URL is not
    // ours.
    uno::Sequence<uno::Reference<frame::XDispatch>> out(requests.getLength());
    for (sal_Int32 i = 0; i < requests.getLength(); ++i)
      out.getArray()[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
    return out;
  }
  void SAL_CALL dispatch(const util::URL& url, const uno::Sequence<beans::PropertyValue>&) override {
    // The URL is checked again because dispatch can be called without queryDispatch; without a
    // frame there is neither a selection nor a parent window.
    if (url.Complete != U(kCommand) || !frame_.is()) return;
    try {
      // Lives on the stack for this one click, so the click must not keep a reference to it.
      OfficeHost host(context_, frame_);
      int shown = CConnectorClick(host).OnButtonClick();
      valdo::win::OutputDebugString("Wordlatch click [" + std::to_string(shown) + "]");
    } catch (const uno::Exception& e) {
      dorvane::wordlatch::TraceLog("CConnector::OnButtonClick ERROR [" + S(e.Message) + "]");
    }
  }
  // The entry has no state to report, so listeners are not kept and get no status.
  void SAL_CALL addStatusListener(const uno::Reference<frame::XStatusListener>&, const util::URL&) override {}
  void SAL_CALL removeStatusListener(const uno::Reference<frame::XStatusListener>&, const util::URL&) override {}
  OUString SAL_CALL getImplementationName() override { return U(kHandlerName); }
  sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
  uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override {
    return One(OUString("com.sun.star.frame.ProtocolHandler"));
  }

 private:
  uno::Reference<uno::XComponentContext> context_;
  // Empty until initialize has run with a frame; until then dispatch does nothing.
  uno::Reference<frame::XFrame> frame_;
};

uno::Reference<uno::XInterface> CreateJob(const uno::Reference<uno::XComponentContext>& c) {
  // WeakImplHelper reaches XInterface through several bases, so the direct conversion would be
  // ambiguous; the cast to OWeakObject picks one.
  return static_cast<cppu::OWeakObject*>(new Job(c));
}
uno::Reference<uno::XInterface> CreateHandler(const uno::Reference<uno::XComponentContext>& c) {
  return static_cast<cppu::OWeakObject*>(new Handler(c));
}
OUString JobName() { return U(kJobName); }
OUString HandlerName() { return U(kHandlerName); }
uno::Sequence<OUString> JobServices() { return One(U(kJobName)); }
uno::Sequence<OUString> HandlerServices() { return One(OUString("com.sun.star.frame.ProtocolHandler")); }

// The row of nulls ends the table and must stay last. createSingleComponentFactory makes a new
// object for each request, so each Handler has its own frame_.
const cppu::ImplementationEntry kEntries[] = {
    {CreateJob, JobName, JobServices, cppu::createSingleComponentFactory, nullptr, 0},
    {CreateHandler, HandlerName, HandlerServices, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

// C linkage keeps the name unmangled so that it can be looked up in the library. The helper
// compares the requested name with those in kEntries and returns null when none matches.
extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* name, void* serviceManager, void* registry) {
  return cppu::component_getFactoryHelper(name, serviceManager, registry, kEntries);
}
