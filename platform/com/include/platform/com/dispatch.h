// IDispatch: members called by name or DISPID, and the table that publishes a class's members.
//
// Arguments travel in natural order (args[0] is the first argument); for a property put the new
// value is the last element. Names compare without case. A member that fails answers
// DISP_E_EXCEPTION and fills the exception info with the error's number, source and description.
//
// A class publishes its members once, in a DispatchTable built from its member functions:
//
//   const DispatchTable<Repository>& Repository::Table() {
//     static const DispatchTable<Repository> table{
//         Method("OpenFile", 1, &Repository::OpenFile),
//         Property("ConnectionString", 2, &Repository::get_ConnectionString),
//         Property("Name", 3, &Repository::get_Name, &Repository::put_Name),
//     };
//     return table;
//   }
//
// and derives from DispatchObject<Repository, IRepository> to implement IDispatch from it.
// Parameters and results convert between C++ types and Variant: bool, integers, double,
// std::string (also const&), Variant (also const&), Variant& (an out argument, written through a
// reference), ComPtr<I> / I* of an interface (by QueryInterface; null when empty). A trailing
// parameter of type Optional<T> may be left out by the caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/idispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace valdo::com {

// Calls by name and by DISPID for callers; failures throw Error with the callee's number and
// description (DISP_E_UNKNOWNNAME: "Unknown name: X").
Variant Invoke(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> args = {});
DISPID GetDispId(IDispatch* object, std::string_view name);
Variant CallMethod(IDispatch* object, std::string_view name, std::vector<Variant> args = {});
Variant GetProperty(IDispatch* object, std::string_view name, std::vector<Variant> args = {});
void PutProperty(IDispatch* object, std::string_view name, Variant value,
                 std::vector<Variant> index = {});

// A parameter that the caller may leave out (a trailing optional argument).
template <class T>
struct Optional {
  std::optional<T> value;
  T ValueOr(T fallback) const { return value ? *value : std::move(fallback); }
};

namespace detail {

template <class T>
struct ArgOf {
  using Decayed = std::remove_cvref_t<T>;
};

template <class T>
inline constexpr bool kIsComPtr = false;
template <class T>
inline constexpr bool kIsComPtr<ComPtr<T>> = true;
template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<Optional<T>> = true;

template <class T>
T FromVariant(Variant& arg) {
  using D = std::remove_cvref_t<T>;
  const Variant& v = arg.Deref();
  if constexpr (std::is_same_v<D, bool>) {
    return v.ToBool();
  } else if constexpr (std::is_same_v<D, int16_t>) {
    return v.ToInt16();
  } else if constexpr (std::is_same_v<D, int32_t>) {
    return v.ToInt32();
  } else if constexpr (std::is_same_v<D, uint32_t>) {
    return static_cast<uint32_t>(v.ToInt64());
  } else if constexpr (std::is_same_v<D, int64_t>) {
    return v.ToInt64();
  } else if constexpr (std::is_same_v<D, double>) {
    return v.ToDouble();
  } else if constexpr (std::is_same_v<D, std::string>) {
    return v.ToString();
  } else if constexpr (std::is_same_v<D, Variant>) {
    return v;
  } else if constexpr (kIsComPtr<D>) {
    using I = typename std::remove_reference_t<decltype(*std::declval<D>())>;
    if constexpr (std::is_same_v<I, IDispatch>) {
      return v.ToDispatch();
    } else if constexpr (std::is_same_v<I, IUnknown>) {
      return v.ToUnknown();
    } else {
      ComPtr<IUnknown> u = v.ToUnknown();
      if (!u) return {};
      ComPtr<I> out = u.template As<I>();
      if (!out) throw Error(DISP_E_TYPEMISMATCH, "The object does not have the interface asked for");
      return out;
    }
  } else {
    static_assert(sizeof(D) == 0, "unsupported parameter type");
  }
}

// Holds one converted argument for the duration of a call (references bind into it).
template <class P>
struct ArgSlot {
  using D = std::remove_cvref_t<P>;
  static constexpr bool kOut = std::is_same_v<P, Variant&>;
  static constexpr bool kRawPointer = std::is_pointer_v<D>;
  using Stored = std::conditional_t<kRawPointer, ComPtr<std::remove_pointer_t<D>>, D>;

  explicit ArgSlot(Variant* arg) : arg_(arg) {
    if constexpr (kOut) {
      // bound directly below
    } else if constexpr (kIsOptional<D>) {
      using Inner = typename decltype(std::declval<D>().value)::value_type;
      if (arg && !arg->Deref().IsMissing()) value_.value = FromVariant<Inner>(*arg);
    } else {
      value_ = FromVariant<Stored>(*arg);
    }
  }
  decltype(auto) Get() {
    if constexpr (kOut) {
      return static_cast<Variant&>(arg_->Deref());
    } else if constexpr (kRawPointer) {
      return value_.Get();
    } else {
      return static_cast<Stored&>(value_);
    }
  }

  Variant* arg_;
  std::conditional_t<kOut, int, Stored> value_{};
};

template <class R>
Variant ToVariant(R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<D, Variant>) {
    return std::forward<R>(r);
  } else if constexpr (std::is_same_v<D, bool> || std::is_same_v<D, int16_t> ||
                       std::is_same_v<D, int32_t> || std::is_same_v<D, int64_t> ||
                       std::is_same_v<D, double> || std::is_same_v<D, std::string>) {
    return Variant(std::forward<R>(r));
  } else if constexpr (std::is_same_v<D, uint32_t>) {
    return Variant(static_cast<int64_t>(r));
  } else if constexpr (kIsComPtr<D>) {
    if (!r) return Variant(ComPtr<IDispatch>());
    ComPtr<IDispatch> d = r.template As<IDispatch>();
    if (d) return Variant(d);
    return Variant(r.template As<IUnknown>());
  } else if constexpr (std::is_pointer_v<D>) {
    return ToVariant(ComPtr<std::remove_pointer_t<D>>(r));
  } else {
    static_assert(sizeof(D) == 0, "unsupported result type");
  }
}

template <class... P>
constexpr size_t RequiredCount() {
  size_t n = 0, i = 0;
  ((++i, n = kIsOptional<std::remove_cvref_t<P>> ? n : i), ...);
  return n;
}

// Calls fn(self, converted args...) and converts the result.
template <class T, class R, class... P, class Fn>
Variant CallWithArgs(T& self, std::span<Variant> args, Fn&& fn) {
  constexpr size_t kMax = sizeof...(P);
  constexpr size_t kMin = RequiredCount<P...>();
  if (args.size() < kMin || args.size() > kMax) throw Error(DISP_E_BADPARAMCOUNT, "Wrong number of arguments");
  return [&]<size_t... I>(std::index_sequence<I...>) {
    std::tuple<ArgSlot<P>...> slots{ArgSlot<P>(I < args.size() ? &args[I] : nullptr)...};
    if constexpr (std::is_void_v<R>) {
      fn(self, std::get<I>(slots).Get()...);
      return Variant();
    } else {
      return ToVariant(fn(self, std::get<I>(slots).Get()...));
    }
  }(std::index_sequence_for<P...>{});
}

}  // namespace detail

namespace detail {

// A pointer to a member function, kept as plain bytes so that one table entry type serves
// every signature; the entry's thunk knows the type and reads it back.
struct MemberPointer {
  alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
};
template <class F>
MemberPointer StoreMember(F fn) {
  static_assert(sizeof(F) <= sizeof(MemberPointer::bytes) && std::is_trivially_copyable_v<F>);
  MemberPointer m;
  std::memcpy(m.bytes, &fn, sizeof fn);
  return m;
}
template <class F>
F LoadMember(const MemberPointer& m) {
  F fn;
  std::memcpy(&fn, m.bytes, sizeof fn);
  return fn;
}

// self is the object of the table's class, passed as void* so that the table's lookup and
// error handling are compiled once, in the library, for every class.
using GetThunk = Variant (*)(void* self, std::span<Variant> args, const MemberPointer& fn);
using PutThunk = void (*)(void* self, std::span<Variant> args, Variant& value,
                          const MemberPointer& fn);

template <class T, class F>
struct Thunks;
template <class T, class C, class R, class... P>
struct Thunks<T, R (C::*)(P...)> {
  using F = R (C::*)(P...);
  static Variant Get(void* self, std::span<Variant> args, const MemberPointer& m) {
    F fn = LoadMember<F>(m);
    return CallWithArgs<T, R, P...>(*static_cast<T*>(self), args, [fn](T& s, auto&&... a) -> R {
      return (s.*fn)(std::forward<decltype(a)>(a)...);
    });
  }
  static void Put(void* self, std::span<Variant> args, Variant& value, const MemberPointer& m) {
    std::vector<Variant> all(args.begin(), args.end());
    all.push_back(value);
    Get(self, all, m);
  }
};
template <class T, class C, class R, class... P>
struct Thunks<T, R (C::*)(P...) const> {
  using F = R (C::*)(P...) const;
  static Variant Get(void* self, std::span<Variant> args, const MemberPointer& m) {
    F fn = LoadMember<F>(m);
    return CallWithArgs<T, R, P...>(*static_cast<T*>(self), args, [fn](T& s, auto&&... a) -> R {
      return (s.*fn)(std::forward<decltype(a)>(a)...);
    });
  }
};

template <class T>
using RawBody = Variant (*)(T&, std::span<Variant>);
template <class T>
Variant RawThunk(void* self, std::span<Variant> args, const MemberPointer& m) {
  return LoadMember<RawBody<T>>(m)(*static_cast<T*>(self), args);
}

template <class F>
struct MemberFn;
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...)> {
  using Class = C;
};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) const> {
  using Class = C;
};

}  // namespace detail

// One published member in the form every table shares.
struct DispatchEntry {
  std::string name;
  DISPID id = DISPID_UNKNOWN;  // DISPID_UNKNOWN: numbered by the table
  bool isMethod = false;
  detail::GetThunk get = nullptr;  // method call or property get
  detail::PutThunk put = nullptr;  // property put (index args, value)
  detail::MemberPointer getFn, putFn;
};

// A member of class T (declared by T or a base of T).
template <class T>
struct DispatchMember : DispatchEntry {
  struct Getter {
    detail::GetThunk thunk = nullptr;
    detail::MemberPointer fn;
  };
  struct Putter {
    detail::PutThunk thunk = nullptr;
    detail::MemberPointer fn;
  };
  DispatchMember(std::string n, DISPID i, bool method, Getter g, Putter p)
      : DispatchEntry{std::move(n), i, method, g.thunk, p.thunk, g.fn, p.fn} {}
};

namespace detail {
template <class T, class F>
typename DispatchMember<T>::Getter MakeGetter(F fn) {
  return {&Thunks<T, F>::Get, StoreMember(fn)};
}
template <class T, class F>
typename DispatchMember<T>::Putter MakePutter(F fn) {
  return {&Thunks<T, F>::Put, StoreMember(fn)};
}

// What Method and Property answer: the member pointers with their types, bound to the table's
// class when the table is built (the class may derive from the one declaring them).
template <class G, class S = std::nullptr_t>
struct MemberSpec {
  std::string name;
  DISPID id;
  bool isMethod;
  G getter;
  S setter;
  template <class T>
    requires std::is_base_of_v<typename MemberFn<G>::Class, T>
  operator DispatchMember<T>() const {
    typename DispatchMember<T>::Putter put;
    if constexpr (!std::is_same_v<S, std::nullptr_t>) put = MakePutter<T>(setter);
    return {name, id, isMethod, MakeGetter<T>(getter), put};
  }
};
}  // namespace detail

// A method.
template <class F>
detail::MemberSpec<F> Method(std::string name, DISPID id, F fn) {
  return {std::move(name), id, true, fn, nullptr};
}
// A read-only property (the getter may take index arguments).
template <class G>
detail::MemberSpec<G> Property(std::string name, DISPID id, G getter) {
  return {std::move(name), id, false, getter, nullptr};
}
// A read-write property; the setter takes the index arguments, then the value.
template <class G, class S>
detail::MemberSpec<G, S> Property(std::string name, DISPID id, G getter, S setter) {
  return {std::move(name), id, false, getter, setter};
}
// A member with a hand-written body, for the rare case the converters do not cover.
template <class T>
DispatchMember<T> RawMethod(std::string name, DISPID id, detail::RawBody<T> fn) {
  return {std::move(name), id, true, {&detail::RawThunk<T>, detail::StoreMember(fn)}, {}};
}

// The lookup by name and DISPID and the call with its error handling, for every class.
class DispatchTableBase {
 public:
  explicit DispatchTableBase(std::vector<DispatchEntry> members);
  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) const;
  HRESULT Invoke(void* self, DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) const;
  const std::vector<DispatchEntry>& Members() const { return members_; }

 private:
  std::vector<DispatchEntry> members_;
  std::unordered_map<std::string, size_t> byName_;
  std::unordered_map<DISPID, size_t> byId_;
};

template <class T>
class DispatchTable : public DispatchTableBase {
 public:
  DispatchTable(std::initializer_list<DispatchMember<T>> members)
      : DispatchTableBase(std::vector<DispatchEntry>(members.begin(), members.end())) {}

  HRESULT Invoke(T& self, DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) const {
    return DispatchTableBase::Invoke(&self, id, flags, args, result, excep);
  }
};

// Runs body, turning an Error or std::exception into DISP_E_EXCEPTION with exception info.
HRESULT GuardedCall(std::string_view member, ExcepInfo* excep, const std::function<void()>& body);
std::string LowerName(std::string_view s);

// Implements IDispatch of Interfaces... from Derived::Table().
template <class Derived, class... Interfaces>
class DispatchObject : public ComObject<Interfaces...> {
 public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) override {
    return Derived::Table().GetIDsOfNames(name, id);
  }
  HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) override {
    return Derived::Table().Invoke(static_cast<Derived&>(*this), id, flags, args, result, excep);
  }
};

}  // namespace valdo::com
