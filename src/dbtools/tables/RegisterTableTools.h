#pragma once
// Adds the table tools to the main window's Utility menu: the create-table
// dialog ("TFormCreateTable") and the table export ("TFormNVXExportTables").

struct TLayerServices;

void RegisterTableTools(TLayerServices& services);
