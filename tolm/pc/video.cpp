#include "tolm/pc/video.h"

#include "tolm/cmn/abort.h"

void movevideowindow() { SYS_ABORT("movevideowindow - STUBBED.  REQUIRES LIBRARY WORK.\n"); }
