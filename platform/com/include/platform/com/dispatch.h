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

template <class T>
struct DispatchMember {
  using Getter = std::function<Variant(T&, std::span<Variant>)>;
  using Putter = std::function<void(T&, std::span<Variant>, Variant&)>;
  std::string name;
  DISPID id = DISPID_UNKNOWN;  // DISPID_UNKNOWN: numbered by the table
  bool isMethod = false;
  Getter get;  // method call or property get
  Putter put;  // property put (index args, value)

  DispatchMember(std::string n, DISPID i, bool method, Getter g, Putter p)
      : name(std::move(n)), id(i), isMethod(method), get(std::move(g)), put(std::move(p)) {}
  // A member published for a base class serves every class derived from it.
  template <class B>
    requires(!std::is_same_v<B, T> && std::is_base_of_v<B, T>)
  DispatchMember(const DispatchMember<B>& o) : name(o.name), id(o.id), isMethod(o.isMethod) {
    if (o.get) get = [g = o.get](T& self, std::span<Variant> a) { return g(static_cast<B&>(self), a); };
    if (o.put) put = [p = o.put](T& self, std::span<Variant> a, Variant& v) { p(static_cast<B&>(self), a, v); };
  }
};

namespace detail {
template <class F>
struct MemberFn;
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...)> {
  using Class = C;
  static constexpr bool kConst = false;
};
template <class C, class R, class... P>
struct MemberFn<R (C::*)(P...) const> {
  using Class = C;
  static constexpr bool kConst = true;
};

template <class T, class C, class R, class... P>
typename DispatchMember<T>::Getter MakeGetter(R (C::*fn)(P...)) {
  return [fn](T& self, std::span<Variant> args) {
    return CallWithArgs<T, R, P...>(self, args, [fn](T& s, auto&&... a) -> R { return (s.*fn)(std::forward<decltype(a)>(a)...); });
  };
}
template <class T, class C, class R, class... P>
typename DispatchMember<T>::Getter MakeGetter(R (C::*fn)(P...) const) {
  return [fn](T& self, std::span<Variant> args) {
    return CallWithArgs<T, R, P...>(self, args, [fn](T& s, auto&&... a) -> R { return (s.*fn)(std::forward<decltype(a)>(a)...); });
  };
}
template <class T, class C, class R, class... P>
typename DispatchMember<T>::Putter MakePutter(R (C::*fn)(P...)) {
  return [fn](T& self, std::span<Variant> args, Variant& value) {
    std::vector<Variant> all(args.begin(), args.end());
    all.push_back(value);
    CallWithArgs<T, R, P...>(self, all, [fn](T& s, auto&&... a) -> R { return (s.*fn)(std::forward<decltype(a)>(a)...); });
  };
}
}  // namespace detail

// A method, published for the class that declares it.
template <class F>
DispatchMember<typename detail::MemberFn<F>::Class> Method(std::string name, DISPID id, F fn) {
  using C = typename detail::MemberFn<F>::Class;
  return {std::move(name), id, true, detail::MakeGetter<C>(fn), {}};
}
// A read-only property (the getter may take index arguments).
template <class G>
DispatchMember<typename detail::MemberFn<G>::Class> Property(std::string name, DISPID id, G getter) {
  using C = typename detail::MemberFn<G>::Class;
  return {std::move(name), id, false, detail::MakeGetter<C>(getter), {}};
}
// A read-write property; the setter takes the index arguments, then the value.
template <class G, class S>
DispatchMember<typename detail::MemberFn<G>::Class> Property(std::string name, DISPID id, G getter,
                                                             S setter) {
  using C = typename detail::MemberFn<G>::Class;
  return {std::move(name), id, false, detail::MakeGetter<C>(getter), detail::MakePutter<C>(setter)};
}
// A member with a hand-written body, for the rare case the converters do not cover.
template <class T>
DispatchMember<T> RawMethod(std::string name, DISPID id, typename DispatchMember<T>::Getter fn) {
  return {std::move(name), id, true, std::move(fn), {}};
}

template <class T>
class DispatchTable {
 public:
  DispatchTable(std::initializer_list<DispatchMember<T>> members) : members_(members) {
    DISPID next = 0x60020000;
    for (size_t i = 0; i < members_.size(); ++i) {
      DispatchMember<T>& m = members_[i];
      if (m.id == DISPID_UNKNOWN) m.id = next++;
      byName_.emplace(Lower(m.name), i);
      byId_.emplace(m.id, i);
    }
  }

  HRESULT GetIDsOfNames(std::string_view name, DISPID& id) const {
    auto it = byName_.find(Lower(name));
    if (it == byName_.end()) {
      id = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    id = members_[it->second].id;
    return S_OK;
  }

  HRESULT Invoke(T& self, DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excep) const {
    auto it = byId_.find(id);
    if (it == byId_.end()) return DISP_E_MEMBERNOTFOUND;
    const DispatchMember<T>& m = members_[it->second];
    return GuardedCall(m.name, excep, [&] {
      if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (!m.put) throw Error(DISP_E_MEMBERNOTFOUND, "Property is read-only: " + m.name);
        if (args.empty()) throw Error(DISP_E_BADPARAMCOUNT, "No value given for " + m.name);
        m.put(self, args.first(args.size() - 1), args.back());
        return;
      }
      bool wanted = m.isMethod ? (flags & DISPATCH_METHOD) : (flags & DISPATCH_PROPERTYGET);
      if (!wanted || !m.get) throw Error(DISP_E_MEMBERNOTFOUND, "Member not found: " + m.name);
      Variant r = m.get(self, args);
      if (result) *result = std::move(r);
    });
  }

  const std::vector<DispatchMember<T>>& Members() const { return members_; }

 private:
  static std::string Lower(std::string_view s);
  std::vector<DispatchMember<T>> members_;
  std::unordered_map<std::string, size_t> byName_;
  std::unordered_map<DISPID, size_t> byId_;
};

// Runs body, turning an Error or std::exception into DISP_E_EXCEPTION with exception info.
HRESULT GuardedCall(std::string_view member, ExcepInfo* excep, const std::function<void()>& body);
std::string LowerName(std::string_view s);

template <class T>
std::string DispatchTable<T>::Lower(std::string_view s) {
  return LowerName(s);
}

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
