// The mark of Ravelin's skin library: a string of this name and value in the
// version resource of every SkinH_EL.dll Ravelin has ever written. The
// program reads it from the file's bytes, without loading the file, to tell
// a library of its own (which it may replace) from another program's file
// of the same name (which it leaves alone). Never change either text, or
// older libraries are no longer known. Plain macros: the library's resource
// script includes this file too.
#pragma once

#define SKINH_EL_MARK_NAME "RavelinSkinLibrary"
#define SKINH_EL_MARK_VALUE "SkinH_EL.dll of Ravelin"
