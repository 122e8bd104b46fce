/*
 * Checks a crane built from bare transforms: first its single movements and their durations, then
 * whole takes that carry a crate to a target. The fixture keeps its own copy of the bones, which
 * refers to the same transforms the crane moves, so the tests read live positions through it. A
 * take is watched on two channels, letters appended by its callbacks and logged phase events, and
 * the two differ when a take is stopped. Init with a start condition has to come before a take;
 * the tests then run frames to let time pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/RunEvents.h"
#include "game/levels/LiftingCrane.h"
#include "tests/game/foundation/FoundationFixture.h"

namespace towline {
namespace {

using engine::Vector3;

// Something to lift: its own transform, gripped at a child point (or at
// itself when `withTakePoint` is off).
class Crate : public engine::Behaviour, public ICraneTakable {
 public:
  using Behaviour::Behaviour;
  engine::Transform* GetTransform() override { return &transform(); }
  // `gripItself` decides here, not the lack of a take point: with the flag off and `takePoint`
  // unset, the empty ref is what the crane gets. The "no take point" row depends on that.
  engine::Transform* GetTakePoint() override { return gripItself ? &transform() : takePoint.Get(); }
  engine::Ref<engine::Transform> takePoint;
  bool gripItself = false;
};

// A crane at the origin: the turntable 3 m up facing +Z, a level boom, a
// telescope segment whose rope top is 2 m out, a rope of 1 m and a hand
// whose grip point hangs 0.5 m below the rope's end. Three link visuals.
class LiftingCraneTest : public testing::FoundationFixture {
 protected:
  static constexpr float kReach = 2.0f;

  LiftingCraneTest() {
    engine::GameObject& root = Make("crane");
    engine::Transform& body = Make("body", &root.transform()).transform();
    engine::Transform& axis = Make("turntable", &body).transform();
    axis.SetLocalPosition({0.0f, 3.0f, 0.0f});
    engine::Transform& boom = Make("boom", &axis).transform();
    // Turning the boom 90 degrees about X lays its local Y along world +Z, so moving the segment
    // along its local Y extends the crane horizontally.
    boom.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    engine::Transform& base = Make("telescopeBase", &boom).transform();
    engine::Transform& segment = Make("telescope", &boom).transform();
    engine::Transform& ropeTop = Make("ropeTop", &segment).transform();
    ropeTop.SetLocalPosition({0.0f, kReach, 0.0f});
    // Undoes the boom's tilt for the rope: with a world-upright rope top, the rope end's local -Y
    // points straight down. At rest the rope end is at (0, 2, 2) and the grip at (0, 1.5, 2).
    ropeTop.SetRotation(engine::math::Identity());
    engine::Transform& pivot = Make("ropePivot", &ropeTop).transform();
    engine::Transform& ropeEnd = Make("ropeEnd", &pivot).transform();
    ropeEnd.SetLocalPosition({0.0f, -1.0f, 0.0f});
    engine::Transform& hand = Make("hand", &body).transform();
    // The hand hangs under the body, not under the rope, so scaling or turning the rope does not
    // carry it along. The crane has to move it to the rope's end, and several tests check that it
    // did.
    hand.SetPosition(ropeEnd.position());
    engine::Transform& grip = Make("grip", &hand).transform();
    grip.SetLocalPosition({0.0f, -0.5f, 0.0f});
    // The bones are filled by position, so this order must match the order of the fields in
    // `CraneBones`.
    bones = {&body, &axis, &boom, &base, &segment, {}, &ropeTop, &pivot, &ropeEnd, &hand, &grip};
    for (int i = 0; i < 3; ++i) {
      bones.linkVisuals.emplace_back(Make("link" + std::to_string(i), &segment).transform());
    }
    crane = &root.AddComponent<LiftingCrane>();
    // Assigned after the link visuals are appended; a copy taken earlier would lack them.
    crane->craneBones = bones;
    crane->moveModule.maxLengthTelescope = 8.0f;
    target = &Make("target").transform();
    target->SetPosition({6.0f, 0.0f, 0.0f});
    // The target is turned so that a lifted crate has to match a rotation as well as a position.
    target->SetEulerAngles({0.0f, 90.0f, 0.0f});
    crane->targetPoint = target;

    engine::GameObject& ring = Make("ring");
    auto& image = Make("fill", &ring.transform()).AddComponent<engine::Image>();
    engine::GameObject& visual = Make("visual", &ring.transform());
    visual.SetActive(false);
    progress = &ring.AddComponent<CraneProgress>();
    progress->progressbarModule.image = &image;
    progress->visual = &visual;
    crane->craneProgress = progress;
  }

  // The take point sits 1 m above the crate's origin, so the crane grips at that height while the
  // crate's own position stays at `at`.
  Crate& MakeCrate(Vector3 at, float yaw = 0.0f, bool withTakePoint = true) {
    engine::GameObject& o = Make("crate");
    o.transform().SetPosition(at);
    o.transform().SetEulerAngles({0.0f, yaw, 0.0f});
    auto& crate = o.AddComponent<Crate>();
    if (withTakePoint) {
      engine::Transform& top = Make("top", &o.transform()).transform();
      top.SetLocalPosition({0.0f, 1.0f, 0.0f});
      crate.takePoint = &top;
    }
    return crate;
  }

  // Takes `crate` and records the callbacks by letter: s(tart), g(rip),
  // d(own), r(est).
  void Take(Crate& crate, bool isFull = false) {
    crane->Take(
        &crate, true, isFull, [this] { calls += 's'; }, [this] { calls += 'g'; },
        [this] { calls += 'd'; }, [this] { calls += 'r'; });
  }
  // Reads the logged events, not the callbacks. A stopped take logs its return to rest without
  // calling the rest callback, so this string and `calls` can differ.
  std::string Phases() const {
    std::string out;
    for (const auto& e : events.Named("crane")) out += e.Text("phase").substr(0, 1);
    return out;
  }
  int ActiveLinks() const {
    int n = 0;
    for (const auto& link : bones.linkVisuals) n += link->gameObject().activeSelf() ? 1 : 0;
    return n;
  }
  // Counts sixty frames to the second and rounds a part frame up, so a wait is not cut short.
  float Seconds(float s) {
    Frames(static_cast<int>(std::ceil(s * 60.0f)));
    return s;
  }

  CraneBones bones;
  LiftingCrane* crane = nullptr;
  CraneProgress* progress = nullptr;
  engine::Transform* target = nullptr;
  std::string calls;
  // Member initialisers run before the constructor's body, so the log exists before the crane is
  // built.
  RunEventLog events{ctx};
};

// Compares by distance, so the tolerance bounds the combined error of the three axes.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
  EXPECT_LT(glm::length(a - b), tolerance)
      << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}

TEST_F(LiftingCraneTest,
       TheThreeMovementsTakeTheirShareOfTheDurationsAndBringTheGripPointToThePoint) {
  struct Row {
    const char* name;
    Vector3 point;
    float turn, extend, rope;
    int links;
  };
  // Extension: 6 m out less the 2 m reach, over 8 m of travel; rope: 2.5 m
  // (3 m up less the hand's 0.5 m) from 1 m, ten metres a second.
  const Row rows[] = {
      {"straight ahead", {0.0f, 0.0f, 6.0f}, 0.0f, 0.5f, 0.15f, 3},
      {"a quarter turn", {6.0f, 0.0f, 0.0f}, 0.5f, 0.5f, 0.15f, 3},
      {"a half turn", {0.0f, 0.0f, -6.0f}, 1.0f, 0.5f, 0.15f, 3},
      {"close in, higher", {0.0f, 1.0f, 3.0f}, 0.0f, 0.125f, 0.05f, 1},
  };
  crane->Init([] { return true; });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Puts the turntable, telescope and rope back to rest, since the expected durations are
    // measured from there. For "close in, higher" the extension is (3 - 2) / 8 = 0.125 s and the
    // rope goes from 1 m to 3 - 1 - 0.5 = 1.5 m, which takes 0.05 s.
    bones.VerticalAxis()->SetLocalRotation(engine::math::Identity());
    bones.TelescopeLink()->SetLocalPosition(Vector3(0.0f));
    bones.RopePivot()->SetLocalScale(Vector3(1.0f));
    engine::Transform& point = Make("point").transform();
    point.SetPosition(row.point);
    std::vector<float> told;
    bool done = false;
    const auto tell = [&told](float d) { told.push_back(d); };
    crane->moveModule.Move(
        point, nullptr, [&done] { done = true; }, tell, tell, tell);
    Seconds(row.turn + row.extend + row.rope + 0.1f);

    // The three callbacks share one list, so the indices below also check their order: turn,
    // extension, rope.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_NEAR(told[0], row.turn, 1e-4f);
    EXPECT_NEAR(told[1], row.extend, 1e-4f);
    EXPECT_NEAR(told[2], row.rope, 1e-4f);
    EXPECT_TRUE(done);
    ExpectNear(bones.HandEnd()->position(), row.point);
    ExpectNear(bones.BaseHand()->position(), bones.RopeEnd()->position());
    EXPECT_EQ(ActiveLinks(), row.links);
  }
}

TEST_F(LiftingCraneTest, RopeChangesTakeATenthOfTheirDurationPerUnitAndTheHandFollows) {
  crane->Init([] { return true; });
  bool done = false;
  bool replaced = false;
  // No frame runs between the two calls, so the second starts from the original 1 m: five units at
  // a tenth of a second each give 0.5 s. The replaced change must not report that it is done.
  crane->moveModule.SetLengthRope(3.0f, [&replaced] { replaced = true; });
  EXPECT_FLOAT_EQ(crane->moveModule.SetLengthRope(6.0f, [&done] { done = true; }), 0.5f);
  Seconds(0.45f);
  EXPECT_FALSE(done);
  Seconds(0.1f);
  EXPECT_TRUE(done);
  EXPECT_FALSE(replaced);
  // The rope end is one unit below the pivot, so the pivot's Y scale equals the rope's length.
  EXPECT_FLOAT_EQ(bones.RopePivot()->localScale().y, 6.0f);
  ExpectNear(bones.BaseHand()->position(), bones.RopeEnd()->position());
  ExpectNear(bones.HandEnd()->position(), {0.0f, 3.0f - 6.0f - 0.5f, kReach});
}

TEST_F(LiftingCraneTest, LinkVisualsShowTheFirstCountClamped) {
  // Counts below zero show none, and counts above the three visuals show just those three.
  const struct {
    int count;
    int shown;
  } rows[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 3}, {5, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    bones.ActivateLinks(row.count);
    EXPECT_EQ(ActiveLinks(), row.shown);
    EXPECT_EQ(bones.linkVisuals[0]->gameObject().activeSelf(), row.shown > 0);
  }
}

TEST_F(LiftingCraneTest, ZeroDivisorsMakeTheExtensionInstantAndKeepFiniteLengths) {
  struct Row {
    const char* name;
    float travel;
    float boomTilt;
    float reach;
    float endY;  // the segment's local Y after the move
  };
  // The point is 6 m out, so an upright sine of 1 gives 6 - 2 = 4 m, or 6 m when the reach is 0.
  // With a sine of 0 the segment stays at 0. The half-round row matters on its own because a float
  // sine of 180 degrees may come out as a tiny number instead of exact zero, and dividing by it
  // would give a huge length.
  const Row rows[] = {
      {"no telescope travel", 0.0f, 90.0f, kReach, 4.0f},
      {"a boom whose sine is 0", 8.0f, 0.0f, kReach, 0.0f},
      {"a boom turned half round", 8.0f, 180.0f, kReach, 0.0f},
      {"a segment reach of 0", 8.0f, 90.0f, 0.0f, 6.0f},
  };
  crane->Init([] { return true; });
  engine::Transform& point = Make("point").transform();
  point.SetPosition({0.0f, 0.0f, 6.0f});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    crane->moveModule.maxLengthTelescope = row.travel;
    bones.VerticalCraneLink()->SetLocalEulerAngles({row.boomTilt, 0.0f, 0.0f});
    bones.TelescopeLink()->SetLocalPosition(Vector3(0.0f));
    bones.BaseRope()->SetLocalPosition({0.0f, row.reach, 0.0f});
    // A known starting count: with a reach of 0 the move must leave the links as they are, which
    // the last check compares with 2.
    bones.ActivateLinks(2);
    std::vector<float> told;
    bool done = false;
    crane->moveModule.Move(
        point, nullptr, [&done] { done = true; }, {}, [&told](float d) { told.push_back(d); });
    Frames(30);

    ASSERT_EQ(told.size(), 1u);
    EXPECT_FLOAT_EQ(told[0], 0.0f);
    EXPECT_TRUE(done);
    EXPECT_NEAR(bones.TelescopeLink()->localPosition().y, row.endY, 1e-3f);
    EXPECT_TRUE(std::isfinite(bones.HandEnd()->position().x));
    if (row.reach == 0.0f) {
      EXPECT_EQ(ActiveLinks(), 2);
    }
  }
}

TEST_F(LiftingCraneTest, ATakeLiftsTheObjectOntoTheTargetPointTurnedLikeItAndReturnsToRest) {
  const struct {
    const char* name;
    float yaw;
    bool withTakePoint;
    bool gripItself;
  } rows[] = {{"turned, with a take point", 30.0f, true, false},
              {"aligned already", 90.0f, true, false},
              {"no take point", -45.0f, false, false},
              {"the object itself as its take point", 150.0f, false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Crate& crate = MakeCrate({0.0f, 0.0f, 6.0f}, row.yaw, row.withTakePoint);
    crate.gripItself = row.gripItself;
    events.Clear();
    calls.clear();
    bool allowed = false;
    // Init is repeated for each row because the condition captures that row's own `allowed`.
    crane->Init([&allowed] { return allowed; });
    // Read before the take, so the end of the cycle is compared with where the crane began.
    const Vector3 rest = crane->StartPoint()->position();
    Take(crate);
    Frames(10);
    // The take counts as running while it waits for the condition, although no callback has fired
    // yet.
    EXPECT_TRUE(crane->IsTake);
    EXPECT_EQ(calls, "");  // waiting for the condition
    allowed = true;
    Seconds(8.0f);

    EXPECT_EQ(calls, "sgdr");
    EXPECT_EQ(Phases(), "sgdr");
    EXPECT_FALSE(crane->IsTake);
    EXPECT_FALSE(crane->IsEndTake());
    EXPECT_EQ(crate.transform().parent(), target);
    ExpectNear(crate.transform().position(), target->position(), 1e-2f);
    EXPECT_NEAR(engine::math::Angle(crate.transform().rotation(), target->rotation()), 0.0f, 0.5f);
    // However the crate is carried, its grip child must end up under the crate again.
    if (row.withTakePoint) {
      EXPECT_EQ(crate.takePoint->parent(), &crate.transform());
    }
    ExpectNear(bones.HandEnd()->position(), rest, 1e-2f);
    // Matters most for the row where the crate is its own take point: there, parenting the object
    // to its grip would mean parenting it to itself.
    EXPECT_FALSE(ctx.log().Contains(engine::LogLevel::Error, "SetParent"));
    ctx.DestroyImmediate(crate.gameObject());
  }
}

TEST_F(LiftingCraneTest, TheRingFillsAThirdPerMovementAndEmptiesInHalfASecond) {
  // Each AddProgress call adds one third over the given seconds; a duration of 0 is done within
  // the two frames run here.
  progress->Init(true);
  progress->AddProgress(0.0f);
  Frames(2);
  const engine::Image& fill = *progress->progressbarModule.image;
  EXPECT_TRUE(progress->visual->activeSelf());
  EXPECT_NEAR(fill.fillAmount(), 1.0f / 3.0f, 1e-4f);
  progress->AddProgress(0.2f);
  Seconds(0.3f);
  EXPECT_NEAR(fill.fillAmount(), 2.0f / 3.0f, 1e-4f);
  progress->AddProgress(0.2f);
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 1.0f);
  EXPECT_FALSE(progress->visual->activeSelf());
  // The third step completes the ring, which hides it and resets the count, so the next
  // AddProgress starts a new round.
  EXPECT_EQ(progress->FillProgress(), 0);

  progress->AddProgress(0.0f);
  Frames(2);
  progress->Empty();
  // Empty resets the count at once while the picture still drains: it is visible after 0.4 s and
  // gone after 0.6 s.
  EXPECT_EQ(progress->FillProgress(), 0);
  Seconds(0.4f);
  EXPECT_TRUE(progress->visual->activeSelf());
  Seconds(0.2f);
  EXPECT_FLOAT_EQ(fill.fillAmount(), 0.0f);
  EXPECT_FALSE(progress->visual->activeSelf());
}

TEST_F(LiftingCraneTest, TakeAndStopTakeFollowTheTakesPhase) {
  struct Row {
    const char* name;
    bool full;
    float stopAt;    // seconds after the take; < 0: no StopTake
    bool stopOther;  // StopTake names another object
    int stops;       // how many StopTakes at once
    std::string calls;
    std::string phases;
    bool lifted;
  };
  // The crate is straight ahead, so the turn takes no time and 0.3 s falls inside the 0.5 s
  // extension. A stop there sends the crane to rest without gripping; a stop after the grip no
  // longer changes anything. A second stop must not log a second return. The full take calls the
  // grip callback alone and moves nothing.
  const Row rows[] = {
      {"full", true, -1.0f, false, 0, "g", "", false},
      {"another target", false, 0.3f, false, 1, "sgdr", "sgdr", true},
      {"mid-reach", false, 0.3f, false, 1, "s", "sr", false},
      {"twice mid-reach", false, 0.3f, false, 2, "s", "sr", false},
      {"after the grip", false, 2.2f, false, 1, "sgdr", "sgdr", true},
      {"after the rest", false, 7.5f, false, 1, "sgdr", "sgdr", true},
  };
  crane->Init([] { return true; });
  // Rows are copied because the next line turns `stopOther` on for the one row that stops with a
  // different object.
  for (Row row : rows) {
    if (std::string(row.name) == "another target") row.stopOther = true;
    SCOPED_TRACE(row.name);
    Crate& crate = MakeCrate({0.0f, 0.0f, 6.0f}, 90.0f);
    Crate& other = MakeCrate({3.0f, 0.0f, 3.0f});
    engine::Transform* home = crate.transform().parent();
    events.Clear();
    calls.clear();
    Take(crate, row.full);
    if (row.stopAt >= 0.0f) {
      Seconds(row.stopAt);
      for (int i = 0; i < row.stops; ++i) crane->StopTake(row.stopOther ? &other : &crate);
    }
    Seconds(8.0f);

    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(Phases(), row.phases);
    EXPECT_EQ(crate.transform().parent(), row.lifted ? target : home);
    EXPECT_EQ(crane->IsTake, row.full);
    if (row.stopAt >= 0.0f && !row.lifted) {
      EXPECT_FALSE(progress->visual->activeSelf());
    }
    // The full take leaves the flag set, so it is cleared here before the next row.
    crane->IsTake = false;
    ctx.DestroyImmediate(crate.gameObject());
    ctx.DestroyImmediate(other.gameObject());
  }
}

TEST_F(LiftingCraneTest, ANewTakeBeforeTheGripRedirectsTheCrane) {
  crane->Init([] { return true; });
  Crate& first = MakeCrate({0.0f, 0.0f, 6.0f});
  Crate& second = MakeCrate({-5.0f, 0.0f, 2.0f});
  Take(first);
  Seconds(0.3f);
  Take(second);
  Seconds(9.0f);

  EXPECT_EQ(first.transform().parent(), nullptr);
  EXPECT_EQ(second.transform().parent(), target);
  // Both takes log a start, but a single grip, drop and rest follow, and they belong to the second
  // crate.
  EXPECT_EQ(Phases(), "ssgdr");
  EXPECT_FALSE(crane->IsTake);
}

TEST_F(LiftingCraneTest, TakeBeforeInitDoesNothingWithOneError) {
  Crate& crate = MakeCrate({0.0f, 0.0f, 6.0f});
  Take(crate);
  Seconds(1.0f);
  EXPECT_EQ(ctx.log().Count("Take before Init"), 1);
  EXPECT_FALSE(crane->IsTake);
  EXPECT_EQ(calls, "");
}

TEST_F(LiftingCraneTest, AnObjectDestroyedBeforeTheCraneStartsSendsItBackToRest) {
  bool allowed = false;
  crane->Init([&allowed] { return allowed; });
  Crate& crate = MakeCrate({0.0f, 0.0f, 6.0f});
  Take(crate);
  // The object goes while the take still waits for its condition. Once allowed, the crane logs its
  // return without having started, so no callback fires and the flag clears.
  ctx.Destroy(crate.gameObject());
  Frames(2);
  allowed = true;
  Seconds(3.0f);
  EXPECT_EQ(calls, "");
  EXPECT_EQ(Phases(), "r");
  EXPECT_FALSE(crane->IsTake);
}

}  // namespace
}  // namespace towline
