#pragma once
// The custom report editor and runner as the main window reaches them: the
// hooks EditReport and RunReport of TLayerServices, over TFormCustomReport.

struct TLayerServices;

void RegisterCustomReportServices(TLayerServices& services);
