#include "includes_itself_twice.fx"
#include "includes_itself_twice.fx"
