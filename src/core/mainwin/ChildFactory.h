#pragma once
// Frees a child window that never became one of the main window's
// children (made by class name, then given up), without questions.

class TFormNVXChildVoid;

void DiscardUnattachedWindow(TFormNVXChildVoid* window);
