// A dialog of the system floor that reaches the catalogue of procedures, above it.
#include "procedures/catalogue.hpp"
#include "system/dialogs.hpp"
