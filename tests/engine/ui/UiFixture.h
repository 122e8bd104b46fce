// A canvas and helpers for placing elements on it by screen pixels.
#pragma once

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "tests/support/EngineFixture.h"

namespace engine::testing {

// Writes down the pointer calls it gets.
class PointerLog : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  PointerLog(GameObject& go, std::vector<std::string>& journal)
      : Behaviour(go), journal_(journal) {}
  void OnPointerDown(const PointerEventData& e) override {
    journal_.push_back(name() + " down " + std::to_string(e.pointerId));
  }
  void OnPointerUp(const PointerEventData& e) override {
    journal_.push_back(name() + " up " + std::to_string(e.pointerId));
  }

 private:
  std::vector<std::string>& journal_;
};

class UiFixture : public EngineFixture {
 protected:
  UiFixture() {
    canvasObject = &Make("canvas");
    canvasObject->AddComponent<RectTransform>();
    canvas = &canvasObject->AddComponent<Canvas>();
  }

  Input& input() { return ctx.Get<Input>(); }

  // An element at a rectangle given in canvas units from the bottom left.
  GameObject& Element(const std::string& name, Rect r, GameObject* parent = nullptr) {
    GameObject& go = Make(name, &(parent != nullptr ? parent : canvasObject)->transform());
    auto& rt = go.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = Vector2(0.0f);
    rt.pivot = Vector2(0.0f);
    rt.anchoredPosition = Vector2(r.x, r.y);
    rt.sizeDelta = Vector2(r.width, r.height);
    if (parent != nullptr) {
      // Children here are placed relative to their parent's corner.
    }
    return go;
  }
  Image& ImageAt(const std::string& name, Rect r, GameObject* parent = nullptr) {
    return Element(name, r, parent).AddComponent<Image>();
  }
  // Screen point (y down) of a canvas point (y up) on a 1080 x 1920 screen.
  static Vector2 At(float x, float y) { return {x, 1920.0f - y}; }

  void Tap(Vector2 at, int finger = 0) {
    input().PointerDown(finger, at);
    Frames(1);
    input().PointerUp(finger, at);
    Frames(1);
  }

  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  std::vector<std::string> journal;
};

}  // namespace engine::testing
