// A pure rule that reaches up into the system floor with <...>, which compiles as well as "...".
#pragma once
#include <sys/types.h>

#include <data/text.hpp>
#include <string>
#include <system/modes.hpp>
