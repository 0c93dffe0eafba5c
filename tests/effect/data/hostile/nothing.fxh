// included by many_includes.fx
