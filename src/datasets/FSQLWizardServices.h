#pragma once
// The SQL wizard as the main window reaches it: on a window's query
// (EditQueryWithWizard) and as the editor of query and SQL-script objects
// (EditQueryObjectWithWizard).

struct TLayerServices;

void RegisterWizardServices(TLayerServices& services);
