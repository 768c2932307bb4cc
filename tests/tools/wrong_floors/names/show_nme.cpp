// A procedure that includes another procedure folder and the shell instead of the catalogue.
#include "categories/categories.hpp"
#include "procedures/catalogue.hpp"
#include "shell/shell.hpp"
#include "show_nme_rows.hpp"
