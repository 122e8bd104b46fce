// The data module in one include.
//
// Services (in the context, made on first use):
//  - ComponentRegistry: component types by name for data files;
//  - AssetRegistry: the asset root, data assets, prefabs, media loaders;
//  - SceneManager: the build list, scene loads, objects kept across loads,
//    the background-loading priority;
//  - KeyValueStore: the persistent ints, floats and strings;
//  - Clock: the replaceable "now".
// Free functions: Instantiate (Prefab.h), WriteScene (SceneBuilder.h),
// ToJsonText / FromJsonText (JsonText.h), FormatUtc / ParseUtc (Clock.h).
//
// Start-up order for a host: register component and data asset types and
// the operations components offer (event lists are checked against them
// when a file loads), set the asset root and the data directory when they
// are given, then load the first scene.
#pragma once

#include "engine/data/AssetRegistry.h"
#include "engine/data/Clock.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/JsonText.h"
#include "engine/data/KeyValueStore.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneBuilder.h"
#include "engine/data/SceneManager.h"
