#pragma once
// Registers the stored classes of the query and grid components (the
// enhanced query, the grids, the data-aware date picker) for component
// streams. Safe to call repeatedly.
void registerDatasetClasses();
