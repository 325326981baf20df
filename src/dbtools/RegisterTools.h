#pragma once
// The database tools of this build, listed in the main window's Utility
// menu: each entry of TLayerServices::ToolDialogs creates its dialog,
// shows it modally and frees it.

struct TLayerServices;

void RegisterDatabaseTools(TLayerServices& services);
