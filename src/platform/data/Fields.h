#pragma once
// Field bindings: the named members of a component or a plain record that data
// files may set. Describe them once:
//   static void Describe(engine::Fields<Knife>& f) { f.Field("speed", &Knife::speed); }
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/data/Codec.h"

namespace engine {

// A field's value as read from a file, ready to be put into any number of copies.
template <typename Owner>
class StoredField {
 public:
  virtual ~StoredField() = default;
  virtual void Apply(Owner& target, const ApplyContext& context) const = 0;
};

template <typename Owner>
class FieldBinding {
 public:
  explicit FieldBinding(std::string name, bool required) : name_(std::move(name)), required_(required) {}
  virtual ~FieldBinding() = default;
  const std::string& name() const { return name_; }
  bool required() const { return required_; }

  // Null when the value is bad (the reason is in `context`).
  virtual std::unique_ptr<StoredField<Owner>> Read(const Json& value, ReadContext& context) const = 0;
  virtual bool ReadInto(const Json& value, Owner& target, ReadContext& context) const = 0;
  virtual void Copy(const Owner& source, Owner& target, const CloneContext& context) const = 0;
  virtual Json Write(const Owner& source) const = 0;

 private:
  std::string name_;
  bool required_;
};

template <typename Owner, typename C, typename F>
class MemberBinding final : public FieldBinding<Owner> {
 public:
  MemberBinding(std::string name, bool required, F C::*member)
      : FieldBinding<Owner>(std::move(name), required), member_(member) {}

  class Value final : public StoredField<Owner> {
   public:
    Value(F C::*member, typename Codec<F>::Stored stored) : member_(member), stored_(std::move(stored)) {}
    void Apply(Owner& target, const ApplyContext& context) const override {
      Codec<F>::Apply(stored_, static_cast<C&>(target).*member_, context);
    }

   private:
    F C::*member_;
    typename Codec<F>::Stored stored_;
  };

  std::unique_ptr<StoredField<Owner>> Read(const Json& value, ReadContext& context) const override {
    typename Codec<F>::Stored stored{};
    if (!Codec<F>::Read(value, stored, context)) return nullptr;
    return std::make_unique<Value>(member_, std::move(stored));
  }
  bool ReadInto(const Json& value, Owner& target, ReadContext& context) const override {
    typename Codec<F>::Stored stored{};
    if (!Codec<F>::Read(value, stored, context)) return false;
    Codec<F>::Apply(stored, static_cast<C&>(target).*member_, ApplyContext{});
    return true;
  }
  void Copy(const Owner& source, Owner& target, const CloneContext& context) const override {
    Codec<F>::Copy(static_cast<const C&>(source).*member_, static_cast<C&>(target).*member_, context);
  }
  Json Write(const Owner& source) const override { return Codec<F>::Write(static_cast<const C&>(source).*member_); }

 private:
  F C::*member_;
};

// A value set through the type's own setter (and read through its getter), for
// fields whose change must do something.
template <typename Owner, typename C, typename F, typename Getter, typename Setter>
class PropertyBinding final : public FieldBinding<Owner> {
 public:
  PropertyBinding(std::string name, bool required, Getter get, Setter set)
      : FieldBinding<Owner>(std::move(name), required), get_(get), set_(set) {}

  class Value final : public StoredField<Owner> {
   public:
    Value(Setter set, typename Codec<F>::Stored stored) : set_(set), stored_(std::move(stored)) {}
    void Apply(Owner& target, const ApplyContext& context) const override {
      F value{};
      Codec<F>::Apply(stored_, value, context);
      (static_cast<C&>(target).*set_)(value);
    }

   private:
    Setter set_;
    typename Codec<F>::Stored stored_;
  };

  std::unique_ptr<StoredField<Owner>> Read(const Json& value, ReadContext& context) const override {
    typename Codec<F>::Stored stored{};
    if (!Codec<F>::Read(value, stored, context)) return nullptr;
    return std::make_unique<Value>(set_, std::move(stored));
  }
  bool ReadInto(const Json& value, Owner& target, ReadContext& context) const override {
    auto stored = Read(value, context);
    if (stored) stored->Apply(target, ApplyContext{});
    return stored != nullptr;
  }
  void Copy(const Owner& source, Owner& target, const CloneContext& context) const override {
    F value{};
    Codec<F>::Copy((static_cast<const C&>(source).*get_)(), value, context);
    (static_cast<C&>(target).*set_)(value);
  }
  Json Write(const Owner& source) const override { return Codec<F>::Write((static_cast<const C&>(source).*get_)()); }

 private:
  Getter get_;
  Setter set_;
};

template <typename Owner>
using FieldList = std::vector<std::unique_ptr<FieldBinding<Owner>>>;

// Components share one binding type (over Component); records bind over themselves.
template <typename C>
using FieldOwner = std::conditional_t<std::is_base_of_v<Component, C>, Component, C>;

template <typename C>
class Fields {
 public:
  using Owner = FieldOwner<C>;
  explicit Fields(FieldList<Owner>& list) : list_(&list) {}

  // A field that files may leave out (the member keeps its default).
  template <typename F, typename M>
    requires std::is_base_of_v<M, C> || std::is_same_v<M, C>
  Fields& Field(std::string name, F M::*member) {
    return Add<F, M>(std::move(name), false, member);
  }
  // A value set through a setter: Property("colour", &Sprite::colour, &Sprite::SetColour).
  template <typename G, typename M1, typename V, typename M2>
    requires(std::is_base_of_v<M1, C> || std::is_same_v<M1, C>) && (std::is_base_of_v<M2, C> || std::is_same_v<M2, C>)
  Fields& Property(std::string name, G (M1::*get)() const, void (M2::*set)(V)) {
    using F = std::remove_cvref_t<V>;
    using Getter = G (C::*)() const;
    using Setter = void (C::*)(V);
    list_->push_back(std::make_unique<PropertyBinding<Owner, C, F, Getter, Setter>>(std::move(name), false,
                                                                                   Getter(get), Setter(set)));
    return *this;
  }
  // A field every file must give (records; components take defaults).
  template <typename F, typename M>
    requires std::is_base_of_v<M, C> || std::is_same_v<M, C>
  Fields& Required(std::string name, F M::*member) {
    return Add<F, M>(std::move(name), true, member);
  }

 private:
  template <typename F, typename M>
  Fields& Add(std::string name, bool required, F M::*member) {
    F C::*own = member;
    list_->push_back(std::make_unique<MemberBinding<Owner, C, F>>(std::move(name), required, own));
    return *this;
  }
  FieldList<Owner>* list_;
};

template <typename C>
concept Describable = requires(Fields<C>& f) { C::Describe(f); };

// A record may also check the values it was read with, for what its fields alone
// cannot say (a speed that must be positive, a level that must exist):
//   static void Check(Level& level, engine::ReadContext& c);
// It calls c.Warn (the value is made usable and the read goes on) or c.Fail.
template <typename C>
concept Checkable = requires(C& r, ReadContext& c) { C::Check(r, c); };

// Reads the members of `json` into `target` through `fields`: unknown members,
// missing required ones and mistyped values are reported.
template <typename Owner>
bool ReadFields(const Json& json, Owner& target, const FieldList<Owner>& fields, ReadContext& context) {
  if (!json.is_object()) {
    context.Fail("expected an object");
    return false;
  }
  bool ok = true;
  for (auto& [key, value] : json.items()) {
    const FieldBinding<Owner>* binding = nullptr;
    for (auto& f : fields)
      if (f->name() == key) binding = f.get();
    if (!binding) {
      context.Fail(key, "unknown field '" + key + "'");
      ok = false;
      continue;
    }
    ReadContext::Scope scope(context, key);
    ok = binding->ReadInto(value, target, context) && ok;
  }
  for (auto& f : fields) {
    if (f->required() && !json.contains(f->name())) {
      context.Fail("missing field '" + f->name() + "'");
      ok = false;
    }
  }
  return ok;
}

// The bound fields of a plain record type, built once from its Describe.
template <typename R>
  requires Describable<R>
const FieldList<R>& RecordFields() {
  static const FieldList<R> fields = [] {
    FieldList<R> list;
    Fields<R> f(list);
    R::Describe(f);
    return list;
  }();
  return fields;
}

template <typename R>
  requires(Describable<R> && !std::is_base_of_v<Component, R>)
struct Codec<R> : PlainCodec<R> {
  static bool Read(const Json& j, R& out, ReadContext& c) {
    out = R{};
    bool ok = ReadFields(j, out, RecordFields<R>(), c);
    if constexpr (Checkable<R>) {
      if (ok) {
        size_t before = c.errors().size();
        R::Check(out, c);
        ok = c.errors().size() == before;
      }
    }
    return ok;
  }
  static Json Write(const R& v) {
    Json out = Json::object();
    for (auto& f : RecordFields<R>()) out[f->name()] = f->Write(v);
    return out;
  }
};

}  // namespace engine
