/*
 * Converts between JSON values and engine values. The readers check kind and range and throw
 * DataError through ReadState, whose path PathPart lengthens and shortens as reading descends.
 * Numbers, strings, colours and rotations are converted on the spot. References by id become
 * fixups in the RefTable, while null and prefab references are assigned at once and cancel a fixup
 * queued earlier for the same slot. The writers go the other way and look up reference ids in
 * WriteState.
 */
#include "engine/data/JsonVisitors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/data/AssetRegistry.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/SceneManager.h"

namespace engine {

// ------------------------------------------------------------------ state

std::string ReadState::Where() const { return path.empty() ? file : file + ": " + path; }

void ReadState::Fail(std::string_view message) const {
  throw DataError(Where() + ": " + std::string(message));
}

// For a key that was not entered through PathPart. With the path "objects[3]" and the key "colour"
// the message names "objects[3].colour"; the path itself stays as it was.
void ReadState::FailAt(std::string_view key, std::string_view message) const {
  std::string where = path.empty() ? std::string(key) : path + "." + std::string(key);
  throw DataError(file + ": " + where + ": " + std::string(message));
}

// The old length is saved before anything is appended, and the destructor cuts the path back to
// it. Parts must therefore end in the reverse order of their creation, which nested scopes give,
// also when a DataError unwinds them.
PathPart::PathPart(ReadState& state, std::string_view name)
    : state_(state), size_(state.path.size()) {
  if (!state_.path.empty()) state_.path += '.';
  state_.path += name;
}

PathPart::PathPart(ReadState& state, std::size_t index) : state_(state), size_(state.path.size()) {
  state_.path += '[';
  state_.path += std::to_string(index);
  state_.path += ']';
}

// ----------------------------------------------------------------- reader

JsonReader::JsonReader(ReadState& state, const Json& object,
                       std::initializer_list<std::string_view> reserved)
    : state_(state), object_(object), reserved_(reserved) {
  // Only reserved keys that are present are counted, so expected_ is the number of keys the Field
  // calls have to match. With "$type" reserved, an object holding "$type", "a" and "b" gives 3 - 1
  // = 2.
  std::size_t held = 0;
  for (std::string_view r : reserved) {
    if (object_.contains(r)) ++held;
  }
  expected_ = object_.size() - held;
}

// ReadRecord comes here only when the counts differ, so the field names are gathered for a second
// pass only then. The first key that is neither reserved nor listed is reported.
void JsonReader::Finish(const std::vector<std::string_view>& fieldNames) const {
  for (const auto& [key, value] : object_.items()) {
    bool known = false;
    for (std::string_view r : reserved_) {
      if (r == key) known = true;
    }
    for (std::string_view n : fieldNames) {
      if (n == key) known = true;
    }
    if (!known) {
      state_.FailAt(key, "unknown field");
    }
  }
}

namespace detail {

std::int64_t ReadInteger(const ReadState& s, const Json& j, std::int64_t lo, std::int64_t hi) {
  if (j.is_number_unsigned()) {
    // The parser stores non-negative integers as unsigned. Comparing before the cast keeps a value
    // of 2^63 or more from turning negative; `hi` itself must not be negative.
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) s.Fail("integer out of range");
    return static_cast<std::int64_t>(u);
  }
  if (!j.is_number_integer()) s.Fail("expected an integer");
  const auto v = j.get<std::int64_t>();
  if (v < lo || v > hi) s.Fail("integer out of range");
  return v;
}

std::uint64_t ReadUnsigned(const ReadState& s, const Json& j, std::uint64_t hi) {
  if (!j.is_number_integer()) s.Fail("expected an integer");
  // A parsed integer that is not stored as unsigned is negative, so -1 is reported as out of
  // range, while 1.5 has already failed above as no integer.
  if (!j.is_number_unsigned()) s.Fail("integer out of range");
  const auto v = j.get<std::uint64_t>();
  if (v > hi) s.Fail("integer out of range");
  return v;
}

double ReadNumber(const ReadState& s, const Json& j) {
  if (!j.is_number()) s.Fail("expected a number");
  return j.get<double>();
}

float ReadFloat(const ReadState& s, const Json& j) {
  const double d = ReadNumber(s, j);
  const auto f = static_cast<float>(d);
  // Checked after narrowing: 1e39 is finite as a double but not as a float.
  if (!std::isfinite(f)) s.Fail("number out of range");
  return f;
}

bool ReadBool(const ReadState& s, const Json& j) {
  if (!j.is_boolean()) s.Fail("expected true or false");
  return j.get<bool>();
}

// The result refers into `j`, so it may be used only while that JSON value lives and is unchanged.
const std::string& ReadString(const ReadState& s, const Json& j) {
  if (!j.is_string()) s.Fail("expected a string");
  return j.get_ref<const std::string&>();
}

int ReadSceneIndex(const ReadState& s, const Json& j) {
  if (!j.is_string()) {
    if (!j.is_number_integer()) s.Fail("expected a scene's name or a build-list index");
    // An index is only held to the range of int here; it is not compared with the build list.
    return static_cast<int>(
        ReadInteger(s, j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  if (s.assets == nullptr) s.Fail("scene names need an asset registry");
  const std::string& name = j.get_ref<const std::string&>();
  const int index = s.assets->context().Get<SceneManager>().SceneIndexOf(name);
  if (index < 0) s.Fail("no scene named '" + name + "' in the build list");
  return index;
}

// `out` must point at `max` floats in a row. The size is checked before the first write, and
// elements past a shorter list keep their values. A bad element throws with the earlier ones
// already written.
void ReadFloats(const ReadState& s, const Json& j, float* out, std::size_t min, std::size_t max) {
  if (!j.is_array() || j.size() < min || j.size() > max) {
    s.Fail(min == max ? "expected a list of " + std::to_string(min) + " numbers"
                      : "expected a list of " + std::to_string(min) + " to " + std::to_string(max) +
                            " numbers");
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      s.Fail("expected a list of numbers");
    }
    out[i] = static_cast<float>(j[i].get<double>());
    if (!std::isfinite(out[i])) s.Fail("number out of range");
  }
}

Color ReadColor(const ReadState& s, const Json& j) {
  if (j.is_string()) {
    const std::string& t = j.get_ref<const std::string&>();
    const bool shape = (t.size() == 7 || t.size() == 9) && t[0] == '#';
    unsigned bytes[4] = {0, 0, 0, 255};
    // Each step reads two digits after the '#': "#FF8000" gives 255, 128 and 0 at i = 0, 2 and 4,
    // and alpha keeps its 255. The end pointer is compared too, since from_chars would accept "1G"
    // as 1.
    for (std::size_t i = 0; shape && i + 1 < t.size(); i += 2) {
      const auto r = std::from_chars(t.data() + i + 1, t.data() + i + 3, bytes[i / 2], 16);
      if (r.ec != std::errc() || r.ptr != t.data() + i + 3) {
        s.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
      }
    }
    if (!shape) s.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return Color(static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                 static_cast<float>(bytes[2]) / 255.0f, static_cast<float>(bytes[3]) / 255.0f);
  }
  // A list of three numbers leaves alpha as Color's constructor set it.
  Color c;
  ReadFloats(s, j, &c.r, 3, 4);
  return c;
}

Quaternion ReadEuler(const ReadState& s, const Json& j) {
  Vector3 e(0.0f);
  ReadFloats(s, j, &e.x, 3, 3);
  return math::Euler(e);
}

namespace {
// {"prefab": "path", "id": n}: resolved at once, into the prefab's prototype.
void ReadPrefabRef(ReadState& s, const Json& j, void* slot, RefTable::Assign assign) {
  for (const auto& [key, value] : j.items()) {
    if (key != "prefab" && key != "id") s.FailAt(key, "unknown field");
  }
  if (!j.contains("prefab")) s.Fail("expected a reference: an id or {\"prefab\": path}");
  if (s.assets == nullptr) s.Fail("prefab references need an asset registry");
  std::string error;
  Prefab* prefab = nullptr;
  {
    // The inner scope drops ".prefab" from the path again, so later errors name the reference as a
    // whole.
    PathPart part(s, "prefab");
    prefab = ResolvePrefab(*s.assets, ReadString(s, j["prefab"]), error);
    if (prefab == nullptr) s.Fail(error);
  }
  const Scope* scope = PrefabScope(*prefab, error);
  if (scope == nullptr) s.Fail(error);
  const Entity* target = nullptr;
  if (j.contains("id")) {
    PathPart part(s, "id");
    const std::int64_t id = ReadInteger(s, j["id"], 1, std::numeric_limits<std::int64_t>::max());
    const auto it = scope->ids.find(id);
    if (it == scope->ids.end()) s.Fail("unknown id " + std::to_string(id) + " in the prefab");
    target = &it->second;
  } else {
    const auto it = scope->ids.find(0);
    target = it == scope->ids.end() ? nullptr : &it->second;
  }
  // The target is written here and not queued, because the prototype already exists. A missing
  // entry and a target of the wrong type give the same error.
  if (target == nullptr || !assign(slot, *target)) {
    s.Fail("the prefab holds nothing of the referenced type there");
  }
  // When an override is read over an earlier value, that value's fixup may still be waiting and
  // must not replace the target just assigned.
  if (s.refs != nullptr) s.refs->Cancel(slot);
}
}  // namespace

void ReadRef(ReadState& s, const Json& j, void* slot, RefTable::Assign assign, std::type_index type,
             const std::string* operation) {
  // Null is handled before the check for a RefTable, so it can be read even where references are
  // not allowed.
  if (j.is_null()) {
    if (s.refs != nullptr) s.refs->Cancel(slot);
    Entity none;
    assign(slot, none);
    return;
  }
  if (s.refs == nullptr || s.scope == nullptr) {
    s.Fail("object references are not allowed here");
  }
  if (j.is_object()) {
    ReadPrefabRef(s, j, slot, assign);
    return;
  }
  RefTable::Fixup f;
  if (j.is_number_integer()) {
    f.ids.push_back(ReadInteger(s, j, 1, std::numeric_limits<std::int64_t>::max()));
  } else if (j.is_string()) {
    const std::string& t = j.get_ref<const std::string&>();
    std::size_t at = 0;
    // "12/7" gives the ids 12 and 7. The `<=` lets the loop run once more when the text is empty
    // or ends in a slash, so that "12/" fails on its empty last part instead of passing as 12.
    while (at <= t.size()) {
      const std::size_t slash = std::min(t.find('/', at), t.size());
      std::int64_t id = 0;
      const auto r = std::from_chars(t.data() + at, t.data() + slash, id);
      if (r.ec != std::errc() || r.ptr != t.data() + slash || id <= 0) {
        s.Fail("expected a reference: an id or \"instance/id\"");
      }
      f.ids.push_back(id);
      at = slash + 1;
    }
  } else {
    s.Fail("expected a reference: an id or \"instance/id\"");
  }
  f.scope = s.scope;
  f.slot = slot;
  f.assign = assign;
  f.type = type;
  // Only the pointer is kept, so the string must stay at its address for as long as the fixup may
  // use it.
  f.operation = operation;
  // Stored as text now, because the path will have been cut back by the time the fixup is
  // resolved.
  f.where = s.Where();
  s.refs->Add(std::move(f));
}

namespace {
Argument ReadPlainArgument(const ReadState& s, const Json& j) {
  if (j.is_null()) return {};
  if (j.is_boolean()) return j.get<bool>();
  // Tested before is_number, which also holds for integers: 2 becomes an int and 2.0 a float.
  if (j.is_number_integer()) {
    return static_cast<int>(
        ReadInteger(s, j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  if (j.is_number()) return ReadFloat(s, j);
  if (j.is_string()) return j.get<std::string>();
  s.Fail("expected an argument: true/false, a number, a string or {\"ref\": id}");
}
}  // namespace

void ReadEventList(ReadState& s, const Json& j, EventList& list) {
  if (!j.is_array()) s.Fail("expected a list of calls");
  // Queued fixups may point into the calls about to be destroyed, so they are cancelled while the
  // old addresses are still known.
  if (s.refs != nullptr && !list.calls.empty()) {
    s.refs->CancelRange(list.calls.data(), list.calls.size() * sizeof(PersistentCall));
  }
  list.calls.clear();
  // Sized once, before the loop: fixups keep the addresses of each call's target, argument and
  // operation, and growing the list would move them.
  list.calls.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    PathPart part(s, i);
    const Json& e = j[i];
    PersistentCall& call = list.calls[i];
    if (!e.is_object()) s.Fail("expected a call {\"target\", \"operation\", \"argument\"}");
    for (const auto& [key, value] : e.items()) {
      if (key != "target" && key != "operation" && key != "argument") {
        s.FailAt(key, "unknown field");
      }
    }
    if (!e.contains("operation")) s.Fail("a call needs an operation");
    {
      PathPart op(s, "operation");
      call.operation = ReadString(s, e["operation"]);
    }
    if (e.contains("argument")) {
      PathPart arg(s, "argument");
      const Json& a = e["argument"];
      if (a.is_object() && a.size() == 1 && a.contains("ref")) {
        // Read in place, so the fixup points at the argument itself.
        call.argument = Ref<Object>();
        PathPart ref(s, "ref");
        ReadRef(s, a["ref"], &std::get<Ref<Object>>(call.argument), &AssignRef<Object>,
                typeid(Object));
      } else {
        call.argument = ReadPlainArgument(s, a);
      }
    }
    // ReadRef would accept null and clear the slot, so a missing or null target has to be refused
    // here.
    if (!e.contains("target") || e["target"].is_null()) {
      s.Fail("a call needs a target");
    }
    PathPart target(s, "target");
    ReadRef(s, e["target"], &call.target, &AssignRef<Object>, typeid(Object), &call.operation);
  }
}

void FailEnum(const ReadState& s, std::string_view text, std::span<const std::string_view> names) {
  std::string list;
  for (std::string_view n : names) {
    if (!list.empty()) list += ", ";
    list += n;
  }
  s.Fail("unknown name '" + std::string(text) + "' (expected one of: " + list + ")");
}

// ----------------------------------------------------------------- writer

Json WriteFloat(float v) {
  // The shortest text that reads back as the same float.
  if (v == 0.0f) v = 0.0f;  // no "-0.0"
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof(buf), v);
  // Widening 0.1f directly would print as 0.10000000149011612. Parsing its shortest text as a
  // double gives 0.1, which prints as 0.1.
  return Json(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
}

Json WriteRef(const WriteState* s, const Object* target) {
  if (s == nullptr || target == nullptr) return nullptr;
  const auto it = s->ids.find(target);
  return it == s->ids.end() ? Json(nullptr) : Json(it->second);
}

Json WriteEventList(const WriteState* s, const EventList& list) {
  Json out = Json::array();
  for (const PersistentCall& c : list.calls) {
    Json e = Json::object();
    e["target"] = WriteRef(s, c.target.Get());
    e["operation"] = c.operation;
    std::visit(
        [&](const auto& a) {
          using A = std::decay_t<decltype(a)>;
          // No "argument" key is written for an empty argument; on reading, its absence leaves the
          // argument of the new call as constructed.
          if constexpr (std::is_same_v<A, std::monostate>) {
          } else if constexpr (std::is_same_v<A, Ref<Object>>) {
            e["argument"] = Json{{"ref", WriteRef(s, a.Get())}};
          } else if constexpr (std::is_same_v<A, float>) {
            e["argument"] = WriteFloat(a);  // "2.0": still a float on reading
          } else {
            e["argument"] = a;
          }
        },
        c.argument);
    out.push_back(std::move(e));
  }
  return out;
}

// Written as four numbers and not as hex text, since a byte per channel could hold neither
// fractions between steps of 1/255 nor values above 1.
Json WriteColor(const Color& c) {
  return Json::array({WriteFloat(c.r), WriteFloat(c.g), WriteFloat(c.b), WriteFloat(c.a)});
}

// The angles go out in the x, y, z order in which ReadEuler takes them.
Json WriteEuler(const Quaternion& q) {
  const Vector3 e = math::ToEuler(q);
  return Json::array({WriteFloat(e.x), WriteFloat(e.y), WriteFloat(e.z)});
}

}  // namespace detail

}  // namespace engine
