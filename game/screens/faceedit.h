#pragma once
// The face editor's element: the picture being fitted, with the hotspots drawn over it.
struct FeElement;

// The element bound to the face editor's slot 5 ("TEXRECT") of the current screen.
FeElement* FACEEDIT_FaceElement();
// Draws the hotspots over the face element's picture.
void FACEEDIT_DrawFaceElement();
