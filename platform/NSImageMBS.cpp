/*
 * The picture-and-mask constructor leaves the image null, so Width and Height give 0.
 */
#include "NSImageMBS.h"

#include "Picture.h"

NSImageMBS::NSImageMBS(const std::shared_ptr<Picture>&, const std::shared_ptr<Picture>&) {}
