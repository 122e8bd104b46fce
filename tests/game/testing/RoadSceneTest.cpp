// The road-objects scene of assets/, headless: each parked car's look and
// icon by its price and kind, and the stand-in truck hooking cars with the
// gaps their looks give, taking a speed zone's factor, and letting a ring go.
#include <string>

#include "engine/render/TextMesh.h"
#include "game/testing/RoadFixture.h"
#include "tests/support/SceneTest.h"

namespace towline {
namespace {

class RoadSceneTest : public testing::SceneTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadScene("road_objects"));
    fixture = ctx.FindObjectOfType<RoadFixture>();
    ASSERT_NE(fixture, nullptr);
    Frames(1);
  }

  CollectableCar& Car(const std::string& name) {
    return *ctx.FindObject(name)->GetComponent<CollectableCar>();
  }
  // Drives for `seconds`, then lifts and waits out a whole ring.
  void DriveAndHook(double seconds) {
    Press();
    host.RunSeconds(seconds);
    Lift();
    host.RunSeconds(1.2);
  }

  RoadFixture* fixture = nullptr;
};

TEST_F(RoadSceneTest, EachCarShowsTheLookAndIconOfItsPriceAndKind) {
  struct Row {
    const char* car;
    const char* look;  // the start of the look's name
    const char* price;
    bool priceShown;
    bool vipIcon;
    bool forbidIcon;
  };
  const Row rows[] = {
      {"Car 50", "Look 0", "50", true, false, false},
      {"Car 150", "Look 100", "150", true, false, false},
      {"Car 600", "Look 500", "600", true, false, false},
      {"VIP Car", "Look Vip", "300", false, true, false},
      {"Forbidden Car", "Look 0", "", false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.car);
    CollectableCar& car = Car(row.car);
    CarSkin* skin = car._visualModule->CurrentSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->gameObject().name().rfind(row.look, 0), 0u) << skin->gameObject().name();
    EXPECT_FLOAT_EQ(car.Length(), skin->Length());
    EXPECT_FLOAT_EQ(car.OffsetFromConnectedCar, skin->Offset());
    const CarIcon& icon = *car._carIcon;
    EXPECT_EQ(icon._tmpPrice->text, row.price);
    EXPECT_EQ(icon._tmpPrice->gameObject().activeSelf(), row.priceShown);
    EXPECT_EQ(icon._rvIcon->activeSelf(), row.vipIcon);
    EXPECT_EQ(icon._forbidIcon->activeSelf(), row.forbidIcon);
  }
  EXPECT_EQ(Car("VIP Car")._carIcon->_rvPrice->text, "300");
}

TEST_F(RoadSceneTest, HookedCarsKeepTheGapsOfTheirLooksBehindTheChainHead) {
  CollectableCar& head = *fixture->head;
  EXPECT_FLOAT_EQ(head.Length(), 5.0f);
  EXPECT_EQ(head._visualModule.Get(), nullptr);
  DriveAndHook(3.0);
  DriveAndHook(1.0);
  ASSERT_EQ(fixture->Hooked().size(), 2u);
  CollectableCar& first = Car("Car 50");
  CollectableCar& second = Car("Car 150");
  EXPECT_EQ(fixture->Hooked()[0].Get(), &first);
  // Driven on and stopped again: each car sits its leader's length plus its
  // own gap behind it.
  const float start = head.CurrentPos();
  Press();
  host.RunSeconds(1.0);
  Lift();
  host.RunSeconds(0.5);
  EXPECT_GT(head.CurrentPos(), start + 3.0f);
  EXPECT_NEAR(first.CurrentPos(), head.CurrentPos() - 5.0f - first.OffsetFromConnectedCar, 1e-3f);
  EXPECT_NEAR(second.CurrentPos(),
              first.CurrentPos() - first.Length() - second.OffsetFromConnectedCar, 1e-3f);
  for (CollectableCar* car : {&first, &second}) {
    EXPECT_TRUE(car->Taken());
    EXPECT_TRUE(car->Controller->enabled());
    EXPECT_NEAR(car->CarPivot->localEulerAngles().x, 360.0f + car->_angleInStack, 1e-2f);
  }
}

TEST_F(RoadSceneTest, TheZoneRaisesTheNextStartsTopSpeedAndAPressLetsTheRingGo) {
  const float factor = fixture->drive->Drive().MaxSpeedMultiplicator();
  DriveAndHook(4.0);
  EXPECT_FLOAT_EQ(fixture->drive->Drive().MaxSpeedMultiplicator(), 1.3f);
  EXPECT_FLOAT_EQ(factor, 1.0f);
  Press();
  host.RunSeconds(3.0);
  EXPECT_NEAR(fixture->drive->Drive().Speed(), 13.0f, 1e-3f);
  Lift();
  host.RunSeconds(0.5);
  ASSERT_TRUE(fixture->ring->IsFill());
  Press();
  host.RunSeconds(1.5);
  EXPECT_FALSE(fixture->ring->IsFill());
  EXPECT_EQ(fixture->Hooked().size(), 1u);
  EXPECT_EQ(fixture->NextCar(), &Car("Car 150"));
}

}  // namespace
}  // namespace towline
