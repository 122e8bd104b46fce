/*
 * Maps JSON to typed settings objects and swaps the live settings document when a default or
 * remote one arrives. A remote text is parsed, read into a fresh object from the factory and made
 * current only if every step succeeds; otherwise Reject counts and logs it and current_ stays.
 * Text that comes before the default waits and is applied right after it. Document types must
 * therefore be registered before the default is set if a remote text may be waiting.
 */
#include "engine/services/RemoteSettings.h"

#include "engine/data/Files.h"

namespace engine {

// Keeps a pointer to `source`, which must outlive this object.
ServerObjectMappings::ServerObjectMappings(const nlohmann::json& source, std::string path)
    : mode_(Mode::Read), source_(&source), path_(std::move(path)) {}

ServerObjectMappings::ServerObjectMappings(nlohmann::json& target)
    : mode_(Mode::Write), target_(&target) {}

// Keeps the first error and ignores later ones; returning false lets a caller fail in one
// statement.
bool ServerObjectMappings::Fail(const std::string& path, std::string_view reason) {
  if (error_.empty()) {
    error_ = (path.empty() ? std::string("(document)") : path) + ": " + std::string(reason);
  }
  return false;
}

// Builds dotted paths for error messages: "price" under "shop" gives "shop.price".
std::string ServerObjectMappings::PathOf(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

std::string ServerObjectMappings::Describe(const nlohmann::json& value) {
  // Containers by their size only: dumping one walks all of it.
  if (value.is_array() || value.is_object()) {
    return std::string(value.type_name()) + " (size " + std::to_string(value.size()) + ")";
  }
  constexpr std::size_t kShown = 40;
  std::string text;
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    // Cutting at 40 bytes can split a UTF-8 character, and a plain dump would throw on that; the
    // replace handler substitutes the broken bytes.
    text = nlohmann::json(s.substr(0, kShown))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (s.size() > kShown) text += "...";
  } else {
    text = value.dump();
  }
  return std::string(value.type_name()) + " " + text;
}

// On failure the object may already be partly filled, which is why ApplyRemote reads into a new
// one.
bool ServerObject::ReadJson(const nlohmann::json& json, std::string& error, std::string path) {
  if (!json.is_object()) {
    error = (path.empty() ? std::string("(document)") : path) + ": expected an object, got " +
            std::string(json.type_name());
    return false;
  }
  ServerObjectMappings m(json, std::move(path));
  AddMappings(m);
  if (!m.ok()) {
    error = m.error();
    return false;
  }
  return true;
}

// Runs the same AddMappings as ReadJson; the constructor taking a mutable target selects writing.
nlohmann::json ServerObject::ToJson() {
  nlohmann::json out = nlohmann::json::object();
  ServerObjectMappings m(out);
  AddMappings(m);
  return out;
}

const ServerObjectFactory::Entry* ServerObjectFactory::Find(std::string_view typeName) const {
  // The latest registration of a name wins.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->name == typeName) return &*it;
  }
  return nullptr;
}

bool ServerObjectFactory::Has(std::string_view typeName) const { return Find(typeName) != nullptr; }

std::unique_ptr<ServerObject> ServerObjectFactory::Create(std::string_view typeName) const {
  const Entry* e = Find(typeName);
  return e != nullptr ? e->make() : nullptr;
}

// Matches the exact type, so an unregistered class derived from a registered one has no name here.
std::string ServerObjectFactory::NameOf(std::type_index type) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->type == type) return it->name;
  }
  return {};
}

bool SettingsAsset::LoadText(std::string_view text, std::string& error) {
  nlohmann::json parsed;
  if (!ParseJsonText(text, parsed, error)) return false;
  if (!parsed.is_object()) {
    error = "the document is not a JSON object";
    return false;
  }
  // Replaced only after both checks, so a failed load keeps the previous content.
  json_ = std::move(parsed);
  return true;
}

bool SettingsAsset::LoadFile(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadFileText(path, kDocumentSizeLimit, text, error) || !LoadText(text, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void ServerInterface::Awake() { RegisterServerObjects(Ctx().Get<RemoteSettings>().factory()); }

void GameSettingsInterface::Awake() { Ctx().Get<RemoteSettings>().UseInterface(*this); }

RemoteSettings::RemoteSettings(Context& context) : context_(context) {
  // Due files are applied at the start of a frame. The hook captures this and has to be removed in
  // the destructor.
  hook_ = context_.AddHook(Phase::FrameBegin, [this] { Step(); });
}

RemoteSettings::~RemoteSettings() { context_.RemoveHook(hook_); }

void RemoteSettings::SetDefaultDocument(std::unique_ptr<SettingsDocument> document) {
  if (!document) {
    context_.log().Warning("remote settings: no default settings document");
    return;
  }
  // Once a remote document has been applied, later defaults no longer replace it.
  if (fromRemote_) {
    context_.log().Info("remote settings: a remote document is in use; the default is ignored");
    return;
  }
  current_ = std::move(document);
  ++replacements_;
  CheckDocument.Invoke(*current_, "default document");
  OnSettingsChanged.Invoke();
  if (!waitingText_.empty()) {
    // Moved to locals and cleared first, so the text is applied once and the views passed on stay
    // valid during the call.
    const std::string text = std::move(waitingText_);
    const std::string source = std::move(waitingSource_);
    waitingText_.clear();
    ApplyRemote(text, source);
  }
}

void RemoteSettings::UseInterface(GameSettingsInterface& source) {
  SetDefaultDocument(source.GetGameSettings());
}

bool RemoteSettings::Reject(std::string_view source, std::string_view reason) {
  ++rejections_;
  context_.log().Error("remote settings: rejected " + std::string(source) + ": " +
                       std::string(reason) + "; the current settings stay");
  return false;
}

bool RemoteSettings::ApplyRemote(std::string_view jsonText, std::string_view source) {
  nlohmann::json parsed;
  // Parsed even when no default is there yet, so malformed text is rejected at once instead of
  // waiting.
  if (std::string why; !ParseJsonText(jsonText, parsed, why)) return Reject(source, why);
  if (!current_) {
    // The document's type is known only once the default is there.
    waitingText_ = std::string(jsonText);
    waitingSource_ = std::string(source);
    // False here means postponed, not rejected: nothing is counted or logged. A newer text
    // replaces one that still waits.
    return false;
  }
  const SettingsDocument& held = *current_;
  // The typeid of a reference gives the dynamic type, so the remote text is read into the same
  // class as the current document.
  const std::string typeName = factory_.NameOf(std::type_index(typeid(held)));
  std::unique_ptr<ServerObject> fresh = factory_.Create(typeName);
  auto* doc = dynamic_cast<SettingsDocument*>(fresh.get());
  if (typeName.empty() || doc == nullptr) {
    return Reject(source, "the settings document type is not registered");
  }
  std::string error;
  if (!doc->ReadJson(parsed, error)) {
    return Reject(source, error);
  }
  // Ownership passes from the base pointer to current_ without two owners. The old document is
  // destroyed here, so references to it end.
  fresh.release();
  current_.reset(doc);
  fromRemote_ = true;
  ++replacements_;
  context_.log().Info("remote settings: applied " + std::string(source));
  CheckDocument.Invoke(*current_, source);
  OnSettingsChanged.Invoke();
  return true;
}

void RemoteSettings::ScheduleRemoteFile(std::string path, double delaySeconds) {
  scheduled_ = true;
  scheduledPath_ = std::move(path);
  // A negative delay counts as zero. A second call replaces a file that is still scheduled.
  dueTime_ = context_.time().unscaledTime() + (delaySeconds > 0.0 ? delaySeconds : 0.0);
}

void RemoteSettings::Step() { ApplyDue(); }

void RemoteSettings::ApplyDue() {
  // The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up to
  // slightly less than 1.0 and would otherwise miss a due time of 1.0 by a frame.
  if (!scheduled_ || context_.time().unscaledTime() + 1e-9 < dueTime_) {
    return;
  }
  // Cleared before reading, so a file that fails is not tried again every frame.
  scheduled_ = false;
  std::string text;
  if (std::string why; !ReadFileText(scheduledPath_, kDocumentSizeLimit, text, why)) {
    Reject(scheduledPath_, "the file " + why);
    return;
  }
  ApplyRemote(text, scheduledPath_);
}

}  // namespace engine
