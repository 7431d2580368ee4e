#include "platform/ui/ClassRegistry.h"
#include "app/SceneDelegate.h"

ORVALO_REGISTER_CLASS(SceneDelegate, UIResponder) {}
