// Calls of other threads served by the user-interface thread's Qt event loop.
#include "shell/qtapartment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <future>
#include <thread>

#include "platform/com/dispatch.h"

using namespace valdo::com;

namespace {

struct IProbe : IDispatch {
  static constexpr IID kIID{0x4C2A0F11, 0x5E21, 0x4A8B, {0x90, 0x1D, 0x33, 0x7A, 0x10, 0x22, 0x5B, 0x61}};
  using Base = IDispatch;
};

class Probe final : public DispatchObject<Probe, IProbe> {
 public:
  // Compares with the thread the application object lives in, so a call run on the worker itself
  // would return false.
  bool OnMainThread() { return QCoreApplication::instance()->thread() == QThread::currentThread(); }
  static const DispatchTable<Probe>& Table() {
    static const DispatchTable<Probe> t{Method("OnMainThread", 1, &Probe::OnMainThread)};
    return t;
  }
};

}  // namespace

TEST(QtApartment, AWorkersCallRunsInTheEventLoopOfTheOwningThread) {
  int argc = 1;
  char name[] = "qtapartment_test";
  char* argv[] = {name};
  QCoreApplication app(argc, argv);
  dorvane::QtApartment apartment;
  ComPtr<Probe> probe = MakeCom<Probe>();
  ComPtr<IStream> stream;
  // Marshalled here, on the thread that owns the probe, so that the worker gets a proxy from the
  // stream instead of using the raw pointer.
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IDispatch::kIID, probe.Get(), stream.Put()), S_OK);

  QEventLoop loop;
  auto worker = std::async(std::launch::async, [&] {
    ComPtr<IDispatch> proxy;
    // The call releases the stream itself; Detach gives up this side's reference so it is not
    // released twice.
    HRESULT hr = CoGetInterfaceAndReleaseStream(stream.Detach(), IDispatch::kIID, proxy.PutVoid());
    bool onMain = SUCCEEDED(hr) && CallMethod(proxy.Get(), "OnMainThread").ToBool();
    proxy.Reset();
    // The queued quit waits in the event queue until the loop runs it. A direct quit made before
    // exec() starts would be lost.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    return onMain;
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(worker.get());
  EXPECT_TRUE(probe->OnMainThread());
}
