// The enabled components of one type, kept by the components themselves,
// so a system reads what is there instead of searching the hierarchy every
// frame (as behaviours with per-frame calls sit in the frame's call lists).
//
// A component holds an EnabledEntry: it joins its type's set in its enable
// call and leaves it in its disable call, or at the latest when it is
// freed. Entries stay in the order they joined; one that leaves leaves a
// hole, closed when no walk is running, so a walk may meet components
// leaving, joining or being freed in the middle of it: those that left are
// skipped, those that joined wait for the next walk. A component destroyed
// this frame stays in until its disable call at the end of the frame, so
// walks skip what is not alive. Readers that need an order (draw order,
// hierarchy order) sort what they read by a key of their own.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Context.h"

namespace engine {

template <class T>
class EnabledSet final : public Service {
 public:
  explicit EnabledSet(Context&) {}

  // `slot` is the component's own record of its place (-1 for none).
  void Add(T& item, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(items_.size());
    items_.push_back(&item);
    slots_.push_back(&slot);
  }
  void Remove(int& slot) {
    if (slot < 0) return;
    const auto at = static_cast<std::size_t>(slot);
    items_[at] = nullptr;
    slots_[at] = nullptr;
    slot = -1;
    ++holes_;
    Compact();
  }

  // Calls `visit(T&)` for every member, alive or not, in joining order.
  template <class F>
  void ForEach(F&& visit) {
    ++walks_;
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (T* item = items_[i]) visit(*item);
    }
    --walks_;
    Compact();
  }

  std::size_t size() const { return items_.size() - holes_; }

 private:
  void Compact() {
    if (walks_ > 0 || holes_ == 0 || holes_ * 4 < items_.size()) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < items_.size(); ++r) {
      if (items_[r] == nullptr) continue;
      items_[w] = items_[r];
      slots_[w] = slots_[r];
      *slots_[w] = static_cast<int>(w);
      ++w;
    }
    items_.resize(w);
    slots_.resize(w);
    holes_ = 0;
  }

  std::vector<T*> items_;
  std::vector<int*> slots_;
  std::size_t holes_ = 0;
  int walks_ = 0;
};

// A component's membership of EnabledSet<T>. Not copied: a copy of the
// component joins in its own enable call.
template <class T>
class EnabledEntry {
 public:
  EnabledEntry() = default;
  EnabledEntry(const EnabledEntry&) = delete;
  EnabledEntry& operator=(const EnabledEntry&) = delete;
  ~EnabledEntry() { Leave(); }

  void Join(T& item) {
    set_ = &item.Ctx().template Get<EnabledSet<T>>();
    set_->Add(item, slot_);
  }
  void Leave() {
    if (slot_ >= 0) set_->Remove(slot_);
  }

 private:
  EnabledSet<T>* set_ = nullptr;
  int slot_ = -1;
};

// Whether `a` comes before `b` in hierarchy order: the roots in the scene's
// order, each followed by its children depth first, in child order.
bool HierarchyPrecedes(const GameObject& a, const GameObject& b);

}  // namespace engine
