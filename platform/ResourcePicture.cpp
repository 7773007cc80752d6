/*
 * Returns nullptr for every number, which callers read as no picture.
 */
#include "Picture.h"

std::shared_ptr<Picture> GetResourcePicture(int) { return nullptr; }
