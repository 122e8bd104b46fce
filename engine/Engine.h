// The engine's core in one include.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Host.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
