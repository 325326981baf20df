#pragma once
// The Panels, Grid, Label, DataS, Query and MTable pages of the module
// inspector, and the Query, DataS, Label and Grid pages of the data form
// inspector.

// Registers them with the inspector page registry.
void registerCommonPages();
