// The run-event sink: what happens in a run, for whoever follows it (the
// binary's `--trace`, the demonstration's report, tests).
//
// Game code reports an event, a name and plain fields in the order given:
//
//   RunEvents::Report(*this, "ring", {{"car", car->name()}, {"fill", 0.0f}});
//
// (from a component; `RunEvents::Report(context, ...)` from anywhere that
// has the context). Fields take integers, floats, strings and booleans.
// Readers subscribe in the context's `RunEvents` service and get every
// event at the moment it is reported, in order; they read the frame and time
// from the context. With no reader a report returns at once: nothing is
// kept, formatted or made, so reporting costs next to nothing when nobody
// listens.
//
// Field values are views: a string field refers to the caller's text, valid
// for the length of the report only. A reader that keeps an event copies it
// (`RunEventLog` does).
//
// Every event the game writes is listed, with its fields and units, in
// docs/trace.md; a new event is added there.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Event.h"

namespace towline {

// A field's value: a boolean, an integer, a floating-point number or a view
// of text.
class RunValue {
 public:
  using Variant = std::variant<bool, std::int64_t, double, std::string_view>;

  template <class T>
  requires std::same_as<T, bool> RunValue(T v) : value_(v) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) RunValue(T v) : value_(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  RunValue(T v) : value_(static_cast<double>(v)) {}
  RunValue(std::string_view v) : value_(v) {}
  RunValue(const char* v) : value_(std::string_view(v)) {}
  RunValue(const std::string& v) : value_(std::string_view(v)) {}

  const Variant& value() const { return value_; }

 private:
  Variant value_;
};

struct RunField {
  std::string_view name;
  RunValue value;
};

struct RunEvent {
  std::string_view name;
  std::span<const RunField> fields;

  // The field named `key`, or null.
  const RunValue* Find(std::string_view key) const;
  // The field read as that kind; 0, false or empty when it is missing or of
  // another kind (an integer reads as a number too).
  std::int64_t Int(std::string_view key) const;
  double Number(std::string_view key) const;
  bool Bool(std::string_view key) const;
  std::string_view Text(std::string_view key) const;
};

class RunEvents : public engine::Service {
 public:
  using Reader = std::function<void(const RunEvent&)>;
  using Id = engine::Event<const RunEvent&>::Id;

  explicit RunEvents(engine::Context& context) : context_(context) {}

  static void Report(engine::Context& context, std::string_view name,
                     std::initializer_list<RunField> fields = {});
  static void Report(const engine::Component& from, std::string_view name,
                     std::initializer_list<RunField> fields = {});
  // Whether anyone reads the events of `context` (to skip work that only
  // feeds a report).
  static bool Listening(const engine::Context& context);

  // A reader until it is removed; one owned by `owner` goes with it.
  Id Subscribe(Reader reader) { return readers_.Add(std::move(reader)); }
  Id Subscribe(const engine::Object& owner, Reader reader) {
    return readers_.Add(owner, std::move(reader));
  }
  void Unsubscribe(Id id) { readers_.Remove(id); }
  bool HasReaders() const { return !readers_.Empty(); }

  engine::Context& context() { return context_; }

 private:
  engine::Context& context_;
  engine::Event<const RunEvent&> readers_;
};

// Keeps every event reported in a context from its making on, with the frame
// and game time of the report (tests, summaries). It must not outlive the
// context.
class RunEventLog {
 public:
  using Value = std::variant<bool, std::int64_t, double, std::string>;
  struct Entry {
    std::int64_t frame = 0;
    double t = 0.0;
    std::string name;
    std::vector<std::pair<std::string, Value>> fields;

    // The field named `key`, or null.
    const Value* Find(std::string_view key) const;
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    // As RunEvent's readers.
    std::int64_t Int(std::string_view key) const;
    double Number(std::string_view key) const;
    bool Bool(std::string_view key) const;
    std::string Text(std::string_view key) const;
  };

  explicit RunEventLog(engine::Context& context);
  ~RunEventLog();
  RunEventLog(const RunEventLog&) = delete;
  RunEventLog& operator=(const RunEventLog&) = delete;

  const std::vector<Entry>& events() const { return events_; }
  // The events named `name`, in order.
  std::vector<Entry> Named(std::string_view name) const;
  std::size_t Count(std::string_view name) const;
  void Clear() { events_.clear(); }

 private:
  engine::Context& context_;
  RunEvents::Id id_;
  std::vector<Entry> events_;
};

}  // namespace towline
