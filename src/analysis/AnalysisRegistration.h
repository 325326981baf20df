#pragma once
// Registers the calculator and mixer classes for component streams (custom
// analysis modules store them).

void registerAnalysisClasses();
