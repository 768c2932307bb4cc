// A procedure that includes another procedure folder and the shell instead of the catalogue.
#include "categories/categories.hpp"
#include "shell/shell.hpp"
#include "system/catalogue.hpp"
#include "show_nme_rows.hpp"
