#pragma once
// The program's seven pictures, stored by number among its resources. Each accessor loads its
// picture on first use and serves that same picture from then on; a picture that could not be
// loaded (nullptr) is asked for again at the next use.

#include <memory>

class Picture;

std::shared_ptr<Picture> PicAdd();              // 168
std::shared_ptr<Picture> PicAddDisabled();      // 169
std::shared_ptr<Picture> PicAddPressed();       // 170
std::shared_ptr<Picture> PicRemove();           // 171
std::shared_ptr<Picture> PicRemoveDisabled();   // 172
std::shared_ptr<Picture> PicRemovePressed();    // 173
std::shared_ptr<Picture> IconReflection();      // 174

// Lets go of the cached pictures (end of the run).
void ReleaseProjectPictures();
