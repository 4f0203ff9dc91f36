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
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/ui/XContextMenuInterception.hpp>
#include <com/sun/star/ui/XContextMenuInterceptor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/implbase4.hxx>
#include <cppuhelper/implementationentry.hxx>
#include <cppuhelper/supportsservice.hxx>

#include <unistd.h>

#include "platform/win/debug_output.h"
#include "platform/win/log_monitor.h"
#include "wordlatchclick.h"

namespace {

using namespace css;
using rtl::OString;
using rtl::OUString;
using dorvane::wordlatch::CConnectorClick;
using dorvane::wordlatch::IDS_CAPTION;

constexpr const char* kCommand = "vnd.dorvane.wordlatch:regist";
constexpr const char* kJobName = "org.dorvane.wordlatch.Job";
constexpr const char* kHandlerName = "org.dorvane.wordlatch.Handler";

OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }
uno::Sequence<OUString> One(const OUString& s) { return uno::Sequence<OUString>(&s, 1); }
// The add-in's error lines also go to the log monitor.
void LogError(const std::string& line) {
  valdo::win::OutputDebugString(line);
  valdo::win::SendToLogMonitor(line, static_cast<valdo::win::ULONG_PTR>(::gettid()));
}

std::string S(const OUString& s) { return std::string(OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }

// The menus of text: a selection of text ranges (text, headings, lists, hyperlinks) or of
// table cells. Pictures, frames and drawings have menus of their own, which keep theirs.
bool IsTextSelection(const uno::Reference<view::XSelectionSupplier>& supplier) {
  if (!supplier.is()) return false;
  uno::Reference<lang::XServiceInfo> info(supplier->getSelection(), uno::UNO_QUERY);
  return info.is() && (info->supportsService(OUString("com.sun.star.text.TextRanges")) ||
                       info->supportsService(OUString("com.sun.star.text.TextTableCursor")));
}

// Adds the entry unless one with the same caption is there already.
void AddEntry(const uno::Reference<container::XIndexContainer>& menu, const OUString& caption) {
  for (sal_Int32 i = 0, n = menu->getCount(); i < n; ++i) {
    uno::Reference<beans::XPropertySet> item(menu->getByIndex(i), uno::UNO_QUERY);
    OUString text;
    if (item.is() && item->getPropertySetInfo()->hasPropertyByName(OUString("Text")) &&
        (item->getPropertyValue(OUString("Text")) >>= text) && text == caption)
      return;
  }
  uno::Reference<lang::XMultiServiceFactory> factory(menu, uno::UNO_QUERY_THROW);
  uno::Reference<beans::XPropertySet> entry(factory->createInstance(OUString("com.sun.star.ui.ActionTrigger")),
                                            uno::UNO_QUERY_THROW);
  entry->setPropertyValue(OUString("Text"), uno::Any(caption));
  entry->setPropertyValue(OUString("CommandURL"), uno::Any(U(kCommand)));
  menu->insertByIndex(menu->getCount(), uno::Any(entry));
}

class Interceptor : public cppu::WeakImplHelper1<ui::XContextMenuInterceptor> {
 public:
  ui::ContextMenuInterceptorAction SAL_CALL notifyContextMenuExecute(const ui::ContextMenuExecuteEvent& event) override {
    try {
      if (!IsTextSelection(event.Selection)) return ui::ContextMenuInterceptorAction_IGNORED;
      AddEntry(event.ActionTriggerContainer, U(dorvane::wordlatch::LoadString(IDS_CAPTION)));
      return ui::ContextMenuInterceptorAction_EXECUTE_MODIFIED;
    } catch (const uno::Exception& e) {
      valdo::win::OutputDebugString("Wordlatch context menu ERROR [" + S(e.Message) + "]");
      return ui::ContextMenuInterceptorAction_IGNORED;
    }
  }
};

class Job : public cppu::WeakImplHelper2<task::XJob, lang::XServiceInfo> {
 public:
  explicit Job(const uno::Reference<uno::XComponentContext>&) {}
  uno::Any SAL_CALL execute(const uno::Sequence<beans::NamedValue>& arguments) override {
    try {
      Connect(arguments);
    } catch (const uno::Exception& e) {
      LogError("CConnector::OnConnection ERROR [" + S(e.Message) + "]");
    }
    return {};
  }
  // The view's menus get the entry through an interceptor of its own.
  static void Connect(const uno::Sequence<beans::NamedValue>& arguments) {
    for (const beans::NamedValue& argument : arguments) {
      if (argument.Name != "Environment") continue;
      uno::Sequence<beans::NamedValue> environment;
      argument.Value >>= environment;
      for (const beans::NamedValue& value : environment) {
        uno::Reference<frame::XFrame> frame;
        if (value.Name != "Frame" || !(value.Value >>= frame) || !frame.is()) continue;
        uno::Reference<ui::XContextMenuInterception> interception(frame->getController(), uno::UNO_QUERY);
        if (interception.is()) interception->registerContextMenuInterceptor(new Interceptor);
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
  OfficeHost(uno::Reference<uno::XComponentContext> context, uno::Reference<frame::XFrame> frame)
      : context_(std::move(context)), frame_(std::move(frame)) {}
  std::string SelectionText() override {
    uno::Reference<view::XSelectionSupplier> supplier(frame_->getController(), uno::UNO_QUERY);
    if (!supplier.is()) return {};
    uno::Reference<container::XIndexAccess> ranges(supplier->getSelection(), uno::UNO_QUERY);
    if (!ranges.is() || ranges->getCount() == 0) return {};
    uno::Reference<text::XTextRange> range(ranges->getByIndex(0), uno::UNO_QUERY);
    return range.is() ? S(range->getString()) : std::string();
  }
  void ShowMessage(const std::string& caption, const std::string& text) override {
    valdo::win::OutputDebugString("Wordlatch [" + caption + "][" + text + "]");
    uno::Reference<awt::XMessageBoxFactory> factory(awt::Toolkit::create(context_), uno::UNO_QUERY);
    uno::Reference<awt::XWindowPeer> parent(frame_->getContainerWindow(), uno::UNO_QUERY);
    if (!factory.is() || !parent.is()) return;
    auto box = factory->createMessageBox(parent, awt::MessageBoxType_INFOBOX, awt::MessageBoxButtons::BUTTONS_OK,
                                         U(caption), U(text));
    if (box.is()) box->execute();
  }

 private:
  uno::Reference<uno::XComponentContext> context_;
  uno::Reference<frame::XFrame> frame_;
};

class Handler : public cppu::WeakImplHelper4<frame::XDispatchProvider, frame::XDispatch, lang::XInitialization,
                                            lang::XServiceInfo> {
 public:
  explicit Handler(const uno::Reference<uno::XComponentContext>& context) : context_(context) {}
  void SAL_CALL initialize(const uno::Sequence<uno::Any>& arguments) override {
    for (const uno::Any& a : arguments)
      if (uno::Reference<frame::XFrame> frame; a >>= frame) frame_ = frame;
  }
  uno::Reference<frame::XDispatch> SAL_CALL queryDispatch(const util::URL& url, const OUString&, sal_Int32) override {
    return url.Complete == U(kCommand) ? this : nullptr;
  }
  uno::Sequence<uno::Reference<frame::XDispatch>> SAL_CALL queryDispatches(
      const uno::Sequence<frame::DispatchDescriptor>& requests) override {
    uno::Sequence<uno::Reference<frame::XDispatch>> out(requests.getLength());
    for (sal_Int32 i = 0; i < requests.getLength(); ++i)
      out.getArray()[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
    return out;
  }
  void SAL_CALL dispatch(const util::URL& url, const uno::Sequence<beans::PropertyValue>&) override {
    if (url.Complete != U(kCommand) || !frame_.is()) return;
    try {
      OfficeHost host(context_, frame_);
      int shown = CConnectorClick(host).OnButtonClick();
      valdo::win::OutputDebugString("Wordlatch click [" + std::to_string(shown) + "]");
    } catch (const uno::Exception& e) {
      LogError("CConnector::OnButtonClick ERROR [" + S(e.Message) + "]");
    }
  }
  void SAL_CALL addStatusListener(const uno::Reference<frame::XStatusListener>&, const util::URL&) override {}
  void SAL_CALL removeStatusListener(const uno::Reference<frame::XStatusListener>&, const util::URL&) override {}
  OUString SAL_CALL getImplementationName() override { return U(kHandlerName); }
  sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
  uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override {
    return One(OUString("com.sun.star.frame.ProtocolHandler"));
  }

 private:
  uno::Reference<uno::XComponentContext> context_;
  uno::Reference<frame::XFrame> frame_;
};

uno::Reference<uno::XInterface> CreateJob(const uno::Reference<uno::XComponentContext>& c) {
  return static_cast<cppu::OWeakObject*>(new Job(c));
}
uno::Reference<uno::XInterface> CreateHandler(const uno::Reference<uno::XComponentContext>& c) {
  return static_cast<cppu::OWeakObject*>(new Handler(c));
}
OUString JobName() { return U(kJobName); }
OUString HandlerName() { return U(kHandlerName); }
uno::Sequence<OUString> JobServices() { return One(U(kJobName)); }
uno::Sequence<OUString> HandlerServices() { return One(OUString("com.sun.star.frame.ProtocolHandler")); }

const cppu::ImplementationEntry kEntries[] = {
    {CreateJob, JobName, JobServices, cppu::createSingleComponentFactory, nullptr, 0},
    {CreateHandler, HandlerName, HandlerServices, cppu::createSingleComponentFactory, nullptr, 0},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

}  // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* name, void* serviceManager, void* registry) {
  return cppu::component_getFactoryHelper(name, serviceManager, registry, kEntries);
}
