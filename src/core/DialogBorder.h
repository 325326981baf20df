#pragma once
// The frame of the program's dialogs: a title bar with the system menu and
// the close button only (no minimize or maximize button) and a size the
// user cannot change. The caption is the dialog's own, nothing added.

class QDialog;

// Sets the frame's buttons. Call before the dialog is first shown.
void ApplyDialogBorder(QDialog& dialog);
// Fixes the dialog at its current size (its minimum and maximum become it),
// which also keeps window managers from offering to resize or maximize it.
void FixDialogSize(QDialog& dialog);
