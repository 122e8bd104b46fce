/*
 * Queues references given as ids and fills their slots once the targets can be looked up. Add
 * files a fixup under its slot's address, Cancel and CancelRange withdraw it, and Resolve follows
 * the ids to an entity and assigns it. Resolve writes through the stored slot pointers, so a slot
 * whose memory goes away must be cancelled first.
 */
#include "engine/data/RefTable.h"

#include "engine/core/Operations.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Reflection.h"

namespace engine {

void RefTable::Add(Fixup fixup) {
  // The last fixup for a slot wins. The older one is only marked dead, since erasing it would
  // shift the indices kept in bySlot_.
  Cancel(fixup.slot);
  bySlot_[static_cast<const char*>(fixup.slot)] = fixups_.size();
  fixups_.push_back(std::move(fixup));
}

void RefTable::Cancel(const void* slot) {
  const auto it = bySlot_.find(static_cast<const char*>(slot));
  if (it != bySlot_.end()) {
    fixups_[it->second].live = false;
    bySlot_.erase(it);
  }
}

void RefTable::CancelRange(const void* begin, std::size_t bytes) {
  const char* b = static_cast<const char*>(begin);
  auto it = bySlot_.lower_bound(b);
  // The range is half open: from 1000 with 16 bytes, a slot at 1008 is cancelled and one at 1016
  // stays.
  while (it != bySlot_.end() && it->first < b + bytes) {
    fixups_[it->second].live = false;
    it = bySlot_.erase(it);
  }
}

namespace {
std::string IdText(const std::vector<std::int64_t>& ids) {
  std::string out;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += '/';
    out += std::to_string(ids[i]);
  }
  return out;
}
}  // namespace

void RefTable::Resolve(const ComponentRegistry* components, const Operations* operations) {
  for (const Fixup& f : fixups_) {
    if (!f.live) {
      continue;
    }
    const Scope* scope = f.scope;
    // The ids before the last name nested instances: 7/3/12 enters instance 7, then 3 inside it,
    // then looks up 12. The list must not be empty.
    for (std::size_t i = 0; i + 1 < f.ids.size() && scope != nullptr; ++i) {
      const auto inst = scope->instances.find(f.ids[i]);
      scope = inst == scope->instances.end() ? nullptr : inst->second.get();
    }
    const Entity* target = nullptr;
    if (scope != nullptr) {
      const auto it = scope->ids.find(f.ids.back());
      if (it != scope->ids.end()) target = &it->second;
    }
    if (target == nullptr || target->object.Get() == nullptr) {
      throw DataError(f.where + ": unknown id " + IdText(f.ids));
    }
    if (!f.assign(f.slot, *target)) {
      std::string type = "the referenced type";
      if (components != nullptr) {
        if (const auto* e = components->Find(f.type)) type = e->name;
      }
      throw DataError(f.where + ": id " + IdText(f.ids) + " is not " + type + " and holds none");
    }
    // Runs after assign because it reads the object back from the slot, which must hold a
    // Ref<Object> here.
    if (f.operation != nullptr && operations != nullptr) {
      const Object* o = static_cast<Ref<Object>*>(f.slot)->Get();
      if (o == nullptr || !operations->Has(*o, *f.operation)) {
        throw DataError(f.where + ": the target of id " + IdText(f.ids) + " offers no operation '" +
                        *f.operation + "'");
      }
    }
  }
  fixups_.clear();
  bySlot_.clear();
}

}  // namespace engine
