// Platform services: one header per service (Share, Clipboard, Device, Apps, Http,
// Analytics, Ads, ImagePicker), each with an interface, its accessor and a setter through
// which a port installs its own implementation. This header gathers them and offers the reset
// that tests and the engine's shutdown use.
#pragma once

#include "Engine/Platform/Ads.h"
#include "Engine/Platform/Analytics.h"
#include "Engine/Platform/Apps.h"
#include "Engine/Platform/Clipboard.h"
#include "Engine/Platform/Device.h"
#include "Engine/Platform/Http.h"
#include "Engine/Platform/ImagePicker.h"
#include "Engine/Platform/Share.h"

namespace Engine::Platform {

// Ends every service (HTTP transfers are cancelled, the analytics log is flushed) and
// drops installed implementations; the next use makes the defaults again, in the data
// directory current then.
void ResetServices();

}  // namespace Engine::Platform
