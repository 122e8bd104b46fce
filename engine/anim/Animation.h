// The clip player: named clips, a default clip, play, stop, is-playing.
//
// Choices:
//  - One clip plays at a time: playing a clip stops the others. Playing the
//    clip that already plays leaves it where it is (no rewind).
//  - A play on an inactive object or a disabled player is kept; the clip
//    starts (from its beginning) when the player is next active and enabled.
//    While inactive or disabled a playing clip holds; it goes on afterwards.
//  - Clips advance in the animation phase with scaled time (a time scale of 0
//    holds them) times the state's speed (negative speeds count as 0). Each
//    step samples the pose first, then sends the events passed, in order;
//    events at the clip's start come with its first step. An event that
//    stops or replaces the clip, or destroys the object, ends the step.
//  - A "once" clip samples its last frame and then stops and rewinds; a
//    "clamp forever" clip holds its last frame and keeps playing.
//  - `Stop` leaves the pose where it is. `GetClipLength` is 0 for an unknown
//    clip; playing an unknown clip warns and returns false.
//  - With `playAutomatically` the default clip plays each time the player
//    becomes active and enabled.
//  - In data "clip" and "clips" name clip assets (see AnimationData.h); they
//    join `clip` and `clips` when the player wakes or is first used, so a
//    play before its object was ever active finds them. Clips set in code
//    are not written back to data.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Context.h"
#include "engine/data/Reflection.h"

namespace engine {

class AnimationClipAsset;

struct AnimationState {
  std::string name;
  ClipRef clip;
  float speed = 1.0f;
  AnimationWrapMode wrapMode = AnimationWrapMode::Once;
  // Seconds of play since the clip (re)started, not wrapped.
  double time = 0.0;
  bool playing = false;

  float length() const { return clip ? clip->length : 0.0f; }
  float normalizedTime() const;
};

class Animation : public Behaviour {
 public:
  using Behaviour::Behaviour;

  template <class V>
  void Visit(V& v) {
    Behaviour::Visit(v);
    v.Field("clip", clipAsset_);
    v.Field("clips", clipAssets_);
    v.Field("playAutomatically", playAutomatically);
  }

  // The default clip, and every clip the player knows.
  ClipRef clip;
  std::vector<ClipRef> clips;
  bool playAutomatically = true;

  bool Play();
  bool Play(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;
  float GetClipLength(std::string_view name) const;
  int GetClipCount() const;
  void AddClip(ClipRef clip, std::string name = {});
  // The state of a clip; null when unknown.
  AnimationState* GetState(std::string_view name);
  // Samples a clip at `time` seconds at once, without playing it.
  void Sample(std::string_view name, float time);

  // Steps the playing clip (the animation service calls it each frame).
  void Advance(float deltaTime);

  void Awake() override;
  void OnEnable() override;

 private:
  void TakeClipsFromData();
  void SyncStates();
  AnimationState* FindState(std::string_view name);
  AnimationState* Find(std::string_view name);
  const AnimationState* Find(std::string_view name) const;
  void PlayState(AnimationState& state);

  std::vector<AnimationState> states_;
  AssetRef<AnimationClipAsset> clipAsset_;
  std::vector<AssetRef<AnimationClipAsset>> clipAssets_;
  std::uint64_t generation_ = 0;
  bool fresh_ = false;  // the playing clip has not stepped yet
  bool dataClipsTaken_ = false;
  std::set<std::string> unheard_;
};

}  // namespace engine
