#pragma once
// Registers the module inspector at program start: the classes its
// streams and its clipboard may create, its pages, and the designer that
// the main window calls on "New" and "Edit" of an analysis module.

void registerInspectors();
