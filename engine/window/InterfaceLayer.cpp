/*
 * Connects one 2D back end to the canvas renderer, the debug GUI's drawer and the services
 * overlay, and disconnects them again on destruction. Those users hold plain pointers or
 * references to the back end, so it is created first and freed last.
 */
#include "engine/window/InterfaceLayer.h"

#include "engine/render/CanvasRenderer.h"
#include "engine/ui/Gui.h"

namespace engine {

namespace {

void* LoadGl(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

std::unique_ptr<InterfaceLayer> InterfaceLayer::Attach(Context& context, WindowHost& host,
                                                       std::string& error) {
  std::unique_ptr<InterfaceLayer> layer(new InterfaceLayer(context, host));
  // The back end loads its GL functions while being created, which needs the window's context
  // current.
  SDL_GL_MakeCurrent(host.window(), host.glContext());
  layer->backend_ = ImGuiBackend::Create(&LoadGl, error);
  // Returning here destroys the half-built layer, so the destructor also has to work with no back
  // end, no services and a hook id of 0.
  if (!layer->backend_) return nullptr;
  ImGuiBackend* backend = layer->backend_.get();
  // The drawable may change size at any frame; take it before anything draws.
  layer->sizeHook_ = context.AddHook(
      Phase::Draw,
      [backend, &host] { backend->SetDrawableSize(host.drawableWidth(), host.drawableHeight()); },
      CanvasRenderer::kDrawOrder - 1);
  // The hook first runs in a later Draw phase, so the size is also set once now.
  backend->SetDrawableSize(host.drawableWidth(), host.drawableHeight());
  context.Get<CanvasRenderer>().AttachBackend(backend);
  context.Get<Gui>().drawer = [backend](const std::vector<GuiCommand>& commands) {
    backend->DrawGui(commands);
  };
  layer->services_ = std::make_unique<ServicesOverlay>(context, *backend);
  return layer;
}

InterfaceLayer::~InterfaceLayer() {
  services_.reset();
  context_.RemoveHook(sizeHook_);
  if (auto* canvas = context_.Find<CanvasRenderer>()) canvas->AttachBackend(nullptr);
  if (auto* gui = context_.Find<Gui>()) gui->drawer = nullptr;
  SDL_GL_MakeCurrent(host_.window(), host_.glContext());
  backend_.reset();
}

}  // namespace engine
