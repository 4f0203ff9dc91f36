// The tool's apartment: one thread at a time inside the tool's objects.
//
// The platform would run the tool's objects in one apartment and marshal calls from other
// threads (an add-in's pipe server, for instance) to it. Here every call that arrives through
// IDispatch takes one process-wide lock instead, so calls from any thread are serialised; the
// lock is re-entrant on its thread. Code that drives the objects through their C++ interfaces
// from a program with several threads (the tool process) holds a Lock around each step.
// While the tool waits for an add-in (an event call) it lets go of the lock (Unlocked), as a
// thread of an apartment serves incoming calls while its own outgoing call runs; an add-in may
// then stop its threads without waiting for a lock that its caller holds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

class ToolApartment {
 public:
  class Lock {
   public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
  };
  // Gives the lock up entirely for the scope when this thread holds it; takes it back after.
  class Unlocked {
   public:
    Unlocked();
    ~Unlocked();
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

   private:
    int depth_;
  };
};

// The base of the tool's automation objects: DispatchObject whose IDispatch calls hold the lock.
template <class Derived, class... Interfaces>
class ToolObject : public com::DispatchObject<Derived, Interfaces...> {
  using Base = com::DispatchObject<Derived, Interfaces...>;

 public:
  com::HRESULT GetIDsOfNames(std::string_view name, com::DISPID& id) override {
    ToolApartment::Lock lock;
    return Base::GetIDsOfNames(name, id);
  }
  com::HRESULT Invoke(com::DISPID id, uint16_t flags, std::span<com::Variant> args,
                      com::Variant* result, com::ExcepInfo* excep) override {
    ToolApartment::Lock lock;
    return Base::Invoke(id, flags, args, result, excep);
  }
};

}  // namespace valdo::modeltool
