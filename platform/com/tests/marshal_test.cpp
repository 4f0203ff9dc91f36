// Objects of one thread used from others through marshalled streams and proxies.
#include "platform/com/marshal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/com/dispatch.h"

using namespace valdo::com;

namespace {

// Adds no methods; its own identity lets the tests ask for an interface other than IDispatch.
struct IRecorder : IDispatch {
  static constexpr IID kIID{0x7B1D0C01, 0x31A4, 0x4F0B, {0x8E, 0x11, 0x42, 0x90, 0x6C, 0x5D, 0x01, 0x02}};
  using Base = IDispatch;
};

// Remembers the thread of each call and of its destruction.
class Recorder final : public DispatchObject<Recorder, IRecorder> {
 public:
  std::string Echo(const std::string& text) {
    Note();
    return text + "!";
  }
  // Created on the first request and kept, so later calls, Fill included, answer the same child.
  ComPtr<IRecorder> Child() {
    Note();
    if (!child_) child_ = MakeCom<Recorder>();
    return child_;
  }
  // Leaves two entries in this recorder's list, one from its own Note and one from the Note in
  // Child.
  void Fill(Variant& out) {
    Note();
    out = Variant(ComPtr<IDispatch>(Child().As<IDispatch>()));
  }
  static const DispatchTable<Recorder>& Table() {
    static const DispatchTable<Recorder> t{
        Method("Echo", 1, &Recorder::Echo),
        Method("Child", 2, &Recorder::Child),
        Method("Fill", 3, &Recorder::Fill),
    };
    return t;
  }
  std::vector<std::thread::id> CallThreads() {
    std::lock_guard lock(m_);
    return threads_;
  }
  // Static, because it is read after the recorder itself is gone.
  static inline std::atomic<std::thread::id> destroyedOn{};

 protected:
  ~Recorder() override { destroyedOn = std::this_thread::get_id(); }

 private:
  void Note() {
    std::lock_guard lock(m_);
    threads_.push_back(std::this_thread::get_id());
  }
  std::mutex m_;
  std::vector<std::thread::id> threads_;
  ComPtr<IRecorder> child_;
};

struct IAbsent : IUnknown {
  static constexpr IID kIID{0x1, 0x2, 0x3, {}};
};

ComPtr<IStream> Marshal(IUnknown* object, const IID& iid = IDispatch::kIID) {
  ComPtr<IStream> s;
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(iid, object, s.Put()), S_OK);
  return s;
}

// Takes the stream by value and detaches that copy, since the call releases the reference it is
// given. The caller's own pointer still holds the stream, though it is spent by then.
ComPtr<IDispatch> Unmarshal(ComPtr<IStream> s, HRESULT expected = S_OK) {
  ComPtr<IDispatch> d;
  EXPECT_EQ(CoGetInterfaceAndReleaseStream(s.Detach(), IDispatch::kIID, d.PutVoid()), expected);
  return d;
}

// The test's main thread owns the objects and serves calls while work runs on a thread.
template <class F>
auto OnWorker(CallQueue& queue, F work) {
  // The worker's proxy calls wait until this thread runs them, so blocking on the future straight
  // away would leave both threads waiting. Each round serves at most one call or gives up after 5
  // ms to look at the future again.
  auto result = std::async(std::launch::async, std::move(work));
  while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) queue.WaitAndRunOne(5);
  // A proxy dropped at the very end of the work posts its release without waiting for it; this
  // runs such leftovers before the test goes on.
  queue.RunPending();
  return result.get();
}

class Apartment : public ::testing::Test {
 protected:
  // Declared before scope_, which takes its poster, and therefore destroyed after it: the
  // apartment closes while the queue still exists.
  CallQueue queue_;
  ApartmentScope scope_{queue_.Poster()};
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace

// IRecorder can be asked for here because the owner gets the object's own QueryInterface. No call
// is posted, so the queue need not be served.
TEST_F(Apartment, OnTheOwningThreadTheStreamGivesTheObjectItself) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<IRecorder> back;
  ASSERT_EQ(CoGetInterfaceAndReleaseStream(Marshal(r.Get(), IRecorder::kIID).Detach(), IRecorder::kIID, back.PutVoid()),
            S_OK);
  EXPECT_EQ(back.Get(), static_cast<IRecorder*>(r.Get()));
}

TEST_F(Apartment, CallsFromAnotherThreadRunOnTheOwnerAndAnswerAlike) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<IStream> s = Marshal(r.Get());
  std::thread::id worker;
  std::string answer = OnWorker(queue_, [&] {
    worker = std::this_thread::get_id();
    ComPtr<IDispatch> proxy = Unmarshal(s);
    EXPECT_NE(proxy.Get(), static_cast<IDispatch*>(r.Get()));
    EXPECT_EQ(GetDispId(proxy.Get(), "echo"), 1);
    return CallMethod(proxy.Get(), "Echo", {"hi"}).ToString();
  });
  EXPECT_EQ(answer, CallMethod(r.Get(), "Echo", {"hi"}).ToString());
  std::vector<std::thread::id> threads = r->CallThreads();
  // One entry from the worker's Echo and one from the direct Echo above; looking up the name
  // records nothing.
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0], owner_);
  EXPECT_NE(worker, owner_);
}

TEST_F(Apartment, ObjectsInAnswersComeBackAsProxiesOfTheOwner) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<Recorder> child;
  ComPtr<IStream> s = Marshal(r.Get());
  OnWorker(queue_, [&] {
    ComPtr<IDispatch> proxy = Unmarshal(s);
    ComPtr<IDispatch> c = CallMethod(proxy.Get(), "Child").ToDispatch();
    EXPECT_EQ(CallMethod(c.Get(), "Echo", {"a"}).ToString(), "a!");
    Variant out;
    // The child is written through the reference into out, so it is out's content that has to come
    // back as a proxy.
    CallMethod(proxy.Get(), "Fill", {Variant::Ref(&out)});
    EXPECT_EQ(CallMethod(out.ToDispatch().Get(), "Echo", {"b"}).ToString(), "b!");
    return 0;
  });
  ComPtr<IDispatch> real = CallMethod(r.Get(), "Child").ToDispatch();
  Recorder* childRecorder = static_cast<Recorder*>(real.As<IRecorder>().Get());
  for (std::thread::id t : childRecorder->CallThreads()) EXPECT_EQ(t, owner_);
  // The worker's "a" and "b" both reached the same child. Calls to Child and Fill are noted by the
  // parent, not here.
  EXPECT_EQ(childRecorder->CallThreads().size(), 2u);
}

TEST_F(Apartment, AProxyReleasesItsObjectOnTheOwningThread) {
  Recorder::destroyedOn = std::thread::id();
  ComPtr<IStream> s;
  {
    ComPtr<Recorder> r = MakeCom<Recorder>();
    // After this block the stream alone keeps the recorder alive, so the worker's proxy ends up
    // with the last reference.
    s = Marshal(r.Get());
  }
  OnWorker(queue_, [&] {
    ComPtr<IDispatch> proxy = Unmarshal(s);
    // Posts the release to the owner instead of destroying the recorder on this thread.
    proxy.Reset();
    return 0;
  });
  EXPECT_EQ(Recorder::destroyedOn.load(), owner_);
}

TEST_F(Apartment, AProxyIsMarshalledAgainForAThirdThread) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<IStream> s = Marshal(r.Get());
  std::string answer = OnWorker(queue_, [&] {
    ComPtr<IDispatch> proxy = Unmarshal(s);
    // The worker has no apartment of its own; this succeeds because the proxy supplies the
    // owner's. The third thread's call then goes straight to the owner, which is still serving the
    // queue in OnWorker.
    ComPtr<IStream> again = Marshal(proxy.Get());
    return std::async(std::launch::async, [&] {
             return CallMethod(Unmarshal(again).Get(), "Echo", {"third"}).ToString();
           }).get();
  });
  EXPECT_EQ(answer, "third!");
  for (std::thread::id t : r->CallThreads()) EXPECT_EQ(t, owner_);
}

TEST_F(Apartment, RefusalsOfStreams) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<IStream> none;
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IDispatch::kIID, nullptr, none.Put()), E_POINTER);
  // The recorder is asked for the interface while marshalling, so the refusal comes now and not
  // when the stream is opened.
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IAbsent::kIID, r.Get(), none.Put()), E_NOINTERFACE);
  EXPECT_EQ(none.Get(), nullptr);

  // Another thread gets IDispatch only; its own interface stays with the owner.
  ComPtr<IStream> typed = Marshal(r.Get(), IRecorder::kIID);
  HRESULT hr = OnWorker(queue_, [&] {
    ComPtr<IRecorder> out;
    return CoGetInterfaceAndReleaseStream(typed.Detach(), IRecorder::kIID, out.PutVoid());
  });
  EXPECT_EQ(hr, E_NOINTERFACE);

  // A thread outside every apartment cannot lend its objects.
  hr = std::async(std::launch::async, [&] {
         ComPtr<IStream> s;
         return CoMarshalInterThreadInterfaceInStream(IDispatch::kIID, r.Get(), s.Put());
       }).get();
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
}

TEST(ApartmentClosed, CallsFailDisconnectedOnceTheOwnerLeaves) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<IStream> s;
  auto queue = std::make_unique<CallQueue>();
  auto scope = std::make_unique<ApartmentScope>(queue->Poster());
  s = Marshal(r.Get());
  std::promise<void> unmarshalled;
  std::promise<void> closed;
  auto worker = std::async(std::launch::async, [&] {
    // Unmarshalling itself needs the owner, which must answer an interface request; that is why
    // the main thread serves the queue until the promise is set.
    ComPtr<IDispatch> proxy = Unmarshal(s);
    unmarshalled.set_value();
    closed.get_future().wait();
    DISPID id = 0;
    HRESULT hr = proxy->GetIDsOfNames("Echo", id);
    proxy.Reset();  // released here: nobody serves the owner's calls any more
    return hr;
  });
  auto ready = unmarshalled.get_future();
  while (ready.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) queue->WaitAndRunOne(5);
  // Closes the apartment while the queue still exists, so it is the closed State that refuses the
  // worker's next call.
  scope.reset();
  closed.set_value();
  EXPECT_EQ(worker.get(), RPC_E_DISCONNECTED);
  EXPECT_FALSE(InApartment());
}

TEST(ApartmentClosed, ACallWaitingWhenTheOwnerLeavesIsGivenUp) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  CallQueue queue;
  std::atomic<int> posted{0};
  CallPoster inner = queue.Poster();
  // The count rises only after the function is in the queue, so a count of one means the first
  // request is already queued or has run.
  auto scope = std::make_unique<ApartmentScope>([&](std::function<void()> fn) {
    inner(std::move(fn));
    ++posted;
  });
  ComPtr<IStream> s = Marshal(r.Get());
  std::promise<void> go;
  auto worker = std::async(std::launch::async, [&] {
    ComPtr<IDispatch> proxy = Unmarshal(s);
    go.get_future().wait();
    std::vector<Variant> args{Variant("x")};
    Variant result;
    ExcepInfo excep;
    HRESULT hr = proxy->Invoke(1, DISPATCH_METHOD, args, &result, &excep);
    return hr;
  });
  while (posted < 1) queue.WaitAndRunOne(5);  // the unmarshalling's interface request
  // The loop may end with the interface request still queued; without this the worker would never
  // get its proxy and never reach the wait on go.
  queue.RunPending();
  go.set_value();
  while (posted < 2) std::this_thread::yield();  // the call waits in the queue
  // Closing abandons a call still pending in the queue, and one posted later is refused with the
  // same code, so the worker's answer does not depend on timing.
  scope.reset();
  EXPECT_EQ(worker.get(), RPC_E_DISCONNECTED);
  queue.RunPending();  // a call given up never runs afterwards
  // Echo would have left an entry, so an empty list shows that the body never ran.
  EXPECT_TRUE(r->CallThreads().empty());
}

TEST(ApartmentClosed, AStreamUnmarshalsOnlyOnce) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  CallQueue queue;
  ApartmentScope scope(queue.Poster());
  ComPtr<IStream> s = Marshal(r.Get());
  s.Get()->AddRef();  // a second reference to hand in twice
  ComPtr<IDispatch> first, second;
  // Each call consumes one reference: this one the extra from AddRef, the next the one detached
  // from s. The stream therefore still exists for the second call, which fails because its content
  // was taken.
  EXPECT_EQ(CoGetInterfaceAndReleaseStream(s.Get(), IDispatch::kIID, first.PutVoid()), S_OK);
  EXPECT_EQ(CoGetInterfaceAndReleaseStream(s.Detach(), IDispatch::kIID, second.PutVoid()), STG_E_INVALIDPOINTER);
  EXPECT_EQ(second.Get(), nullptr);
}

TEST_F(Apartment, SeveralThreadsShareOneProxyAndEveryCallRunsOnTheOwner) {
  ComPtr<Recorder> r = MakeCom<Recorder>();
  ComPtr<IStream> s = Marshal(r.Get());
  int answered = OnWorker(queue_, [&] {
    // The callers use this pointer by reference; collecting all their answers below keeps it alive
    // until the last one is done.
    ComPtr<IDispatch> proxy = Unmarshal(s);
    std::vector<std::future<int>> callers;
    for (int t = 0; t < 4; ++t)
      callers.push_back(std::async(std::launch::async, [&proxy, t] {
        int ok = 0;
        for (int i = 0; i < 25; ++i) {
          // Each text is unique, such as "3:24" for the last call of the last thread, so an answer
          // given to the wrong caller would not be counted.
          std::string text = std::to_string(t) + ":" + std::to_string(i);
          ok += CallMethod(proxy.Get(), "Echo", {text}).ToString() == text + "!";
        }
        return ok;
      }));
    int total = 0;
    for (auto& c : callers) total += c.get();
    return total;
  });
  EXPECT_EQ(answered, 100);
  std::vector<std::thread::id> threads = r->CallThreads();
  // Four threads with 25 calls each, and Echo notes each call once.
  EXPECT_EQ(threads.size(), 100u);
  for (std::thread::id t : threads) EXPECT_EQ(t, owner_);
}
