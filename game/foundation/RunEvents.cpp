/*
 * Passes named events with typed fields from game code to subscribed readers, and keeps a log of
 * them. Report wraps the caller's fields in a RunEvent that only views them, then invokes the
 * readers. RunEventLog is such a reader: it copies each event into an Entry that owns its texts,
 * stamped with frame and time, for later queries. Both forms share the same variant readers, so a
 * missing key or a field of another type reads as zero, false or empty text.
 */
#include "game/foundation/RunEvents.h"

#include <algorithm>

namespace towline {
namespace {

// Reads of a field's variant, for the reported and the kept form alike.
template <class V>
std::int64_t IntIn(const V* v) {
  const std::int64_t* i = v != nullptr ? std::get_if<std::int64_t>(v) : nullptr;
  return i != nullptr ? *i : 0;
}

// Integers widen here but doubles do not narrow in IntIn: a field holding 3 reads as 3.0 through
// Number, while one holding 2.5 reads as 0 through Int.
template <class V>
double NumberIn(const V* v) {
  if (const double* d = v != nullptr ? std::get_if<double>(v) : nullptr) return *d;
  return static_cast<double>(IntIn(v));
}

template <class V>
bool BoolIn(const V* v) {
  const bool* b = v != nullptr ? std::get_if<bool>(v) : nullptr;
  return b != nullptr && *b;
}

// S must be the text type the variant itself holds: a string_view in a reported event, a string in
// a logged entry.
template <class S, class V>
S TextIn(const V* v) {
  const S* s = v != nullptr ? std::get_if<S>(v) : nullptr;
  return s != nullptr ? *s : S();
}

const RunValue::Variant* VariantOf(const RunValue* v) {
  return v != nullptr ? &v->value() : nullptr;
}

}  // namespace

const RunValue* RunEvent::Find(std::string_view key) const {
  // The first field of that name wins when a name occurs twice.
  for (const RunField& f : fields) {
    if (f.name == key) return &f.value;
  }
  return nullptr;
}

std::int64_t RunEvent::Int(std::string_view key) const { return IntIn(VariantOf(Find(key))); }
double RunEvent::Number(std::string_view key) const { return NumberIn(VariantOf(Find(key))); }
bool RunEvent::Bool(std::string_view key) const { return BoolIn(VariantOf(Find(key))); }
std::string_view RunEvent::Text(std::string_view key) const {
  return TextIn<std::string_view>(VariantOf(Find(key)));
}

void RunEvents::Report(engine::Context& context, std::string_view name,
                       std::initializer_list<RunField> fields) {
  RunEvents* events = context.Find<RunEvents>();
  // With no readers the event is dropped here and nothing is kept for a later subscriber.
  if (events == nullptr || !events->HasReaders()) return;
  // The span points into the caller's initializer list, which ends with the reporting call, so a
  // reader that needs the fields afterwards must copy them.
  events->readers_.Invoke(RunEvent{name, std::span<const RunField>(fields.begin(), fields.size())});
}

void RunEvents::Report(const engine::Component& from, std::string_view name,
                       std::initializer_list<RunField> fields) {
  Report(from.Ctx(), name, fields);
}

bool RunEvents::Listening(const engine::Context& context) {
  const RunEvents* events = context.Find<RunEvents>();
  return events != nullptr && events->HasReaders();
}

namespace {

RunEventLog::Value Owned(const RunValue& v) {
  return std::visit(
      [](const auto& x) -> RunEventLog::Value {
        // A string_view would dangle once the reporter's text is gone, so it becomes an owned
        // string; the other types are plain copies.
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string_view>) {
          return std::string(x);
        } else {
          return x;
        }
      },
      v.value());
}

}  // namespace

const RunEventLog::Value* RunEventLog::Entry::Find(std::string_view key) const {
  for (const auto& [k, v] : fields) {
    if (k == key) return &v;
  }
  return nullptr;
}

std::int64_t RunEventLog::Entry::Int(std::string_view key) const { return IntIn(Find(key)); }
double RunEventLog::Entry::Number(std::string_view key) const { return NumberIn(Find(key)); }
bool RunEventLog::Entry::Bool(std::string_view key) const { return BoolIn(Find(key)); }
std::string RunEventLog::Entry::Text(std::string_view key) const {
  return TextIn<std::string>(Find(key));
}

RunEventLog::RunEventLog(engine::Context& context) : context_(context) {
  // The handler captures this, so the log must stay at one address while subscribed, and its id is
  // kept for the destructor to unsubscribe.
  id_ = context.Get<RunEvents>().Subscribe([this](const RunEvent& e) {
    Entry entry;
    entry.frame = context_.time().frameCount();
    entry.t = context_.time().time();
    entry.name = std::string(e.name);
    entry.fields.reserve(e.fields.size());
    for (const RunField& f : e.fields)
      entry.fields.emplace_back(std::string(f.name), Owned(f.value));
    events_.push_back(std::move(entry));
  });
}

RunEventLog::~RunEventLog() {
  // Looked up again with Find, so that a context no longer holding a RunEvents is simply skipped.
  if (RunEvents* events = context_.Find<RunEvents>()) events->Unsubscribe(id_);
}

std::vector<RunEventLog::Entry> RunEventLog::Named(std::string_view name) const {
  std::vector<Entry> out;
  for (const Entry& e : events_) {
    // Entries are copied, so the result stays valid while the log goes on growing.
    if (e.name == name) out.push_back(e);
  }
  return out;
}

std::size_t RunEventLog::Count(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(),
                                                [name](const Entry& e) { return e.name == name; }));
}

}  // namespace towline
