#pragma once
// Puts the text tools ("TFormNVXTextSearch", "TFormImportExportText") into
// the tool dialogs the main window's Utility menu opens by class name.

struct TLayerServices;

void RegisterTextTools(TLayerServices& services);
