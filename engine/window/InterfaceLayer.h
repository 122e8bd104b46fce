// The interface drawn in a window: the canvases over the scene, the debug
// GUI pass over them and the services' overlay (ServicesOverlay.h) on top,
// all through one 2D back end (ImGuiBackend) on the window's GL context.
//
//   auto host = WindowHost::Open(ctx, settings, error);
//   auto ui = InterfaceLayer::Attach(ctx, *host, error);
//   ui->services().Present("rewarded");  // each ad placement to show
//
// The layer must go before its host (it frees GL objects with the host's
// context current); the context must outlive both.
#pragma once

#include <memory>
#include <string>

#include "engine/render/ImGuiBackend.h"
#include "engine/window/ServicesOverlay.h"
#include "engine/window/WindowHost.h"

namespace engine {

class InterfaceLayer {
 public:
  // Null with the reason in `error` when the 2D back end cannot start.
  static std::unique_ptr<InterfaceLayer> Attach(Context& context, WindowHost& host,
                                                std::string& error);
  ~InterfaceLayer();
  InterfaceLayer(const InterfaceLayer&) = delete;
  InterfaceLayer& operator=(const InterfaceLayer&) = delete;

  ImGuiBackend& backend() { return *backend_; }
  ServicesOverlay& services() { return *services_; }

 private:
  InterfaceLayer(Context& context, WindowHost& host) : context_(context), host_(host) {}

  Context& context_;
  WindowHost& host_;
  std::unique_ptr<ImGuiBackend> backend_;
  std::unique_ptr<ServicesOverlay> services_;
  int sizeHook_ = 0;
};

}  // namespace engine
