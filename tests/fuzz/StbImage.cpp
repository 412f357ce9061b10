// The PNG and JPEG reader compiled into the picture fuzz target itself, so that
// the fuzzer sees (and the sanitizers watch) the decoder's own branches. The
// game links the system's build of the same header.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
