/*
 * Drives a money shower through its trigger handlers and checks what pours into a truck body,
 * when, and how the particles, lights and empty sign follow. The tests hand a container's collider
 * straight to the handlers and then step the clock with Frames. Afterwards they compare the
 * amounts heard by the container, the money left in the shower and the state names in the event
 * log. At the default rate of 500 a second one pour is 10, which is the share of a 0.02 s physics
 * step.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/MoneyShower.h"
#include "game/truck/CollectebleTruck.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

// Held by unique_ptr in the fixture, because the listener on the body keeps this struct's address;
// entries stored by value would move when the vector grows.
struct Container {
  TruckBody* body = nullptr;
  engine::BoxCollider* collider = nullptr;
  std::vector<int> pours;  // each AddMoney amount, in order
};

class MoneyShowerTest : public testing::FoundationFixture {
 protected:
  // The batch object lives until the return, so all the wiring happens inside it. The emission,
  // the empty sign and the lights start switched off, so finding one of them on later means the
  // shower did it.
  MoneyShower& MakeShower(int money = 1000, int rate = 500) {
    engine::CreationBatch batch(ctx);
    shower = &Make("shower").AddComponent<MoneyShower>();
    shower->moneyCount = money;
    shower->moneyInSecond = rate;
    shower->showerPS = &Make("rain").AddComponent<engine::ParticleSystem>();
    shower->showerPS->SetEmissionEnabled(false);
    empty = &Make("empty sign");
    empty->SetActive(false);
    shower->noMoneyObject = empty;
    lights = &Make("lights");
    lights->SetActive(false);
    shower->activateOnEnable = {lights};
    return *shower;
  }

  Container& MakeContainer(int capacity = 2000, int held = 0, const char* tag = "TruckBody") {
    auto c = std::make_unique<Container>();
    engine::GameObject& o = Make("body");
    o.SetTag(tag);
    c->collider = &o.AddComponent<engine::BoxCollider>();
    c->body = &o.AddComponent<TruckBody>();
    c->body->maxMoneyCount = capacity;
    // Filled before the listener is added, so the money held at the start does not appear in
    // pours.
    if (held > 0) c->body->AddMoney(held);
    Container* raw = c.get();
    c->body->OnChangeMoneyCount.Add(*c->body, [raw](int amount) { raw->pours.push_back(amount); });
    containers.push_back(std::move(c));
    return *raw;
  }

  void Enter(Container& c) { shower->OnTriggerEnter(*c.collider); }
  void Exit(Container& c) { shower->OnTriggerExit(*c.collider); }
  std::vector<std::string> States() const {
    std::vector<std::string> out;
    for (const auto& e : events.Named("shower")) out.push_back(e.Text("state"));
    return out;
  }

  MoneyShower* shower = nullptr;
  engine::GameObject* empty = nullptr;
  engine::GameObject* lights = nullptr;
  std::vector<std::unique_ptr<Container>> containers;
  RunEventLog events{ctx};
};

TEST_F(MoneyShowerTest, PoursEachPhysicsStepAfterTheDelayUntilTheShowerIsEmptyOrTheContainerFull) {
  struct Row {
    const char* name;
    int money;
    int rate;
    int capacity;
    int held;
    // Counts the positive amounts. For 1005 at 500 a second that is 100 pours of 10 and a last one
    // of 5, so 101.
    std::size_t pours;
    int lastPour;
    int left;
    bool stillOn;
    std::vector<std::string> states;
  };
  const Row rows[] = {
      {"defaults", 1000, 500, 2000, 0, 100, 10, 0, false, {"on", "empty", "off"}},
      {"a short last step", 1005, 500, 2000, 0, 101, 5, 0, false, {"on", "empty", "off"}},
      {"the container's last room", 1000, 500, 750, 740, 1, 10, 990, false, {"on", "off"}},
      {"a share that truncates to 0", 1000, 40, 2000, 0, 0, 0, 1000, true, {"on"}},
      {"a full container", 1000, 500, 750, 750, 0, 0, 1000, false, {}},
      {"an empty shower", 0, 500, 2000, 0, 0, 0, 0, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The bodies must go before the containers, since their listeners point into the structs freed
    // by the next line.
    ctx.DestroyAllImmediate();
    containers.clear();
    events.Clear();
    MakeShower(row.money, row.rate);
    Container& c = MakeContainer(row.capacity, row.held);
    Enter(c);

    Frames(29);  // 0.48 s: still waiting
    EXPECT_TRUE(c.pours.empty());
    EXPECT_FALSE(shower->showerPS->emissionEnabled());
    // The longest pour takes 101 steps of 0.02 s, about 2 s, so these 4 s cover it with time to
    // spare.
    Frames(240);

    // A rate of 40 gives 40 x 0.02 = 0.8 a step, which truncates to 0: the shower stays on but
    // moves no money. Any such zero amount is left out of the count.
    std::size_t real = 0;
    for (int p : c.pours) real += p > 0 ? 1 : 0;
    EXPECT_EQ(real, row.pours);
    if (row.pours > 0) {
      EXPECT_EQ(c.pours.back(), row.lastPour);
    }
    EXPECT_EQ(shower->moneyCount, row.left);
    EXPECT_EQ(c.body->CurrentMoneyCount(), row.held + row.money - row.left);
    EXPECT_EQ(shower->IsEnable(), row.stillOn);
    EXPECT_EQ(shower->showerPS->emissionEnabled(), row.stillOn);
    EXPECT_EQ(lights->activeSelf(), row.stillOn);
    // The sign needs a pour that ran dry. A shower that began with 0 never switches on and so
    // never shows it.
    EXPECT_EQ(empty->activeSelf(), row.left == 0 && row.money > 0);
    EXPECT_EQ(States(), row.states);
  }
}

TEST_F(MoneyShowerTest, OnlyTheLastContainerLeavingStopsThePour) {
  MakeShower();
  Container& first = MakeContainer();
  Container& stranger = MakeContainer(2000, 0, "Untagged");
  Enter(first);
  // About 0.17 s, well inside the half second of waiting.
  Frames(10);
  Exit(first);
  EXPECT_FALSE(shower->IsEnable());
  EXPECT_FALSE(lights->activeSelf());
  Frames(60);
  EXPECT_TRUE(first.pours.empty());  // left before the delay

  Container& second = MakeContainer();
  Enter(stranger);
  EXPECT_FALSE(shower->IsEnable());
  Enter(first);
  Enter(second);
  Frames(45);
  Exit(first);
  EXPECT_TRUE(shower->IsEnable());
  EXPECT_TRUE(first.pours.empty());
  EXPECT_FALSE(second.pours.empty());
  Exit(second);
  EXPECT_FALSE(shower->IsEnable());
  // The first container got nothing in either visit, so the second accounts for all the missing
  // money.
  EXPECT_EQ(shower->moneyCount, 1000 - second.body->CurrentMoneyCount());
  // The stranger adds no state. The first short visit gives one on/off pair, and the overlapping
  // stay of two containers gives two.
  EXPECT_EQ(States(), (std::vector<std::string>{"on", "off", "on", "off", "on", "off"}));
}

TEST_F(MoneyShowerTest, AContainerDestroyedOrMadeInactiveMidPourSwitchesTheShowerOff) {
  for (const bool destroy : {true, false}) {
    SCOPED_TRACE(destroy ? "destroyed" : "inactive");
    ctx.DestroyAllImmediate();
    containers.clear();
    MakeShower();
    Container& c = MakeContainer();
    Enter(c);
    Frames(45);
    const int poured = 1000 - shower->moneyCount;
    ASSERT_GT(poured, 0);
    if (destroy) {
      ctx.Destroy(c.body->gameObject());
    } else {
      c.body->gameObject().SetActive(false);
    }
    Frames(3);  // no exit comes
    EXPECT_FALSE(shower->IsEnable());
    EXPECT_FALSE(shower->showerPS->emissionEnabled());
    // Three frames are 0.05 s; at most one more step of 10 may slip through before the loss is
    // noticed.
    EXPECT_LE(1000 - shower->moneyCount, poured + 10);
    // The body pointer may be read only in the inactive case, where the object still exists.
    if (!destroy) {
      EXPECT_EQ(c.body->CurrentMoneyCount(), 1000 - shower->moneyCount);
    }
  }
}

TEST_F(MoneyShowerTest, AShowerSwitchedOffMidPourNoLongerHoldsTheLevel) {
  MakeShower();
  Container& c = MakeContainer();
  Enter(c);
  Frames(45);
  // Here the shower's own object goes inactive while the container is still inside, so the
  // switch-off, lights included, has to come without an exit.
  shower->gameObject().SetActive(false);
  EXPECT_FALSE(shower->IsEnable());
  EXPECT_FALSE(lights->activeSelf());
}

}  // namespace
}  // namespace towline
