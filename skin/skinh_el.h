// The one entry of the skin library SkinH_EL.dll, shared by the library and
// the program that loads it. Exported undecorated as "SkinH_AttachRes".
#pragma once

#ifdef _WIN32
#define SKINH_CALL __stdcall
#else
#define SKINH_CALL
#endif

extern "C" {
// Applies the ".SHE" skin held in `data` (exactly `length` bytes) to every
// window of the calling process, present and future. `text` and the three
// integers are reserved (pass "", 0, 0, 0). Returns 1 when the skin was
// applied; 0, with nothing changed, for data it cannot use. Calling it again
// replaces the skin. Call it from one thread at a time (the program calls it
// once, from its window thread).
typedef int(SKINH_CALL* SkinHAttachResFn)(const void* data, int length, const char* text,
                                          int reserved1, int reserved2, int reserved3);
}
