// The shop on a store of its own, with a fixed wall clock, products written
// as data assets under an asset root of the test's own (so the listing of
// loaded products holds exactly the test's), a bare truck whose wallet the
// test fills and a skin catalogue of ids 0 to 3, the four handlers and the
// analytics front.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/AssetRegistry.h"
#include "engine/data/Clock.h"
#include "game/GameSetup.h"
#include "game/foundation/AnalyticsEvents.h"
#include "game/foundation/RunEvents.h"
#include "game/interface/ShopBase.h"
#include "game/interface/ShopHandlers.h"
#include "game/truck/PlayerController.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline::testing {

class ShopFixture : public FoundationFixture {
 protected:
  ShopFixture() {
    RegisterGameTypes(ctx);
    ctx.Get<engine::Clock>().SetFixed(*engine::ParseUtc("2026-01-01T00:00:00Z"));
    assetRoot = dataDir / "assets";
    std::filesystem::create_directories(assetRoot / "shop");
    ctx.Get<engine::AssetRegistry>().SetRoot(assetRoot);
    for (int id = 0; id < 4; ++id) {
      PlayerSkin skin;
      skin._id = id;
      catalogue.Skins.push_back(skin);
    }
    catalogue.DefaultSkin = catalogue.Skins.front();
  }

  engine::Clock& clock() { return ctx.Get<engine::Clock>(); }
  void SetNow(const char* utc) { clock().SetFixed(*engine::ParseUtc(utc)); }
  void Advance(double milliseconds) {
    clock().SetFixed(engine::AddMilliseconds(clock().Now(), milliseconds));
  }

  // A product of `type` written to "shop/<name>.json" and loaded; `fields`
  // are further JSON members (",\"_isRv\": true").
  template <class T>
  T& Product(const std::string& type, const std::string& name, int id, float price,
             const std::string& fields = "") {
    const std::string path = "shop/" + name + ".json";
    std::ofstream(assetRoot / path)
        << "{\"$type\": \"" << type << "\", \"_uniqueId\": " << id << ", \"_price\": " << price
        << ", \"_useKeyForName\": false, \"_visibleName\": \"" << name << "\"" << fields << "}";
    T* product = ctx.Get<engine::AssetRegistry>().Load<T>(path);
    EXPECT_NE(product, nullptr) << path;
    return *product;
  }
  SkinProduct& Skin(const std::string& name, int id, float price, int skinId,
                    const std::string& fields = "") {
    return Product<SkinProduct>("SkinProduct", name, id, price,
                                ",\"_targetSkinId\": " + std::to_string(skinId) + fields);
  }
  SkinProduct& DefaultSkin() { return Skin("default", 1, 0.0f, 0, ",\"_isDefault\": true"); }

  // The truck, the handlers (their products as given) and the shop, created
  // in the game's order.
  void MakeShop(const std::vector<ProductBase*>& skins = {},
                const std::vector<ProductBase*>& others = {}) {
    analytics = &Make("analytics").AddComponent<AnalyticsEvents>();
    engine::GameObject& truckObject = Make("truck");
    truckObject.SetActive(false);
    truck = &truckObject.AddComponent<PlayerController>();
    truck->_visualModule.PlayerSkins = {"skins.json", &catalogue};
    truckObject.SetActive(true);
    truck->_moneyModule.Init(*truck);
    engine::GameObject& handlers = Make("handlers");
    handlers.SetActive(false);
    dollars = &handlers.AddComponent<DollarsShopHandler>();
    dollars->_player = truck;
    boost = &handlers.AddComponent<OfflineBoostShopHandler>();
    skinHandler = &handlers.AddComponent<SkinsShopHandler>();
    skinHandler->_player = truck;
    unlockControls = &Make("unlock controls");
    skinHandler->unlockButtons = unlockControls;
    random = &handlers.AddComponent<RandomSkinHandler>();
    for (ShopHandlerCore* h : std::vector<ShopHandlerCore*>{dollars, boost, skinHandler, random}) {
      h->_screenIsNeeded = false;
    }
    for (ProductBase* p : skins) skinHandler->AvaibleProducts.AvaibleProducts.push_back({"", p});
    for (ProductBase* p : others) boost->AvaibleProducts.AvaibleProducts.push_back({"", p});
    handlers.SetActive(true);
    engine::GameObject& shopObject = Make("shop");
    shopObject.SetActive(false);
    shop = &shopObject.AddComponent<ShopBase>();
    shop->_player = truck;
    shop->Handlers = {*dollars, *boost, *skinHandler, *random};
    BeforeShopAwakes(*shop);
    shopObject.SetActive(true);
  }
  virtual void BeforeShopAwakes(ShopBase&) {}

  void SetWallet(int money) {
    truck->AddGlobalMoneyCount(money - truck->GlobalMoneyCount(), false, 0.0f);
  }
  std::size_t Flushes() { return store().FlushCalls(); }
  int Stored(const std::string& key, int fallback = -1) { return store().GetInt(key, fallback); }

  std::filesystem::path assetRoot;
  PlayerSkinsSO catalogue{ctx};
  AnalyticsEvents* analytics = nullptr;
  PlayerController* truck = nullptr;
  DollarsShopHandler* dollars = nullptr;
  OfflineBoostShopHandler* boost = nullptr;
  SkinsShopHandler* skinHandler = nullptr;
  RandomSkinHandler* random = nullptr;
  engine::GameObject* unlockControls = nullptr;
  ShopBase* shop = nullptr;
};

}  // namespace towline::testing
