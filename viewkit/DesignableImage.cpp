/*
 * Makes DesignableImage creatable by name as a kind of UIImageView.
 */
#include "viewkit/DesignableImage.h"

#include "platform/ui/ClassRegistry.h"

ORVALO_REGISTER_CLASS(DesignableImage, UIImageView) {}
