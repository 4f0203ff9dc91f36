// IUnknown, the smart pointer and the base of every object a server hands out.
//
// Objects are reference counted; the count starts at zero and the first ComPtr takes it to one.
// An interface is an abstract struct deriving from IUnknown (or from another interface) that
// names its identity as `static constexpr IID kIID` and, when it derives from an interface other
// than IUnknown, that base as `using Base = ...;` so QueryInterface finds the whole chain.
// Reference counting is atomic; an object is otherwise used on the thread that created it.
#pragma once

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#define VALDO_EXPORT __attribute__((visibility("default")))

namespace valdo::com {

struct IUnknown {
  static constexpr IID kIID{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& o) : ComPtr(o.Get()) {}
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  // Takes over a reference the caller already owns.
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  T* Detach() { return std::exchange(p_, nullptr); }
  // For out parameters: releases the current pointer and returns its address.
  T** Put() {
    Reset();
    return &p_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // QueryInterface to another interface; null when the object does not have it.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(U::kIID, out.PutVoid());
    return out;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Takes over a reference (as returned by QueryInterface or a factory).
template <class T>
ComPtr<T> AdoptRef(T* p) {
  ComPtr<T> c;
  c.Attach(p);
  return c;
}

namespace detail {
// Live objects of the module this code is linked into (hidden symbol: one count per module).
std::atomic<long>& ModuleObjectCount();

template <class I>
bool FindInterface(I* self, const IID& iid, void** out) {
  if (iid == I::kIID) {
    *out = self;
    return true;
  }
  if constexpr (requires { typename I::Base; }) {
    return FindInterface<typename I::Base>(self, iid, out);
  } else {
    return false;
  }
}
}  // namespace detail

// The base of a concrete object: implements IUnknown for the interfaces it lists.
template <class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() { ++detail::ModuleObjectCount(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IUnknown::kIID) {
      *out = static_cast<First*>(this);
    } else {
      (detail::FindInterface<Interfaces>(static_cast<Interfaces*>(this), iid, out) || ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~ComObject() { --detail::ModuleObjectCount(); }

 private:
  using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
  std::atomic<uint32_t> refs_{0};
};

// new T(args...) held by a ComPtr (count one).
template <class T, class... Args>
ComPtr<T> MakeCom(Args&&... args) {
  return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace valdo::com
