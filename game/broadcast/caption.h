#pragma once
// The statistic captions the director puts over the picture.
int CAPTION_IsActive();
void CAPTION_Draw();
