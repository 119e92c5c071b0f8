#pragma once
// Work blocks of the league code and the packet codec: taken from the top end of the
// default heap, so that they do not split the long-lived blocks at its bottom.
#include <cstdint>

void* galloc(int32_t size);  // null when the heap cannot give it
int gfree(void* block);      // 1
