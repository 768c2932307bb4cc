// An engine header in its place.
#pragma once
#include "data/text.hpp"
#include "platform/terminal.hpp"
