#pragma once
// The batch editor and runner as the main window reaches them: the hooks
// EditBatch and RunBatch of TLayerServices, over TFormNVXBatch.

struct TLayerServices;

void RegisterBatchServices(TLayerServices& services);
