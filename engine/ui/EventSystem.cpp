/*
 * Turns touches into down, up and click calls on interface components. Update passes touches that
 * began to PointerDown and those that ended or were canceled to PointerUp. A down finds the
 * topmost graphic, sends the event up the hierarchy and records the takers in presses_; the up
 * removes that record and uses it to choose who hears the release and whether it is a click.
 * Handles are stored between the two because elements may be destroyed meanwhile.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"

namespace engine {

EventSystem::EventSystem(Context& context) : context_(context) {
  context_.Get<Input>();  // its hook runs first
  hook_ = context_.AddHook(Phase::Input, [this] { Update(); });
}

// The hook captures this, so it must not outlive the service.
EventSystem::~EventSystem() { context_.RemoveHook(hook_); }

std::vector<Graphic*> EventSystem::RaycastAll(const Vector2& screen) const {
  struct Hit {
    Graphic* graphic;
    int sorting;
    std::size_t drawOrder;
  };
  std::vector<Hit> hits;
  const auto graphics = context_.FindObjectsOfType<Graphic>();
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    Graphic* g = graphics[i];
    if (!g->raycastTarget) continue;
    RectTransform* rect = g->rectTransform();
    Canvas* canvas = g->canvas();
    if (rect == nullptr || canvas == nullptr || !canvas->isActiveAndEnabled()) continue;
    if (!CanvasGroup::ReceivesRaycasts(g->gameObject())) continue;
    if (!rect->ContainsScreenPoint(screen)) continue;
    // The index serves as draw order, so ties rest on the order in which FindObjectsOfType lists
    // the graphics.
    hits.push_back({g, canvas->sortingOrder, i});
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    // Higher sorting comes first, then the later index: (0, 5), (1, 2), (1, 7) sort to (1, 7), (1,
    // 2), (0, 5).
    return a.sorting != b.sorting ? a.sorting > b.sorting : a.drawOrder > b.drawOrder;
  });
  std::vector<Graphic*> out;
  for (const Hit& h : hits) out.push_back(h.graphic);
  return out;
}

GameObject* EventSystem::TopmostAt(const Vector2& screen) const {
  const auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : &hits.front()->gameObject();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  // Asks about the recorded press, not about what lies under the pointer now.
  return PressedObject(pointerId) != nullptr;
}

GameObject* EventSystem::PressedObject(int pointerId) const {
  const auto it = presses_.find(pointerId);
  return it == presses_.end() ? nullptr : it->second.press.Get();
}

// A down that hits nothing still stores an entry with null elements, replacing any older press of
// this pointer.
void EventSystem::PointerDown(int pointerId, const Vector2& screen) {
  GameObject* hit = TopmostAt(screen);
  PointerEventData data;
  data.pointerId = pointerId;
  data.position = screen;
  data.pressPosition = screen;
  data.pointerCurrentRaycast = hit;
  // Looked up before the call so the handlers can read their own object from the event.
  data.pointerPress = HandlerOf<IPointerDownHandler>(hit);
  GameObject* taker = ExecuteHierarchy<IPointerDownHandler>(
      hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  Press press;
  // Looked up after the down handlers have run, so a click component they disabled is passed over.
  press.clickTaker = HandlerOf<IPointerClickHandler>(hit);
  press.press = taker != nullptr ? taker : press.clickTaker.Get();
  press.pressPosition = screen;
  presses_[pointerId] = press;
}

void EventSystem::PointerUp(int pointerId, const Vector2& screen) {
  const auto it = presses_.find(pointerId);
  if (it == presses_.end()) return;
  const Press press = it->second;
  // Copied and erased before any handler runs, so a handler that calls PointerUp for the same
  // pointer finds no press and cannot deliver it twice.
  presses_.erase(it);
  GameObject* pressed = press.press.Get();
  if (pressed == nullptr) return;
  GameObject* hit = TopmostAt(screen);
  PointerEventData data;
  data.pointerId = pointerId;
  data.position = screen;
  data.pressPosition = press.pressPosition;
  data.pointerCurrentRaycast = hit;
  data.pointerPress = pressed;
  // The up goes to the pressed element itself, not its parents.
  if (pressed->IsAlive() && pressed->activeInHierarchy()) {
    // Collected first because a handler may add or remove components while the loop runs; each one
    // is checked again just before its call.
    std::vector<Ref<Component>> handlers;
    for (Component* c : pressed->Components()) {
      if (dynamic_cast<IPointerUpHandler*>(c) != nullptr) handlers.emplace_back(c);
    }
    for (const auto& ref : handlers) {
      if (Component* c = ref.Get(); c != nullptr && c->isActiveAndEnabled()) {
        dynamic_cast<IPointerUpHandler*>(c)->OnPointerUp(data);
      }
    }
  }
  GameObject* clickTaker = press.clickTaker.Get();
  // The takers are compared, not the graphics hit: pressing a button's icon and releasing on its
  // label still clicks. The check follows the up handlers, so one that disables the click
  // component cancels the click.
  if (clickTaker != nullptr && HandlerOf<IPointerClickHandler>(hit) == clickTaker) {
    ExecuteHierarchy<IPointerClickHandler>(
        clickTaker, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
  }
}

void EventSystem::Update() {
  const Input& input = context_.Get<Input>();
  // A copy: handlers may start further input work.
  touches_.assign(input.touches().begin(), input.touches().end());
  // Touches in other phases send nothing.
  for (const Touch& t : touches_) {
    if (t.phase == TouchPhase::Began) {
      PointerDown(t.fingerId, t.position);
    } else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
      PointerUp(t.fingerId, t.position);
    }
  }
}

}  // namespace engine
