// The one definition of stb_image in the program; everyone else includes the header only.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
