// The publisher services stand-in in one include.
#pragma once

#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Localization.h"
#include "engine/services/Platform.h"
#include "engine/services/Progress.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Sdk.h"
#include "engine/services/ServiceOptions.h"
#include "engine/services/Store.h"
