#include "app/Pictures.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside a namespace.
static void RegisterPictures() { Q_INIT_RESOURCE(pictures); }

namespace kestrone {

void InitPictures()
{
    static const bool registered = (RegisterPictures(), true);
    (void)registered;
}

}  // namespace kestrone
