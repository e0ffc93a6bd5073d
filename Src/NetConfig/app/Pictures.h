// The program's pictures (res/pictures.qrc: ":/res/<id>.svg") are linked from a static library,
// so they are registered explicitly before the first window is made.
#pragma once

namespace kestrone {

// Registers the pictures with Qt's resource system; calling it again does nothing.
void InitPictures();

}  // namespace kestrone
