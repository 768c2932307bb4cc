// A storage header that reaches up into the screen floor, header-only (no linker sees it).
#pragma once
#include "screen/window.hpp"
