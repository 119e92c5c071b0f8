#pragma once
// Video output.

// Moving the video window is not available; the call only reports so.
void movevideowindow();
