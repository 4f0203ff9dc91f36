// Apartments and marshalling between threads: the stand-in of the platform's
// CoMarshalInterThreadInterfaceInStream and CoGetInterfaceAndReleaseStream.
//
// An object belongs to the thread that made it. A thread that lends its objects to other
// threads joins an apartment (ApartmentScope) and names how a call reaches it: a CallPoster
// that hands a function to that thread's event loop (a Qt program posts it to its loop, a
// thread without a loop serves a CallQueue). Marshalling an object puts it into a stream;
// the thread that unmarshals the stream gets
//  - the object itself when it is the owning thread (calls run directly), or
//  - a proxy IDispatch whose GetIDsOfNames and Invoke are posted to the owning thread and
//    waited for. Objects in the answer (results, out arguments, array elements) come back as
//    proxies of the same apartment, so everything reached through a proxy runs on the owner.
// A proxy releases its object on the owning thread. Only IDispatch (and IUnknown) can be
// unmarshalled on another thread: the object's own C++ interface stays on its thread.
// Once the apartment is left (the scope destroyed), waiting and later calls fail with
// RPC_E_DISCONNECTED. A call waits without limit, as the platform's does: the owning thread
// must not block on a thread that calls into it. A proxy can be marshalled again, from any
// thread, into a new stream for a further thread.
// Thread-safe: a proxy may be used from several threads at once; its calls run one at a time
// on the owning thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

namespace valdo::com {

inline constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeHResult(0x80030009);

// A stream holding one marshalled interface; it can be unmarshalled once.
struct IStream : IUnknown {
  static constexpr IID kIID{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

 protected:
  ~IStream() = default;
};

// Hands a function to the owning thread, which must run it soon (or destroy it unrun when
// it shuts down). Called from any thread.
using CallPoster = std::function<void(std::function<void()> call)>;

class ApartmentScope {
 public:
  // The calling thread joins an apartment served by post; one scope per thread at a time.
  explicit ApartmentScope(CallPoster post);
  ~ApartmentScope();
  ApartmentScope(const ApartmentScope&) = delete;
  ApartmentScope& operator=(const ApartmentScope&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<State> previous_;
};

// True when the calling thread is in an apartment.
bool InApartment();

// Marshals object (asked for iid) for another thread of this process. The calling thread must
// be in an apartment, unless object is itself a proxy. S_OK and a stream, or an error (and no
// stream): E_POINTER, E_NOINTERFACE, CO_E_NOTINITIALIZED.
HRESULT CoMarshalInterThreadInterfaceInStream(const IID& iid, IUnknown* object, IStream** stream);

// Unmarshals the stream on the calling thread and releases it (also on failure). On the
// owning thread: the object asked for iid. Elsewhere: a proxy, for IDispatch or IUnknown only
// (E_NOINTERFACE for any other iid). A stream unmarshalled before: STG_E_INVALIDPOINTER.
HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, const IID& iid, void** out);

// The calls posted to a thread that has no event loop of its own: post with Poster(), serve
// with RunPending or WaitAndRunOne on the owning thread. Destroying it destroys unrun calls,
// whose callers then see RPC_E_DISCONNECTED.
class CallQueue {
 public:
  CallQueue();
  ~CallQueue();
  CallQueue(const CallQueue&) = delete;
  CallQueue& operator=(const CallQueue&) = delete;

  CallPoster Poster();
  // Runs every call posted so far; answers how many ran.
  size_t RunPending();
  // Waits up to timeoutMs for a call and runs it; false when none came.
  bool WaitAndRunOne(int timeoutMs);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace valdo::com
