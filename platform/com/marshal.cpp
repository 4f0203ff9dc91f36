/*
 * Lends objects of one thread to others while their calls still run on the owner. An
 * ApartmentScope gives its thread a State with a poster; marshalling puts an object and that State
 * in a one-shot stream, and unmarshalling on another thread answers a DispatchProxy. The proxy's
 * calls go through RunOnOwner, which posts a function and waits on a CallCompletion; objects in
 * the answers become proxies in turn. The wait has no time limit, so the owner must keep running
 * posted functions, for instance from a CallQueue, or close its apartment.
 */
#include "platform/com/marshal.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/com/idispatch.h"
#include "platform/com/variant.h"

namespace valdo::com {

// One call handed to the owning thread: the caller waits until it ran or was given up.
struct CallCompletion {
  enum class Phase { Pending, Running, Done, Abandoned };
  std::mutex m;
  std::condition_variable cv;
  // Goes from Pending to Running to Done, or from Pending to Abandoned. A call that has begun can
  // no longer be given up, so its caller stays in Wait until Finish.
  Phase phase = Phase::Pending;
  HRESULT hr = RPC_E_DISCONNECTED;

  // Owning thread: false when the caller no longer waits.
  bool Begin() {
    std::lock_guard lock(m);
    if (phase != Phase::Pending) return false;
    phase = Phase::Running;
    return true;
  }
  void Finish(HRESULT result) {
    std::lock_guard lock(m);
    phase = Phase::Done;
    hr = result;
    cv.notify_all();
  }
  // The call will never run (its function was dropped, or the apartment closed).
  void Abandon() {
    std::lock_guard lock(m);
    if (phase != Phase::Pending) return;
    phase = Phase::Abandoned;
    hr = RPC_E_DISCONNECTED;
    cv.notify_all();
  }
  HRESULT Wait() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return phase == Phase::Done || phase == Phase::Abandoned; });
    return hr;
  }
};

struct ApartmentScope::State {
  std::thread::id owner = std::this_thread::get_id();
  CallPoster post;
  std::mutex m;
  bool open = true;
  // Weak, so a finished call is not kept alive; Track prunes the expired entries and Close gives
  // up the calls still pending.
  std::list<std::weak_ptr<CallCompletion>> pending;

  bool IsOwnerThread() const { return std::this_thread::get_id() == owner; }

  // Hands fn to the owning thread; false once the apartment is closed.
  bool Post(std::function<void()> fn) {
    CallPoster poster;
    {
      std::lock_guard lock(m);
      if (!open) return false;
      // Copied so that the poster runs outside the lock; a poster that led back into Post would
      // otherwise block on m.
      poster = post;
    }
    poster(std::move(fn));
    return true;
  }

  void Track(const std::shared_ptr<CallCompletion>& c) {
    std::lock_guard lock(m);
    pending.remove_if([](const std::weak_ptr<CallCompletion>& w) { return w.expired(); });
    pending.push_back(c);
  }

  // Once open is false Post refuses new functions. Calls not yet begun are abandoned, while a
  // running one still finishes and answers its caller.
  void Close() {
    std::list<std::weak_ptr<CallCompletion>> waiting;
    {
      std::lock_guard lock(m);
      open = false;
      waiting.swap(pending);
    }
    for (auto& w : waiting)
      if (auto c = w.lock()) c->Abandon();
  }
};

using State = ApartmentScope::State;

namespace {

thread_local std::shared_ptr<State> t_apartment;

// Private identities of our own proxies and streams, so they are known again.
struct IProxyIdentity : IUnknown {
  static constexpr IID kIID{0x6A3C51E2, 0x0B7D, 0x4C4E, {0x9B, 0x51, 0x2F, 0x0D, 0x61, 0xA7, 0x3E, 0x11}};
  virtual std::shared_ptr<State> Apartment() const = 0;
  virtual ComPtr<IDispatch> Target() const = 0;
};

struct IStreamContent : IUnknown {
  static constexpr IID kIID{0x6A3C51E2, 0x0B7D, 0x4C4E, {0x9B, 0x51, 0x2F, 0x0D, 0x61, 0xA7, 0x3E, 0x12}};
  // Answers the apartment and object once; false after the first take.
  virtual bool Take(std::shared_ptr<State>& apartment, ComPtr<IUnknown>& object, IID& iid) = 0;
};

// Drops the reference on the owning thread; where that thread no longer serves calls, here.
template <class I>
void ReleaseOnOwner(const std::shared_ptr<State>& apartment, ComPtr<I>&& reference) {
  // Detach leaves the caller's pointer null and AdoptRef carries the same reference on, so the
  // count does not change here.
  ComPtr<IUnknown> object = AdoptRef(static_cast<IUnknown*>(reference.Detach()));
  if (!object) return;
  if (!apartment || apartment->IsOwnerThread()) return;
  // A std::function must be copyable; its copies share this one holder, so the reference is given
  // back once however often the poster copies the function.
  auto holder = std::make_shared<ComPtr<IUnknown>>(std::move(object));
  if (!apartment->Post([holder] { holder->Reset(); })) holder->Reset();
}

// Runs body on the owning thread and waits for it (directly when this is that thread).
HRESULT RunOnOwner(const std::shared_ptr<State>& apartment, const std::function<HRESULT()>& body) {
  if (apartment->IsOwnerThread()) return body();
  auto completion = std::make_shared<CallCompletion>();
  // The function may be copied or dropped unrun by the poster; the last copy gone unrun
  // abandons the call, so the caller never waits for a call that cannot come.
  struct Guard {
    explicit Guard(std::shared_ptr<CallCompletion> completion) : c(std::move(completion)) {}
    Guard(const Guard&) = delete;
    ~Guard() { c->Abandon(); }
    std::shared_ptr<CallCompletion> c;
  };
  auto guard = std::make_shared<Guard>(completion);
  // Tracked before posting: if the apartment closes in between, either Close finds the completion
  // or Post refuses, and the wait ends both ways.
  apartment->Track(completion);
  // Capturing body by reference holds because RunOnOwner does not return while the call is
  // running, and Begin turns away a call already given up.
  std::function<void()> fn = [guard, &body] {
    if (!guard->c->Begin()) return;
    HRESULT hr;
    try {
      hr = body();
    } catch (...) {
      // An exception leaving here would skip Finish and unwind into the owner's queue, so the
      // caller gets E_UNEXPECTED instead.
      hr = E_UNEXPECTED;
    }
    guard->c->Finish(hr);
  };
  // From here fn holds the only guard. A second one kept in this frame would outlive the wait, and
  // a dropped function could never abandon the call.
  guard.reset();
  if (!apartment->Post(std::move(fn))) completion->Abandon();
  return completion->Wait();
}

ComPtr<IDispatch> MakeProxy(const std::shared_ptr<State>& apartment, ComPtr<IDispatch> target);

// Owning thread: objects in an answer become proxies for the waiting thread.
void WrapObjects(const std::shared_ptr<State>& apartment, Variant& v) {
  if (v.IsRef()) {
    WrapObjects(apartment, v.Deref());
    return;
  }
  if (v.IsArray()) {
    for (Variant& item : v.Array()) WrapObjects(apartment, item);
    return;
  }
  if (!v.IsObject()) return;
  ComPtr<IDispatch> d = v.ToDispatch();
  // A null object has nothing to wrap, and a proxy keeps the apartment it already names.
  if (!d || d.As<IProxyIdentity>()) return;
  v = Variant(MakeProxy(apartment, std::move(d)));
}

class DispatchProxy final : public ComObject<IDispatch, IProxyIdentity> {
 public:
  DispatchProxy(std::shared_ptr<State> apartment, ComPtr<IDispatch> target)
      : apartment_(std::move(apartment)), target_(std::move(target)) {}

  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) override {
    return RunOnOwner(apartment_, [&] { return target_->GetIDsOfNames(name, id); });
  }

  HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result, ExcepInfo* excep) override {
    if (apartment_->IsOwnerThread()) return target_->Invoke(id, flags, args, result, excep);
    return RunOnOwner(apartment_, [&] {
      HRESULT hr = target_->Invoke(id, flags, args, result, excep);
      // Wrapped while still on the owning thread, because the caller reads result and the
      // reference arguments as soon as it wakes.
      if (result) WrapObjects(apartment_, *result);
      for (Variant& a : args)
        if (a.IsRef()) WrapObjects(apartment_, a);
      return hr;
    });
  }

  std::shared_ptr<State> Apartment() const override { return apartment_; }
  ComPtr<IDispatch> Target() const override { return target_; }

 protected:
  // The last Release can come from whichever thread holds the proxy, so the target's reference is
  // sent back to its owner.
  ~DispatchProxy() override { ReleaseOnOwner(apartment_, std::move(target_)); }

 private:
  std::shared_ptr<State> apartment_;
  ComPtr<IDispatch> target_;
};

ComPtr<IDispatch> MakeProxy(const std::shared_ptr<State>& apartment, ComPtr<IDispatch> target) {
  ComPtr<DispatchProxy> p = MakeCom<DispatchProxy>(apartment, std::move(target));
  return p.As<IDispatch>();
}

class MarshalStream final : public ComObject<IStream, IStreamContent> {
 public:
  MarshalStream(std::shared_ptr<State> apartment, ComPtr<IUnknown> object, const IID& iid)
      : apartment_(std::move(apartment)), object_(std::move(object)), iid_(iid) {}

  // The lock lets one of several takers win. Moving object_ out leaves the destructor nothing to
  // release; a stream dropped untaken still returns its object to the owner.
  bool Take(std::shared_ptr<State>& apartment, ComPtr<IUnknown>& object, IID& iid) override {
    std::lock_guard lock(m_);
    if (taken_) return false;
    taken_ = true;
    apartment = apartment_;
    object = std::move(object_);
    iid = iid_;
    return true;
  }

 protected:
  ~MarshalStream() override { ReleaseOnOwner(apartment_, std::move(object_)); }

 private:
  std::mutex m_;
  bool taken_ = false;
  std::shared_ptr<State> apartment_;
  ComPtr<IUnknown> object_;
  IID iid_;
};

}  // namespace

// State records the constructing thread as owner. previous_ keeps the enclosing apartment, so
// scopes can nest and have to end in reverse order on the thread that opened them.
ApartmentScope::ApartmentScope(CallPoster post)
    : state_(std::make_shared<State>()), previous_(t_apartment) {
  state_->post = std::move(post);
  t_apartment = state_;
}

ApartmentScope::~ApartmentScope() {
  state_->Close();
  t_apartment = previous_;
}

bool InApartment() { return t_apartment != nullptr; }

HRESULT CoMarshalInterThreadInterfaceInStream(const IID& iid, IUnknown* object, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (!object) return E_POINTER;
  std::shared_ptr<State> apartment;
  ComPtr<IUnknown> held;
  if (ComPtr<IProxyIdentity> proxy = ComPtr<IUnknown>(object).As<IProxyIdentity>()) {
    // A proxy is marshalled as what it stands for, from whichever thread holds it.
    apartment = proxy->Apartment();
    if (iid != IDispatch::kIID && iid != IUnknown::kIID) return E_NOINTERFACE;
    held = proxy->Target().As<IUnknown>();
  } else {
    apartment = t_apartment;
    // A plain object needs an apartment to send its calls to; a proxy brings its own, so it can be
    // marshalled from a thread that has none.
    if (!apartment) return CO_E_NOTINITIALIZED;
    void* asked = nullptr;
    if (FAILED(object->QueryInterface(iid, &asked)) || !asked) return E_NOINTERFACE;
    held = AdoptRef(static_cast<IUnknown*>(asked));
  }
  ComPtr<MarshalStream> s = MakeCom<MarshalStream>(std::move(apartment), std::move(held), iid);
  *stream = s.As<IStream>().Detach();
  return S_OK;
}

HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!stream) return E_POINTER;
  // Takes a reference of its own before the caller's is released, or the stream could be destroyed
  // before Take.
  ComPtr<IStreamContent> content = ComPtr<IUnknown>(stream).As<IStreamContent>();
  stream->Release();
  if (!content) return E_INVALIDARG;
  std::shared_ptr<State> apartment;
  ComPtr<IUnknown> object;
  IID marshalled;
  if (!content->Take(apartment, object, marshalled)) return STG_E_INVALIDPOINTER;
  if (apartment->IsOwnerThread()) return object->QueryInterface(iid, out);
  HRESULT hr = S_OK;
  ComPtr<IDispatch> target;
  if (iid != IDispatch::kIID && iid != IUnknown::kIID) {
    hr = E_NOINTERFACE;
  } else {
    // Asked on the owning thread: QueryInterface belongs to the object's own thread.
    hr = RunOnOwner(apartment, [&] {
      target = object.As<IDispatch>();
      return target ? S_OK : E_NOINTERFACE;
    });
  }
  if (FAILED(hr)) {
    // The stream is already spent, so a refusal gives the object up instead of keeping it for a
    // second try.
    ReleaseOnOwner(apartment, std::move(object));
    ReleaseOnOwner(apartment, std::move(target));
    return hr;
  }
  ReleaseOnOwner(apartment, std::move(object));
  ComPtr<IDispatch> proxy = MakeProxy(apartment, std::move(target));
  *out = proxy.Detach();
  return S_OK;
}

struct CallQueue::Shared {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> calls;
};

CallQueue::CallQueue() : shared_(std::make_shared<Shared>()) {}

// The calls are swapped out under the lock but destroyed after it: dropping one can abandon a call
// or release an object, and that may post to this queue again.
CallQueue::~CallQueue() {
  std::deque<std::function<void()>> unrun;
  {
    std::lock_guard lock(shared_->m);
    unrun.swap(shared_->calls);
  }
}

CallPoster CallQueue::Poster() {
  // Weak, so an apartment that keeps the poster does not keep the queue's calls alive.
  std::weak_ptr<Shared> weak = shared_;
  return [weak](std::function<void()> call) {
    std::shared_ptr<Shared> s = weak.lock();
    if (!s) return;  // the queue is gone: the call is dropped unrun
    std::lock_guard lock(s->m);
    s->calls.push_back(std::move(call));
    s->cv.notify_all();
  };
}

// Runs the calls on the calling thread, which has to be the owner. With three queued and one of
// them posting a fourth, three run, the answer is 3 and the fourth waits for the next round.
size_t CallQueue::RunPending() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard lock(shared_->m);
    now.swap(shared_->calls);
  }
  for (auto& call : now) call();
  return now.size();
}

bool CallQueue::WaitAndRunOne(int timeoutMs) {
  std::function<void()> call;
  {
    std::unique_lock lock(shared_->m);
    if (!shared_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !shared_->calls.empty(); }))
      return false;
    call = std::move(shared_->calls.front());
    shared_->calls.pop_front();
  }
  call();
  return true;
}

}  // namespace valdo::com
