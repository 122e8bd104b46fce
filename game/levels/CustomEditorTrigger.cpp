/*
 * Sorts tag-filtered events into one index list for entry and one for exit at Awake, so that a
 * contact walks just its own side.
 */
#include "game/levels/CustomEditorTrigger.h"

namespace towline {

void TriggerSetting::Execude(engine::Collider& other) const {
  if (other.CompareTag(_targetTag)) {
    _event.Invoke(other.Ctx());
  }
}

void CustomEditorTrigger::Awake() {
  _enterSettings.clear();
  _exitSettings.clear();
  // Indices are kept instead of pointers because growth of `_triggerSettings` would move its
  // elements.
  for (std::size_t i = 0; i < _triggerSettings.size(); ++i) {
    const TriggerType type = _triggerSettings[i].Type();
    if (type == TriggerType::Enter) _enterSettings.push_back(i);
    if (type == TriggerType::Exit) _exitSettings.push_back(i);
  }
}

void CustomEditorTrigger::Run(const std::vector<std::size_t>& settings,
                              engine::Collider& other) const {
  // An event may change the list; indices past its end are skipped.
  for (std::size_t i : settings) {
    if (i < _triggerSettings.size()) _triggerSettings[i].Execude(other);
  }
}

}  // namespace towline
