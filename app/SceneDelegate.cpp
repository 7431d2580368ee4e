/*
 * Registers the scene delegate under UIResponder, with no outlets to connect.
 */
#include "app/SceneDelegate.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(SceneDelegate, UIResponder) {}
