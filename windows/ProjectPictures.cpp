/*
 * Serves the program's pictures from one file-level slot each. Every accessor hands its slot and
 * resource number to Cached, which loads only into an empty slot. ReleaseProjectPictures empties
 * the slots, so an accessor called after it loads its picture again.
 */
#include "ProjectPictures.h"

#include <QtGlobal>

#include "Picture.h"

// The pictures are compiled into the program library; registering them here also makes sure
// the linker keeps them.
static void RegisterPictures()
{
    static const bool registered = [] {
        // Q_INIT_RESOURCE declares a function itself and must not be used inside a namespace, so
        // this stays outside the one below.
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)registered;
}

namespace {
std::shared_ptr<Picture> gPicAdd;
std::shared_ptr<Picture> gPicAddDisabled;
std::shared_ptr<Picture> gPicAddPressed;
std::shared_ptr<Picture> gPicRemove;
std::shared_ptr<Picture> gPicRemoveDisabled;
std::shared_ptr<Picture> gPicRemovePressed;
std::shared_ptr<Picture> gIconReflection;

// The slot comes in by reference, so the loaded picture is stored in the global itself.
// Registration has to come before the lookup.
std::shared_ptr<Picture> Cached(std::shared_ptr<Picture>& cache, int number)
{
    if (!cache) {
        RegisterPictures();
        cache = GetResourcePicture(number);
    }
    return cache;
}
}

std::shared_ptr<Picture> PicAdd() { return Cached(gPicAdd, 168); }
std::shared_ptr<Picture> PicAddDisabled() { return Cached(gPicAddDisabled, 169); }
std::shared_ptr<Picture> PicAddPressed() { return Cached(gPicAddPressed, 170); }
std::shared_ptr<Picture> PicRemove() { return Cached(gPicRemove, 171); }
std::shared_ptr<Picture> PicRemoveDisabled() { return Cached(gPicRemoveDisabled, 172); }
std::shared_ptr<Picture> PicRemovePressed() { return Cached(gPicRemovePressed, 173); }
std::shared_ptr<Picture> IconReflection() { return Cached(gIconReflection, 174); }

// Drops only the references held here; a picture that someone else still shares lives on.
void ReleaseProjectPictures()
{
    gPicAdd.reset();
    gPicAddDisabled.reset();
    gPicAddPressed.reset();
    gPicRemove.reset();
    gPicRemoveDisabled.reset();
    gPicRemovePressed.reset();
    gIconReflection.reset();
}
